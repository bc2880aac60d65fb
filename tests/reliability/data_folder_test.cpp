// The player's data folder: two games on one folder, as two real processes (the second says that
// the game is already running and ends without touching the store; once the first has gone, even
// by SIGKILL, the folder is free again), a folder too deep for the store, and the store's writer
// thread waited for when the game goes to the background or quits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"
#include "support/test_world.h"
#include "support/store_files.h"

namespace rm {
namespace {

namespace fs = std::filesystem;
using test::as_ordinary_user;
using test::stored_int;

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the game with ARGS, its output going to OUT; returns its process id.
pid_t start_game(const std::vector<std::string>& args, const fs::path& out) {
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::fopen(out.c_str(), "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> argv{const_cast<char*>(RM_GAME_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(RM_GAME_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

int wait_exit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool wait_for_text(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
        if (read_all(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Waits until FILE has stopped growing for a while (the first frames' start steps have logged).
void wait_for_quiet(const fs::path& file) {
    std::string last = read_all(file);
    for (int i = 0, still = 0; i < 400 && still < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::string now = read_all(file);
        still = now == last ? still + 1 : 0;
        last = std::move(now);
    }
}

TEST(SecondGame, ASecondStartOnTheSameDataFolderSaysSoAndLeavesTheStoreAlone) {
    test::TempDir data;
    test::TempDir out;
    const fs::path store_file = data.path() / "settings.db";
    {
        Log log;
        log.set_echo(false);
        SettingsStore store(log);
        ASSERT_TRUE(store.open(store_file));
        store.set_float("Coins", 4321.0f);
    }
    const std::vector<std::string> game = {"--headless", "--quiet", "--data-dir", data.path().string()};
    const pid_t first = start_game(game, out.path() / "first.txt");
    ASSERT_TRUE(wait_for_text(data.path() / "roadmere.log", "SCENE: loaded")) << read_all(out.path() / "first.txt");
    // The hub's start steps (its car among them) log in the frames after the load.
    wait_for_quiet(data.path() / "roadmere.log");

    const std::string store_before = read_all(store_file);
    const std::string log_before = read_all(data.path() / "roadmere.log");
    std::vector<std::string> second = game;
    second.insert(second.end(), {"--frames", "3"});
    EXPECT_EQ(wait_exit(start_game(second, out.path() / "second.txt")), 1);
    const std::string said = read_all(out.path() / "second.txt");
    EXPECT_NE(said.find("Roadmere is already running with this data folder (" + data.path().string()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("process " + std::to_string(first)), std::string::npos) << said;
    EXPECT_TRUE(read_all(store_file) == store_before);
    EXPECT_EQ(read_all(data.path() / "roadmere.log"), log_before);  // not even its log was touched

    // A game killed outright leaves no lock behind.
    kill(first, SIGKILL);
    EXPECT_EQ(wait_exit(first), 128 + SIGKILL);
    EXPECT_EQ(wait_exit(start_game(second, out.path() / "third.txt")), 0) << read_all(out.path() / "third.txt");
}

// Within one process too (two game objects on one folder): the lock belongs to the open file.
TEST(SecondGame, ASecondGameObjectOnTheFolderIsRefused) {
    test::TempDir data;
    AppOptions options;
    options.data_dir = data.path();
    App first(options, nullptr), second(options, nullptr);
    std::string error;
    EXPECT_TRUE(first.claim_data_folder(error)) << error;
    EXPECT_FALSE(second.claim_data_folder(error));
    EXPECT_NE(error.find("already running"), std::string::npos) << error;
}

TEST(DataFolder, AFolderTooDeepForTheStoreIsRefusedAtStartNamingPathAndReason) {
    test::TempDir data;
    fs::path deep = fs::canonical(data.path());
    while (deep.string().size() < 600) deep /= std::string(100, 'x');
    AppOptions options;
    options.data_dir = deep;
    App app(options, nullptr);
    std::string error;
    EXPECT_FALSE(app.start(error));
    EXPECT_NE(error.find("the data folder " + deep.string() + " cannot hold the settings store: its path is"),
              std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(deep / "settings.db"));
}

// The game's frames hand the store's changes to its writer and go on; going to the background and
// quitting return only once what was set is on disk, even with the writer held up.
TEST(DataFolder, PauseAndQuitWaitForTheStoresWriter) {
    test::TempDir data;
    AppOptions options;
    options.data_dir = data.path();
    options.content_dir = RM_SOURCE_CONTENT_DIR;
    options.start_scene = "Garage";
    options.echo_log = false;
    const fs::path file = data.path() / "settings.db";
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int arrived = 0;
    auto release_soon = [&] {
        return std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        });
    };
    auto writer_came = [&](int writes) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= writes; });
    };
    App app(options, game::register_game_types);
    std::string error;
    ASSERT_TRUE(app.start(error)) << error;
    SettingsStore& store = app.store();
    ASSERT_TRUE(store.writes_in_background());
    store.set_writer_hook([&] {
        std::unique_lock lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        open = false;  // the next write is held again
    });

    store.set_int("test.pause", 1);
    for (int i = 0; i < 90; ++i) app.frame(1.0f / 60.0f);  // past the flush interval: handed over
    ASSERT_TRUE(writer_came(1));
    EXPECT_TRUE(store.writing());
    store.set_int("test.pause", 2);
    std::thread releaser = release_soon();
    app.pause(true);
    releaser.join();
    EXPECT_FALSE(store.writing());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(stored_int(file, "test.pause"), 2);
    app.pause(false);

    store.set_int("test.quit", 3);
    for (int i = 0; i < 90; ++i) app.frame(1.0f / 60.0f);
    ASSERT_TRUE(writer_came(2));  // the pause wrote on its own thread, once the writer was done
    store.set_int("test.quit", 4);
    releaser = release_soon();
    app.shutdown();
    releaser.join();
    EXPECT_EQ(stored_int(file, "test.quit"), 4);
}

}  // namespace
}  // namespace rm
