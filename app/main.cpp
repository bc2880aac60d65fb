// roadmere: the game's program. Reads the command line, picks the backends and starts the game.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/content.h"
#include "game/game_types.h"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: roadmere [options]\n"
    "  --headless         run without a window (no drawing, no sound)\n"
    "  --data-dir DIR     keep the settings store and the log in DIR\n"
    "                     (default: $ROADMERE_DATA_DIR, else $XDG_DATA_HOME/roadmere,\n"
    "                     else ~/.local/share/roadmere)\n"
    "  --content-dir DIR  read scenes and templates from DIR\n"
    "  --scene NAME       start in scene NAME instead of build index 0\n"
    "  --frames N         run N frames, then quit (headless: as fast as possible)\n"
    "  --scenario FILE    play a scenario file headless and check it; without --data-dir a\n"
    "                     fresh empty store in a temporary folder is used\n"
    "  --quiet            keep log lines out of the terminal (they still go to the log file)\n"
    "  --help             show this and quit\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

struct Options {
    bool headless = false;
    bool quiet = false;
    fs::path data_dir;
    fs::path content_dir;
    std::string scene;
    long long frames = -1;
    std::string scenario;
};

bool parse_args(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> a(argv + 1, argv + argc);
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto value = [&](std::string& out) {
            if (i + 1 >= a.size()) {
                error = a[i] + " needs a value";
                return false;
            }
            out = a[++i];
            return true;
        };
        std::string v;
        if (a[i] == "--help" || a[i] == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a[i] == "--headless") {
            o.headless = true;
        } else if (a[i] == "--quiet") {
            o.quiet = true;
        } else if (a[i] == "--data-dir") {
            if (!value(v)) return false;
            o.data_dir = v;
        } else if (a[i] == "--content-dir") {
            if (!value(v)) return false;
            o.content_dir = v;
        } else if (a[i] == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a[i] == "--frames") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.frames = std::strtoll(v.c_str(), &end, 10);
            if (!end || *end || o.frames < 0) {
                error = "--frames needs a whole number of 0 or more";
                return false;
            }
        } else if (a[i] == "--scenario") {
            if (!value(o.scenario)) return false;
        } else {
            error = "unknown option '" + a[i] + "' (see --help)";
            return false;
        }
    }
    return true;
}

int run_scenario(rm::App& app, const std::string& file) {
    rm::ScenarioRunner runner(app);
    runner.print = [](const std::string& s) { std::printf("scenario: %s\n", s.c_str()); };
    rm::game::add_game_scenario_commands(runner);
    std::string error;
    if (!runner.run_file(file, error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "scenario failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("scenario: %s: %d checks passed\n", file.c_str(), runner.checks_passed());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parse_args(argc, argv, opt, error)) {
        std::fprintf(stderr, "roadmere: %s\n", error.c_str());
        return 2;
    }
    if (!opt.scenario.empty()) opt.headless = true;

    fs::path temp_dir;
    rm::AppOptions ao;
    if (!opt.data_dir.empty()) {
        ao.data_dir = opt.data_dir;
    } else if (!opt.scenario.empty()) {
        // A scenario starts from an empty store unless told otherwise.
        std::string tmpl = (fs::temp_directory_path() / "roadmere-scenario-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::fprintf(stderr, "roadmere: cannot make a temporary data folder\n");
            return 1;
        }
        temp_dir = ao.data_dir = tmpl;
    } else {
        ao.data_dir = rm::default_data_dir();
    }
    ao.content_dir = rm::ContentLibrary::locate(opt.content_dir, argv[0]);
    ao.start_scene = opt.scene;
    ao.echo_log = !opt.quiet && opt.scenario.empty();

    int rc = 0;
    {
        rm::App app(ao, rm::game::register_game_types);
        if (!app.start(error)) {
            std::fprintf(stderr, "roadmere: cannot start: %s\n", error.c_str());
            rc = 1;
        } else if (!opt.scenario.empty()) {
            rc = run_scenario(app, opt.scenario);
        } else {
            if (!opt.headless)
                std::fprintf(stderr, "roadmere: this build has no window yet; running headless\n");
            std::signal(SIGINT, on_signal);
            std::signal(SIGTERM, on_signal);
            const float dt = 1.0f / 60.0f;
            const bool paced = opt.frames < 0;
            auto next = std::chrono::steady_clock::now();
            for (long long f = 0; !g_stop && (opt.frames < 0 || f < opt.frames); ++f) {
                app.frame(dt);
                if (paced) {
                    next += std::chrono::microseconds(16667);
                    std::this_thread::sleep_until(next);
                }
            }
        }
        app.shutdown();
    }
    if (!temp_dir.empty()) {
        std::error_code ec;
        fs::remove_all(temp_dir, ec);
    }
    return rc;
}
