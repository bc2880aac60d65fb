// Traffic's cost: one headless frame of a town block with the player's car and 10 or 100 traffic
// cars on four lanes (each car a raycast vehicle with a driver that watches its lane, the car
// ahead, a light and the road in front of it), with a police car hunting the player.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"

namespace {

namespace fs = std::filesystem;

// A lane round a block of W × L metres at X, with a light at its first corner.
std::string lane(const std::string& name, float x, float w, float l, int cars) {
    auto p = [](float px, float pz) {
        return "{ \"name\": \"P\", \"position\": [" + std::to_string(px) + ", 0, " + std::to_string(pz) + "] }";
    };
    return "{ \"name\": \"" + name + "Light\", \"template\": \"traffic_light\", \"position\": [" + std::to_string(x + 3) +
           ", 0, " + std::to_string(l * 0.5f) + "] }, { \"name\": \"" + name +
           "\", \"components\": [ { \"type\": \"TrafficPath\", \"lights\": [\"" + name + "Light\"], \"carCount\": " +
           std::to_string(cars) + ", \"carTemplates\": [\"traffic_car\", \"traffic_car_hatch\", \"traffic_car_van\"] } ], \"children\": [" +
           p(x, 0) + "," + p(x, l) + "," + p(x + w, l) + "," + p(x + w, 0) + "] }";
}

struct Town {
    fs::path dir;
    rm::Log log;
    rm::TypeRegistry types;
    rm::SceneCatalogue catalogue;
    std::unique_ptr<rm::ContentLibrary> content;
    std::unique_ptr<rm::SettingsStore> store;
    std::unique_ptr<rm::World> world;

    explicit Town(int traffic_cars) {
        std::string t = (fs::temp_directory_path() / "roadmere-bench-XXXXXX").string();
        dir = mkdtemp(t.data());
        const fs::path game = RM_SOURCE_CONTENT_DIR;
        fs::create_directories(dir / "content" / "scenes");
        fs::copy(game / "templates", dir / "content" / "templates", fs::copy_options::recursive);
        fs::copy_file(game / "materials.json", dir / "content" / "materials.json");
        if (fs::exists(game / "pictures.json")) fs::copy_file(game / "pictures.json", dir / "content" / "pictures.json");

        const int per_lane = traffic_cars / 4;
        std::string objects =
            "{ \"name\": \"Ground\", \"position\": [0, -0.5, 0], \"components\": [ { \"type\": \"BoxCollider\", \"size\": [2000, 1, 2000] } ] },"
            "{ \"name\": \"Car\", \"template\": \"car_sprinter\", \"position\": [-40, 0, -40] },"
            "{ \"name\": \"Police\", \"template\": \"police_car\", \"position\": [-80, 0, -80] },";
        for (int i = 0; i < 4; ++i)
            objects += lane("Lane" + std::to_string(i), static_cast<float>(i) * 120.0f, 80, 220,
                            per_lane + (i < traffic_cars % 4 ? 1 : 0)) +
                       (i < 3 ? "," : "");
        std::ofstream(dir / "content" / "scenes" / "town.json") << "{ \"objects\": [" << objects << "] }";
        catalogue.add("town", "scenes/town.json");

        log.set_echo(false);
        rm::register_engine_types(types);
        rm::game::register_game_types(types);
        content = std::make_unique<rm::ContentLibrary>(dir / "content");
        store = std::make_unique<rm::SettingsStore>(log);
        store->set_int("CarSoundOn", 1);
        rm::World::Services s;
        s.log = &log;
        s.store = store.get();
        s.types = &types;
        s.scenes = &catalogue;
        s.content = content.get();
        world = std::make_unique<rm::World>(s);
        if (!world->load_scene_now(*catalogue.find("town"))) throw std::runtime_error(world->last_load_error());
        // Let the cars settle on their springs and get going.
        for (int i = 0; i < 120; ++i) world->run_frame(1.0f / 60);
    }
    ~Town() {
        world.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_TrafficFrameHeadless(benchmark::State& state) {
    Town town(static_cast<int>(state.range(0)));
    const auto steps_before = town.world->physics().steps();
    for (auto _ : state) town.world->run_frame(1.0f / 60);
    state.counters["physics_steps_per_frame"] = benchmark::Counter(
        static_cast<double>(town.world->physics().steps() - steps_before) / static_cast<double>(state.iterations()));
    state.counters["bullet_objects"] = town.world->physics().bullet_object_count();
}
BENCHMARK(BM_TrafficFrameHeadless)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The physics step alone (the raycast vehicles, their drivers and Bullet), without the frame steps.
void BM_TrafficPhysicsStep(benchmark::State& state) {
    Town town(static_cast<int>(state.range(0)));
    for (auto _ : state) town.world->physics().fixed_step(town.world->time().fixed_step_s);
}
BENCHMARK(BM_TrafficPhysicsStep)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
