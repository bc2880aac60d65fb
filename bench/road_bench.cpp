// The whole game headless, at the sizes a player meets it: a full start up to the hub, a load of
// each scene of the build list, ten thousand frames of the heaviest driving scene, and resident
// memory over a thousand scene loads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/content.h"
#include "engine/core/app.h"
#include "engine/core/memory_use.h"
#include "engine/scene/catalogue.h"
#include "game/game_types.h"
#include "headless_game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60;

using Headless = rm::bench::HeadlessGame;

std::vector<rm::SceneInfo> build_list() {
    rm::SceneCatalogue list;
    std::string err;
    if (!list.load(fs::path(RM_SOURCE_CONTENT_DIR) / "build.json", err)) throw std::runtime_error(err);
    return list.scenes();
}

// From nothing to the hub on screen: the store opened, the build list read, the start scene built
// and its first frame run, as `roadmere --headless` does before a player could press anything.
void BM_AppStartToHub(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Headless g;
        g.app->frame(kDt);
        const auto t1 = Clock::now();
        if (g.app->world().active_scene().name != "Scene selection") {
            state.SkipWithError("the game did not start in the hub");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_AppStartToHub)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One load of each scene, as a button asks for it: the old scene ends, the new one is built and
// its first frame (start steps) runs. The scene file itself is parsed once and cached, as in play.
void BM_SceneLoad(benchmark::State& state) {
    const auto scenes = build_list();
    const rm::SceneInfo& s = scenes.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(s.name);
    Headless g;
    rm::World& w = g.app->world();
    for (auto _ : state) {
        if (!w.load_scene_now(s)) {
            state.SkipWithError(w.last_load_error().c_str());
            return;
        }
        g.app->frame(kDt);
        state.PauseTiming();
        // Back to the hub in between, so that every measured load replaces another scene.
        w.load_scene_now(scenes.front());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SceneLoad)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

// Ten thousand frames (almost three minutes of play at 60 frames a second) of the driving scene
// whose frame costs most, with the car driving on. The scene is picked by timing 120 frames of
// each driving scene first.
void BM_HeaviestDrive10000Frames(benchmark::State& state) {
    const auto scenes = build_list();
    std::string heaviest;
    double worst = 0;
    for (const auto& s : scenes) {
        if (s.build_index < 4) continue;  // the hub, garage, mode menu and options
        Headless g(s.name);
        for (int i = 0; i < 30; ++i) g.app->frame(kDt);
        const auto t0 = Clock::now();
        for (int i = 0; i < 120; ++i) g.app->frame(kDt);
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        if (took > worst) {
            worst = took;
            heaviest = s.name;
        }
    }
    state.SetLabel(heaviest);
    for (auto _ : state) {
        state.PauseTiming();
        Headless g(heaviest);
        g.app->frame(kDt);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (int i = 0; i < 10000; ++i) g.app->frame(kDt);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.counters["us_per_frame"] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 10000;
    }
}
BENCHMARK(BM_HeaviestDrive10000Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory over a thousand scene loads, going round the whole build list with ten frames in
// each scene: after the first round, after 100 loads and after 1,000. Flat memory is what matters.
void BM_MemoryOver1000Loads(benchmark::State& state) {
    const auto scenes = build_list();
    for (auto _ : state) {
        Headless g;
        rm::World& w = g.app->world();
        const double start_mb = rm::resident_memory_mb();
        double round_mb = 0, hundred_mb = 0;
        for (int i = 1; i <= 1000; ++i) {
            const rm::SceneInfo& s = scenes[static_cast<std::size_t>(i) % scenes.size()];
            if (!w.load_scene_now(s)) {
                state.SkipWithError(w.last_load_error().c_str());
                return;
            }
            for (int f = 0; f < 10; ++f) g.app->frame(kDt);
            if (i == static_cast<int>(scenes.size())) round_mb = rm::resident_memory_mb();
            if (i == 100) hundred_mb = rm::resident_memory_mb();
        }
        const double end_mb = rm::resident_memory_mb();
        state.counters["MB_at_start"] = start_mb;
        state.counters["MB_after_16"] = round_mb;
        state.counters["MB_after_100"] = hundred_mb;
        state.counters["MB_after_1000"] = end_mb;
        state.counters["MB_growth_100_to_1000"] = end_mb - hundred_mb;
    }
}
BENCHMARK(BM_MemoryOver1000Loads)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
