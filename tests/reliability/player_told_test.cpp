// The player is told: a scene that fails to load after start leaves the player where they were,
// the loading indicator gone, with the reason in a notice; a store that cannot be read or written
// says so over the scene, in the player's language where the store could tell it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/scenario/scenario.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/shell/store_notice.h"
#include "support/test_world.h"
#include "support/store_files.h"

namespace rm {
namespace {

namespace fs = std::filesystem;
using test::as_ordinary_user;
using test::stored_int;

// Plays scenario TEXT on APP; a failed check fails the test with the runner's message.
void play(App& app, const std::string& text) {
    ScenarioRunner runner(app);
    std::vector<ScenarioLine> lines;
    std::string error;
    ASSERT_TRUE(ScenarioRunner::parse(text, lines, error)) << error;
    EXPECT_TRUE(runner.run(lines, "test", error)) << error;
}

AppOptions options_for(const fs::path& data, const fs::path& content, const std::string& scene) {
    AppOptions o;
    o.data_dir = data;
    o.content_dir = content;
    o.start_scene = scene;
    o.echo_log = false;
    o.store_open_patience_s = 0.2;
    return o;
}

TEST(PlayerTold, ASceneThatFailsToLoadLeavesThePlayerWhereTheyWereWithTheReason) {
    struct Case {
        const char* broken;  // scene file made unreadable
        const char* start;
        const char* clicks;
        const char* again;  // the last click once more
        const char* indicator;
    };
    const Case cases[] = {
        {"scenes/garage.json", "Scene selection", "click Canvas/GarageButton\n", "click Canvas/GarageButton\n",
         "Canvas/Loading"},
        {"scenes/free_day.json", "Mode selection", "click Canvas/Modes/FreeRoam\nclick Canvas/Conditions/Day\n",
         "click Canvas/Conditions/Day\n", "Canvas/Loading"},
        {"scenes/mode_menu.json", "Garage", "click Canvas/GeriButon/PlayButton\n", "click Canvas/GeriButon/PlayButton\n",
         "Canvas/Loading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        test::TempDir data, content;
        fs::copy(RM_SOURCE_CONTENT_DIR, content.path(), fs::copy_options::recursive);
        std::ofstream(content.path() / c.broken, std::ios::trunc) << "{\"objects\": [{\"name\": ";
        App app(options_for(data.path(), content.path(), c.start), game::register_game_types);
        std::string error;
        ASSERT_TRUE(app.start(error)) << error;
        const std::string scene = std::string("\"") + c.start + "\"";
        play(app, std::string("frames 2\n") + c.clicks +
                      "frames 2\n"
                      "expect scene " + scene + "\n"
                      "expect hidden " + c.indicator + "\n"
                      "expect shown Notice/Band\n"
                      "expect log \"NOTICE: Could not load \"\n"
                      "seconds 7\n"
                      "expect hidden Notice/Band\n"
                      // Nothing blocks the screen: the same button tries again.
                      + c.again + "frames 2\n"
                      "expect scene " + scene + "\n"
                      "expect hidden " + c.indicator + "\n"
                      "expect shown Notice/Band\n");
        const std::string& text = app.world().find_path("Notice/Band/Text")->get_component<Label>()->text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_LE(text.size(), 200u) << text;
    }
}

void write_store(const fs::path& data, float language) {
    Log log;
    log.set_echo(false);
    SettingsStore store(log);
    ASSERT_TRUE(store.open(data / "settings.db"));
    store.set_float("dilDeger", language);
    store.set_float("Coins", 4321.0f);
}

TEST(PlayerTold, AStoreThatCannotBeReadOrWrittenIsToldOverTheScene) {
    // Held by another program all through the start: nothing could be read, not even the
    // language, so the notice is in English.
    {
        test::TempDir data;
        write_store(data.path(), 1.0f);
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open((data.path() / "settings.db").c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        App app(options_for(data.path(), RM_SOURCE_CONTENT_DIR, "Garage"), game::register_game_types);
        app.store_notice_text = game::store_notice_text;
        std::string error;
        ASSERT_TRUE(app.start(error)) << error;
        play(app,
             "expect shown Notice/Band\n"
             "expect text Notice/Band/Text \"Your progress is held by another program: playing on without saving.\"\n"
             "scene \"Scene selection\"\n"
             "expect shown Notice/Band\n");
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    // A file and folder that may not be written, the language Turkish: read, played with, told in
    // Turkish.
    {
        test::TempDir data;
        write_store(data.path(), 3.0f);
        ::chmod((data.path() / "settings.db").c_str(), 0444);
        ::chmod(data.path().c_str(), 0555);
        // The game's content where an ordinary user may read it as well: a checkout may sit in a
        // folder that only its owner may enter (a fresh temporary one, say).
        test::TempDir readable;
        fs::copy(RM_SOURCE_CONTENT_DIR, readable.path() / "content", fs::copy_options::recursive);
        ::chmod(readable.path().c_str(), 0755);
        as_ordinary_user([&] {
            App app(options_for(data.path(), readable.path() / "content", "Garage"), game::register_game_types);
            app.store_notice_text = game::store_notice_text;
            std::string error;
            ASSERT_TRUE(app.start(error)) << error;
            EXPECT_EQ(app.store().get_float("Coins"), 4321.0f);
            play(app,
                 "expect shown Notice/Band\n"
                 "expect text Notice/Band/Text \"İlerleme kaydedilemiyor: kayıt dosyası salt okunur (izinleri).\"\n");
        });
        ::chmod(data.path().c_str(), 0755);
    }
}

}  // namespace
}  // namespace rm
