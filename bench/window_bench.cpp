// The game in its window, measured from outside like a player would notice it: how long from
// starting the program to the first drawn frame of the hub, frames per second at 1280x720 on each
// quality level in the heaviest driving scene, and resident memory over ten scene loads. Each
// runs the real `roadmere` next to this program on a display: $DISPLAY if there is one, else an
// Xvfb of our own (software drawing, as on a machine without a graphics card).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/content.h"
#include "engine/scene/catalogue.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path game_binary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    for (const fs::path& p : {self.parent_path().parent_path() / "roadmere", self.parent_path() / "roadmere"})
        if (fs::exists(p, ec)) return p;
    return {};
}

// A display for the game: the one we were given, or an Xvfb started for the benchmarks and ended
// with them.
class Display {
public:
    static Display& get() {
        static Display d;
        return d;
    }
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    ~Display() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

private:
    Display() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            name_ = d;
            return;
        }
        for (int n = 77; n < 99; ++n) {
            const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(sock) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string disp = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb", disp, "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t fa;
            posix_spawn_file_actions_init(&fa);
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawnp(&xvfb_, "Xvfb", &fa, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&fa);
            if (rc != 0) return;
            for (int i = 0; i < 100 && !fs::exists(sock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (fs::exists(sock)) name_ = disp;
            return;
        }
    }
    std::string name_;
    pid_t xvfb_ = -1;
};

struct Run {
    std::string out;
    int status = -1;
    double first_line_ms = -1;  // when a line holding the wanted text arrived, from the start
};

