// The player's data folder: two games on one folder, as two real processes (the second says that
// the game is already running and ends without touching the store; once the first has gone, even
// by SIGKILL, the folder is free again), and a folder too deep for the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "support/test_world.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace rm
