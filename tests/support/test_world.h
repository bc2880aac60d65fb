#pragma once
// A World built by hand for engine and game tests: a temporary content folder the test writes scene
// and template files into, a store in a temporary data folder, and the engine's and the game's
// component types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"

namespace rm::test {

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "roadmere-test-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        path_ = t;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

class WorldFixture : public ::testing::Test {
protected:
    TempDir content_dir;
    TempDir data_dir;
    Log log;
    TypeRegistry types;
    SceneCatalogue catalogue;
    std::unique_ptr<ContentLibrary> content;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<World> world;
    AudioBackend* audio = nullptr;  // what the World plays its sources through; none: silent

    WorldFixture() {
        log.set_echo(false);
        register_engine_types(types);
        game::register_game_types(types);
    }

    // Registers scene NAME with the file's text; the build index is the order of calls.
    void scene(const std::string& name, const std::string& json) {
        const std::string file = "scenes/" + std::to_string(catalogue.scenes().size()) + ".json";
        content_dir.write(file, json);
        catalogue.add(name, file);
    }
    void templ(const std::string& name, const std::string& json) { content_dir.write("templates/" + name + ".json", json); }
    void file(const std::string& relative, const std::string& json) { content_dir.write(relative, json); }

    // Makes the World (after scenes and templates are written).
    World& make_world() {
        content = std::make_unique<ContentLibrary>(content_dir.path());
        if (!store) {
            store = std::make_unique<SettingsStore>(log);
            store->open(data_dir.path() / "settings.db");
        }
        return make_services_world();
    }
    // Makes the World on the game's own content folder and build list, with a store in memory.
    World& make_game_world() {
        std::string error;
        EXPECT_TRUE(catalogue.load(std::filesystem::path(RM_SOURCE_CONTENT_DIR) / "build.json", error)) << error;
        content = std::make_unique<ContentLibrary>(RM_SOURCE_CONTENT_DIR);
        store = std::make_unique<SettingsStore>(log);
        return make_services_world();
    }
    // The World on what the fixture holds now.
    World& make_services_world() {
        World::Services s;
        s.log = &log;
        s.store = store.get();
        s.types = &types;
        s.scenes = &catalogue;
        s.content = content.get();
        s.audio = audio;
        world = std::make_unique<World>(s);
        return *world;
    }
    // Loads scene NAME at once; fails the test on a load error.
    void load(const std::string& name) {
        const SceneInfo* info = catalogue.find(name);
        ASSERT_NE(info, nullptr) << name;
        ASSERT_TRUE(world->load_scene_now(*info)) << world->last_load_error();
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world->run_frame(dt);
    }
    SceneObject& at(const std::string& path) {
        SceneObject* o = world->find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool logged(const std::string& text) const { return log.find_since(0, text) >= 0; }
};

}  // namespace rm::test