// Runs the game with ARGS on the display; notes when a line holding WATCH first arrives.
Run run_game(const std::vector<std::string>& args, const std::string& watch = "") {
    Run r;
    const fs::path game = game_binary();
    std::vector<std::string> all = {game.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_store.emplace_back(*e);
    env_store.push_back("DISPLAY=" + Display::get().name());
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    pid_t pid = -1;
    const auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(pipefd[1]);
    if (rc != 0) {
        close(pipefd[0]);
        return r;
    }
    char buf[4096];
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) {
        r.out.append(buf, static_cast<std::size_t>(n));
        if (!watch.empty() && r.first_line_ms < 0 && r.out.find(watch) != std::string::npos)
            r.first_line_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    close(pipefd[0]);
    waitpid(pid, &r.status, 0);
    return r;
}

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string t = (fs::temp_directory_path() / "roadmere-wbench-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

// The heaviest driving scene: the largest scene file after the menus (build index 4 on), or the
// one $RM_BENCH_SCENE names.
std::string heaviest_scene() {
    if (const char* s = std::getenv("RM_BENCH_SCENE"); s && *s) return s;
    rm::SceneCatalogue cat;
    std::string err;
    const fs::path content = RM_SOURCE_CONTENT_DIR;
    if (!cat.load(content / "build.json", err)) return "Scene selection";
    std::string best = "Scene selection";
    std::uintmax_t size = 0;
    for (const rm::SceneInfo& s : cat.scenes()) {
        std::error_code ec;
        const auto n = fs::file_size(content / s.file, ec);
        if (!ec && s.build_index >= 4 && n > size) {
            size = n;
            best = s.name;
        }
    }
    return best;
}

bool ready(benchmark::State& state) {
    if (game_binary().empty()) {
        state.SkipWithError("the roadmere program is not next to the benchmarks");
        return false;
    }
    if (!Display::get().ok()) {
        state.SkipWithError("no display and no Xvfb to start (install xvfb)");
        return false;
    }
    return true;
}

// From starting the program to the first drawn frame of the hub (target: under 0.5 s).
void BM_Window_FirstHubFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Scratch s;
    double inside_ms = 0;
    for (auto _ : state) {
        const Run r = run_game({"--no-vsync", "--frames", "1", "--report-startup", "--quiet", "--data-dir",
                                (s.dir / "data").string(), "--width", "1280", "--height", "720"},
                               "first frame");
        if (r.first_line_ms < 0) {
            state.SkipWithError("the game drew no frame");
            return;
        }
        std::smatch m;
        if (std::regex_search(r.out, m, std::regex("drawn ([0-9]+) ms after start"))) inside_ms = std::stod(m[1]);
        state.SetIterationTime(r.first_line_ms / 1000.0);
    }
    state.counters["from_main_ms"] = inside_ms;
}
BENCHMARK(BM_Window_FirstHubFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Runs the scenario SCN (ending in an `fps` command) at 1280x720 and reports its frame rate with
// the frame's triangles, draws and tyre marks as counters; false (the run marked as an error)
// when the game printed no frame rate.
bool report_fps(benchmark::State& state, const Scratch& s, const fs::path& scn) {
    double fps = 0, tris = 0, draws = 0, marks = 0;
    for (auto _ : state) {
        const Run r = run_game({"--window", "--no-vsync", "--width", "1280", "--height", "720", "--scenario",
                                scn.string(), "--data-dir", (s.dir / "data").string()});
        std::smatch m;
        static const std::regex line(
            "fps: ([0-9.]+).* ([0-9]+) triangles, ([0-9]+) draws, .* ([0-9]+) tyre marks");
        if (!std::regex_search(r.out, m, line)) {
            state.SkipWithError(("no frame rate reported: " + r.out).c_str());
            return false;
        }
        fps = std::stod(m[1]);
        tris = std::stod(m[2]);
        draws = std::stod(m[3]);
        marks = std::stod(m[4]);
        state.SetIterationTime(1.0 / fps);
    }
    state.counters["fps"] = fps;
    // What the dressed scene costs a frame: triangles in view and draw calls (instanced groups).
    state.counters["triangles"] = tris;
    state.counters["draws"] = draws;
    state.counters["marks"] = marks;
    return true;
}

// Frames per second at 1280x720 in the heaviest driving scene, one quality level per run, with
// the triangles and draws of a frame (target: 60 or more at level 2).
void BM_Window_DrivingFps(benchmark::State& state) {
    if (!ready(state)) return;
    Scratch s;
    const int level = static_cast<int>(state.range(0));
    const std::string scene = heaviest_scene();
    const fs::path scn = s.write("fps.scn", "scene \"" + scene + "\"\nquality " + std::to_string(level) +
                                                "\nframes 60\nfps 300\n");
    if (report_fps(state, s, scn)) state.SetLabel(scene);
}
BENCHMARK(BM_Window_DrivingFps)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The frame time at Medium (level 2) at 1280x720 of the heaviest traffic scene (the night street,
// its cars with their lamps) and of the garage with its car, with the triangles and draws of a
// frame (target: 60 fps or more).
void BM_Window_ModelsFps(benchmark::State& state) {
    if (!ready(state)) return;
    Scratch s;
    const std::string scene = state.range(0) == 0 ? "TrafikGece" : "Garage";
    const fs::path scn = s.write("fps.scn", "scene \"" + scene + "\"\nquality 2\nframes 60\nfps 300\n");
    if (report_fps(state, s, scn)) state.SetLabel(scene);
}
BENCHMARK(BM_Window_ModelsFps)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// What tyre marks cost: the snowy valley at Medium (where every wheel leaves a track) with the car
// standing where it starts (none), then after a long handbrake donut that lays thousands of short
// quads, seen from the car standing among them.
void BM_Window_TyreMarksFps(benchmark::State& state) {
    if (!ready(state)) return;
    Scratch s;
    const std::string donut = state.range(0) == 0 ? ""
        : "key e tap\nframes 5\nkey w down\nseconds 2\nkey d down\nkey space down\nseconds 14\n"
          "key space up\nkey d up\nkey w up\nkey s down\nseconds 2\nkey s up\nseconds 2\n";
    const fs::path scn = s.write("fps.scn", "scene \"SerbesGunduzKar\"\nquality 2\nframes 30\n" + donut + "frames 30\nfps 300\n");
    if (report_fps(state, s, scn)) state.SetLabel(state.range(0) == 0 ? "no marks" : "after a donut");
}
BENCHMARK(BM_Window_TyreMarksFps)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory after each of ten scene loads in the window (target: under 200 MB, and not
// growing from load to load).
void BM_Window_MemoryOverTenLoads(benchmark::State& state) {
    if (!ready(state)) return;
    Scratch s;
    const std::string heavy = heaviest_scene();
    const char* cycle[] = {"Garage", "Mode selection", "Scene selection"};
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "scene \"" + (i % 2 ? std::string(cycle[(i / 2) % 3]) : heavy) + "\"\nframes 10\nmemory\n";
    const fs::path scn = s.write("memory.scn", text);
    std::vector<double> mb;
    for (auto _ : state) {
        const Run r = run_game({"--window", "--no-vsync", "--scenario", scn.string(), "--data-dir",
                                (s.dir / "data").string()});
        const std::regex re("memory: ([0-9.]+) MB");
        mb.clear();
        for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), re); it != std::sregex_iterator(); ++it)
            mb.push_back(std::stod((*it)[1]));
        if (mb.size() != 10) {
            state.SkipWithError(("expected ten memory figures: " + r.out).c_str());
            return;
        }
        state.SetIterationTime(0.001);
    }
    state.counters["after_first_MB"] = mb.front();
    state.counters["after_tenth_MB"] = mb.back();
    // The third and the ninth loads are both of the heavy scene: growth between them is a leak.
    state.counters["growth_load3_to_9_MB"] = mb[8] - mb[2];
    state.counters["peak_MB"] = *std::max_element(mb.begin(), mb.end());
}
BENCHMARK(BM_Window_MemoryOverTenLoads)->UseManualTime()->Iterations(1);

}  // namespace
