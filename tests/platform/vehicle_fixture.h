#pragma once
// A flat test road and cars built like the game's car templates, for the driving tests.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "engine/scene/content.h"
#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/test_world.h"

namespace rm::test {

// A car the size of the game's: wheels of radius 0.32 m, a 2.3 m wheelbase, its origin on the road.
// COMPONENTS go on its root after the body and the collider.
inline std::string car_template(const std::string& root_tag, const std::string& components) {
    auto wheel = [](const char* name, float x, float z) {
        return std::string("{ \"name\": \"") + name + "\", \"position\": [" + std::to_string(x) + ", 0.32, " +
               std::to_string(z) + "], \"rotation\": [0, 0, 90], \"scale\": [0.64, 0.24, 0.64] }";
    };
    return std::string("{ \"name\": \"car\", \"tag\": \"") + root_tag + "\", \"components\": [" +
           "{ \"type\": \"RigidBody\", \"mass\": 1200, \"angularDrag\": 0.6 }," +
           "{ \"type\": \"BoxCollider\", \"center\": [0, 0.85, 0], \"size\": [1.7, 0.8, 3.7] }," + components +
           "], \"children\": [ { \"name\": \"Body\", \"position\": [0, 0.7, 0] }," +
           "{ \"name\": \"Wheels\", \"children\": [" + wheel("FL", -0.75f, 1.15f) + "," + wheel("FR", 0.75f, 1.15f) +
           "," + wheel("RL", -0.75f, -1.15f) + "," + wheel("RR", 0.75f, -1.15f) + "] } ] }";
}

// Two kilometres of flat road around the origin.
inline const char* kGround =
    "{ \"name\": \"Ground\", \"position\": [0, -0.5, 0], \"components\": ["
    "{ \"type\": \"BoxCollider\", \"size\": [2000, 1, 2000] } ] }";

class DrivingFixture : public WorldFixture {
protected:
    static constexpr float kDt = 1.0f / 50;  // one physics step per frame

    // Scenes 0 to 18, each a road with EXTRA objects and, unless NO_CAR, the player's car at the
    // origin facing +Z. 7 to 17 are the engine-off scenes.
    void make_scenes(const std::string& extra = "", bool no_car = false) {
        templ("test_car", car_template("Player", "{ \"type\": \"VehicleController\" }"));
        for (int i = 0; i <= 18; ++i) {
            std::string objects = kGround;
            if (!no_car) objects += ", { \"name\": \"Car\", \"template\": \"test_car\" }";
            if (!extra.empty()) objects += ", " + extra;
            scene("scene" + std::to_string(i), "{ \"objects\": [" + objects + "] }");
        }
        make_world();
    }
    // The store as the music component or the options screen leaves it before the drive.
    void car_sound(int on) {
        if (!store) {
            store = std::make_unique<SettingsStore>(log);
            store->open(data_dir.path() / "settings.db");
        }
        store->set_int("CarSoundOn", on);
    }
    // Copies the game's own templates (they build on one another) and the materials, pictures and
    // models they use into the test's content folder; returns the names of those starting with PREFIX.
    std::vector<std::string> game_templates(const std::string& prefix) {
        namespace fs = std::filesystem;
        const fs::path game = RM_SOURCE_CONTENT_DIR;
        for (const char* f : {"materials.json", "pictures.json"})
            if (fs::exists(game / f)) fs::copy_file(game / f, content_dir.path() / f, fs::copy_options::overwrite_existing);
        // The models the templates name (cars, trees, lamps), shared rather than copied.
        for (const char* models : {"cars", "props"})
            if (!fs::exists(content_dir.path() / models)) fs::create_directory_symlink(game / models, content_dir.path() / models);
        std::vector<std::string> names;
        fs::create_directories(content_dir.path() / "templates");
        for (const auto& e : fs::directory_iterator(game / "templates")) {
            fs::copy_file(e.path(), content_dir.path() / "templates" / e.path().filename(), fs::copy_options::overwrite_existing);
            const std::string name = e.path().stem().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Back to before make_scenes(), for tests that try one thing in several scenes.
    void fresh_start() {
        world.reset();
        catalogue = SceneCatalogue();
        if (store) store->delete_all();
    }
    void load_index(int i) {
        load("scene" + std::to_string(i));
        frames(1, kDt);  // start steps
    }
    SceneObject& car() { return at("Car"); }
    platform::VehicleController& controller() { return *car().get_component<platform::VehicleController>(); }
    RigidBody& body() { return *car().get_component<RigidBody>(); }
    void drive_s(float seconds) { frames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
    void hold(const char* key) { world->input().key_down(key); }
    void release(const char* key) { world->input().key_up(key); }
    // Runs the car at SPEED along +Z from a standstill's pose at POSITION.
    void launch(const Vec3& position, float speed_mps) {
        car().set_position(position);
        car().set_rotation(Quat(1, 0, 0, 0));
        body().set_velocity(Vec3(0, 0, speed_mps));
        body().set_angular_velocity(Vec3(0));
        frames(1, kDt);
    }
    // Heading of the car in degrees, clockwise from +Z seen from above (right turns are +).
    float heading_deg() {
        const Vec3 f = car().forward();
        return std::atan2(f.x, f.z) * 57.2958f;
    }
    // Angle between where the car points and where it goes, in degrees.
    float slip_deg() {
        const Vec3 f = car().forward();
        const Vec3 v = body().velocity();
        return std::abs(std::atan2(f.x * v.z - f.z * v.x, f.x * v.x + f.z * v.z)) * 57.2958f;
    }
};

}  // namespace rm::test
