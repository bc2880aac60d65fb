// The scenario reader on any bytes: the input is a scenario file, played with the engine's commands
// on the game as it stands after a fresh start, on a small content folder of its own (fuzz/content:
// a menu with a button, a slider and a text field, and a road with a body and a trigger volume).
//
// Files may ask for long runs of frames; to keep each run short, a frames, seconds or enter line that
// could play more than kMaxFrames frames is left out, unless it asks for more than the runner's own
// limit (which it must refuse), and so is every app restart or kill after the first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app.h"
#include "engine/input/input.h"
#include "engine/render/quality.h"
#include "engine/scene/catalogue.h"
#include "engine/store/settings_store.h"
#include "engine/scenario/scenario.h"
#include "fuzz_support.h"

namespace {

using namespace rm;
namespace fs = fuzz::fs;

constexpr double kMaxFrames = 200;
constexpr double kRunnerLimit = ScenarioRunner::kMaxFrames;

// True when the line may be played; DT follows the file's dt lines as the runner would, APPS counts
// the app restarts and kills played so far.
bool playable(const ScenarioLine& line, float& dt, int& apps) {
    const auto& w = line.words;
    // Each starts the game afresh, which costs as much as hundreds of other lines: one per run.
    if (!w.empty() && w[0] == "app") return apps++ == 0;
    // enter waits up to three seconds of frames for the entry.
    if (!w.empty() && w[0] == "enter") return 3.0 / dt <= kMaxFrames;
    float v = 0;
    if (w.size() != 2 || !ScenarioRunner::parse_float(w[1], v)) return true;
    if (w[0] == "dt") {
        if (v > 0 && v <= 10) dt = v;
        return true;
    }
    double frames = 0;
    if (w[0] == "frames") frames = v;
    else if (w[0] == "seconds") frames = static_cast<double>(v) / dt;
    else return true;
    return !(frames > kMaxFrames && frames <= kRunnerLimit * 2);
}

// One game for every run (starting one costs more than most runs); each run begins where a fresh
// start would: an empty store, the first scene, time running, no key held.
struct Game {
    fuzz::ScratchDir dir{"scenario"};
    std::unique_ptr<App> app;

    Game() {
        // The log goes nowhere: it would grow with every run.
        std::error_code ec;
        fs::create_symlink("/dev/null", dir.path() / "roadmere.log", ec);
        AppOptions options;
        options.data_dir = dir.path();
        options.content_dir = fs::path(RM_FUZZ_DIR) / "content";
        options.echo_log = false;
        app = std::make_unique<App>(options, nullptr);
        std::string error;
        if (!app->start(error)) fuzz::broken("the game did not start: " + error);
        fuzz::fill_log(app->log());
    }
    void reset() {
        std::string error;
        if (!app->running() && !app->restart(error)) fuzz::broken("the game did not start again: " + error);
        app->store().delete_all();
        World& world = app->world();
        world.clear();
        world.set_time_scale(1);
        world.quality().set_level(0);
        world.input() = Input();
        if (!world.load_scene_now(*world.catalogue().at(0))) fuzz::broken("the first scene did not load");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    std::vector<ScenarioLine> lines;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ScenarioRunner::parse(text, lines, error)) {
        if (error.rfind("line ", 0) != 0) fuzz::broken("a reading error that names no line: " + error);
        return 0;
    }
    std::vector<ScenarioLine> kept;
    float dt = 1.0f / 60.0f;
    int apps = 0;
    for (ScenarioLine& line : lines)
        if (playable(line, dt, apps)) kept.push_back(std::move(line));

    game.reset();
    ScenarioRunner runner(*game.app);
    if (!runner.run(kept, "fuzz.scn", error) && error.rfind("fuzz.scn:", 0) != 0)
        fuzz::broken("a failure that names no line: " + error);
    return 0;
}
