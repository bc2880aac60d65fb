// The browser build's watch on the data folder: what it sees decides when the folder is copied to
// the page's IndexedDB, so a store flush or a changed reminder list must be seen, once, and a
// frame that wrote nothing must not.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "platform/notify/local_notifications.h"
#include "platform/web/data_watch.h"
#include "support/test_world.h"

namespace rm::platform::web {
namespace {

TEST(DataWatch, SeesEachFlushAndReminderListOnceAndQuietFramesNever) {
    test::TempDir dir;
    Log log;
    log.set_echo(false);
    SettingsStore store(log);
    ASSERT_TRUE(store.open(dir.path() / "settings.db"));
    ASSERT_TRUE(store.flush());
    DataWatch watch({dir.path() / "settings.db", dir.path() / "notifications.json"});
    EXPECT_FALSE(watch.changed()) << "nothing was written since the watch began";

    // Changes in memory are not in the file until the store flushes them.
    store.set_float("Coins", 800);
    EXPECT_FALSE(watch.changed());
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed()) << "one flush is one change";

    // A file that did not exist yet counts when it appears, and again when it changes.
    auto clock = std::make_shared<notify::ManualClock>(1'700'000'000.0);
    notify::LocalNotifications reminders(log, dir.path() / "notifications.json", clock, nullptr);
    reminders.start();
    reminders.send_with_app_icon(12 * 3600.0, "Roadmere", "Come back", Color{1, 1, 1, 1}, notify::SmallIcon::bell);
    EXPECT_TRUE(watch.changed());
    reminders.cancel_all();
    EXPECT_TRUE(watch.changed());

    // Writes within one tick of the file system's clock leave the same time of change (the
    // browser's files in memory keep milliseconds): the bytes still tell each flush apart.
    const std::filesystem::path db = dir.path() / "settings.db";
    const auto tick = std::filesystem::last_write_time(db);
    for (int i = 1; i <= 3; ++i) {
        store.set_int("Comet", i);
        ASSERT_TRUE(store.flush());
        std::filesystem::last_write_time(db, tick);
        EXPECT_TRUE(watch.changed()) << "flush " << i;
    }
    EXPECT_FALSE(watch.changed());
}

}  // namespace
}  // namespace rm::platform::web
