// The driving scenes' costs: one headless frame of each, with the game's logic and the physics
// step measured apart, and how both grow with the number of coins on the map and of traffic cars
// on the streets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/refs.h"
#include "game/driving/car_effects.h"
#include "game/driving/coins.h"
#include "game/game_types.h"
#include "headless_game.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_path.h"

namespace {

namespace fs = std::filesystem;

const char* const kDrives[] = {"PointGunduz", "PointGece", "Polis", "SerbesGunduz", "SerbesGece", "SerbesGunduzKar",
                               "SerbesGunduzYagmur", "TrafikGunduz", "TrafikGece", "TrafikGunduzKar",
                               "TrafikGunduzYagmur", "Drif"};

// A headless game a second into SCENE; with COINS of 0 or more, exactly that many coins on the map.
struct Drive {
    rm::bench::HeadlessGame game;
    rm::App* app;
    Drive(const std::string& scene, int coins = -1) : game(scene), app(game.app.get()) {
        for (int i = 0; i < 60; ++i) app->frame(1.0f / 60);
        rm::World& w = app->world();
        if (coins >= 0) {
            for (rm::SceneObject* c : w.find_all_by_tag("Coin")) w.destroy(*c);
            app->frame(1.0f / 60);
            if (auto* spawner = w.find_first<rm::game::CoinSpawnSystem>())
                for (int i = 0; i < coins; ++i) spawner->SpawnACoin();
        }
        for (int i = 0; i < 5; ++i) app->frame(1.0f / 60);
    }
};

// Exactly N traffic cars spread over the lanes of the traffic scene, instead of its own.
void fill_lanes(rm::App& app, int n) {
    rm::World& w = app.world();
    for (auto* car : w.find_all<rm::platform::TrafficCar>()) w.destroy(car->object());
    app.frame(1.0f / 60);
    const auto lanes = w.find_all<rm::platform::TrafficPath>();
    if (lanes.empty()) throw std::runtime_error("no traffic lanes");
    const int per_lane = (n + static_cast<int>(lanes.size()) - 1) / static_cast<int>(lanes.size());
    for (int i = 0; i < n; ++i) {
        rm::platform::TrafficPath& lane = *lanes[static_cast<std::size_t>(i) % lanes.size()];
        const float s = lane.length_m() * static_cast<float>(i / static_cast<int>(lanes.size())) / per_lane;
        const rm::Vec3 d = lane.direction_at(s);
        const rm::Quat heading = glm::angleAxis(std::atan2(d.x, d.z), rm::Vec3(0, 1, 0));
        w.instantiate(rm::TemplateRef{"traffic_car"}, lane.point_at(s) + rm::Vec3(0, 0.3f, 0), heading);
    }
    for (int i = 0; i < 60; ++i) app.frame(1.0f / 60);
}

// The frame without its physics: start steps, frame steps, routines, destroys.
void logic_frames(benchmark::State& state, rm::App& app) {
    rm::World& w = app.world();
    w.time().max_fixed_steps = 0;
    for (auto _ : state) w.run_frame(1.0f / 60);
    w.time().max_fixed_steps = 8;
}

// One fixed physics step of the scene, with its contact events.
void physics_steps(benchmark::State& state, rm::App& app) {
    rm::World& w = app.world();
    for (auto _ : state) w.physics().fixed_step(w.time().fixed_step_s);
    state.counters["bullet_objects"] = w.physics().bullet_object_count();
}

void BM_DriveLogic(benchmark::State& state) {
    Drive d(kDrives[state.range(0)]);
    state.SetLabel(kDrives[state.range(0)]);
    logic_frames(state, *d.app);
}

void BM_DrivePhysics(benchmark::State& state) {
    Drive d(kDrives[state.range(0)]);
    state.SetLabel(kDrives[state.range(0)]);
    physics_steps(state, *d.app);
}

void BM_CoinsLogic(benchmark::State& state) {
    Drive d("SerbesGunduz", static_cast<int>(state.range(0)));
    logic_frames(state, *d.app);
}

void BM_CoinsPhysics(benchmark::State& state) {
    Drive d("SerbesGunduz", static_cast<int>(state.range(0)));
    physics_steps(state, *d.app);
}

void BM_TrafficLogic(benchmark::State& state) {
    Drive d("TrafikGunduz");
    fill_lanes(*d.app, static_cast<int>(state.range(0)));
    logic_frames(state, *d.app);
}

void BM_TrafficPhysics(benchmark::State& state) {
    Drive d("TrafikGunduz");
    fill_lanes(*d.app, static_cast<int>(state.range(0)));
    physics_steps(state, *d.app);
}

// What the tyre marks of a snowy town's traffic cost: CarEffects' frame step with 50 traffic cars
// driving (every car that rolls leaves tracks in snow), with the other cars' marks off (0), on (1),
// and on with every car of the town in reach (2: the nearest eight of the fifty mark).
void BM_OtherCarsMarks(benchmark::State& state) {
    Drive d("TrafikGunduzKar");
    fill_lanes(*d.app, 50);
    rm::World& w = d.app->world();
    auto* effects = w.find_first<rm::game::CarEffects>();
    if (!effects) throw std::runtime_error("no CarEffects");
    if (state.range(0) == 0) effects->othersAtOnce = 0, effects->othersSprayWithin_m = 0;
    if (state.range(0) == 2) effects->othersWithin_m = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        w.run_frame(1.0f / 60);
        state.ResumeTiming();
        effects->on_frame();
    }
    state.counters["others_marking"] = effects->others_marking();
    if (effects->otherMarks) state.counters["other_quads"] = effects->otherMarks->field().count();
}

}  // namespace

BENCHMARK(BM_OtherCarsMarks)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_DriveLogic)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrivePhysics)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoinsLogic)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoinsPhysics)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficLogic)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrafficPhysics)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
