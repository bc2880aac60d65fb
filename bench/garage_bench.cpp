// The garage's per-frame refresh: browse buttons, the coin label and the progress count over
// every car's unlock flag, read from the settings store each frame (nothing is cached). Run with
// the eight cars of the game and with a catalogue of a thousand.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/garage/item_manager.h"

namespace {

// A world with one garage component whose screen references are filled by hand; the store lives
// in memory only (writes never touch a disk anyway).
struct BenchGarage {
    rm::Log log;
    rm::TypeRegistry types;
    rm::SceneCatalogue catalogue;
    rm::ContentLibrary content{std::filesystem::temp_directory_path()};
    rm::SettingsStore store{log};
    std::unique_ptr<rm::World> world;
    rm::game::ItemManager* manager = nullptr;

    explicit BenchGarage(int cars) {
        log.set_echo(false);
        log.set_min_level(rm::LogLevel::warning);
        rm::register_engine_types(types);
        rm::game::register_game_types(types);
        rm::World::Services s;
        s.log = &log;
        s.store = &store;
        s.types = &types;
        s.scenes = &catalogue;
        s.content = &content;
        world = std::make_unique<rm::World>(s);

        rm::SceneObject& root = world->create_object("Garage");
        manager = &root.add_component<rm::game::ItemManager>();
        auto object = [&](const char* name) {
            rm::SceneObject& o = world->create_object(name);
            return rm::ObjectRef(&o);
        };
        auto label = [&](const char* name) {
            rm::SceneObject& o = world->create_object(name);
            return rm::Ref<rm::Label>(&o.add_component<rm::Label>());
        };
        manager->leftButton = object("Left");
        manager->rightButton = object("Right");
        manager->lockedLabel = object("Locked");
        manager->coinsLabel = label("Coins");
        manager->progressLabel = label("Progress");
        manager->showProgress = true;
        for (int i = 0; i < cars; ++i) {
            rm::game::Item item;
            item.itemName = "Car " + std::to_string(i);
            item.itemPrice = static_cast<float>(i * 250);
            manager->items.push_back(item);
            if (i % 3 == 0) store.set_int(item.itemName, 1);
        }
        store.set_int("selectedItem0", cars / 2);
        store.set_float("Coins", 1234.5f);
    }
};

void BM_GarageFrameRefresh(benchmark::State& state) {
    BenchGarage garage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        garage.manager->on_frame();
        benchmark::DoNotOptimize(garage.manager->progressLabel->text.data());
    }
    state.SetLabel(garage.manager->progressLabel->text);
}
BENCHMARK(BM_GarageFrameRefresh)->Arg(8)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
