// The settings store's writer thread under the sanitizer: the frame keeps writing, reading and
// deleting keys while the writer puts the changes handed to it on disk, with flushes (as on pause)
// and a reopen in between. Built into the same program as the ad path, so that the engine is
// compiled with the sanitizer once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

TEST(StoreWriterThread, TheFrameWritesAndReadsWhileTheWriterWrites) {
    const fs::path dir = fs::temp_directory_path() / ("rm_store_writer_tsan_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Log log;
    log.set_echo(false);
    {
        SettingsStore store(log);
        ASSERT_TRUE(store.open(dir / "settings.db"));
        store.set_write_in_background(true);
        store.set_flush_interval(0.0);
        double now = 0.0;
        for (int frame = 1; frame <= 300; ++frame) {
            if (frame % 97 == 0) store.delete_all();
            store.set_int("frame", frame);
            store.set_float("Coins", static_cast<float>(frame));
            store.set_text("Plate_Text", "34 RM " + std::to_string(frame % 100));
            EXPECT_EQ(store.get_int("frame"), frame);
            store.tick(now += 1.0 / 60.0);
            if (frame % 50 == 0) {
                EXPECT_TRUE(store.flush());
            }
            if (frame == 150) {
                ASSERT_TRUE(store.open(dir / "settings.db"));
            }
            (void)store.take_problems();
        }
        EXPECT_GT(store.writes_handed_over(), 0u);
    }
    SettingsStore again(log);
    ASSERT_TRUE(again.open(dir / "settings.db"));
    EXPECT_EQ(again.get_int("frame"), 300);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rm
