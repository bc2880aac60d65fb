// The game's own car templates carry the customisation: what is set on the car in the garage shows
// on the same car created in a driving scene, where the panel that rides along stays hidden and the
// window tint is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/content.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/settings_store.h"
#include "game/customisation/customm.h"
#include "game/customisation/plate.h"
#include "game/customisation/variants.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace fs = std::filesystem;

// A spawn point that creates the selected car, and in the garage the camera orbit.
std::string car_scene(bool garage) {
    std::string s = R"({"objects": [)";
    if (garage)
        s += R"({"name": "CameraOrbit", "tag": "CameraRotate",
                 "components": [{"type": "CameraRotate", "speed": 0.5, "sensitivity": 0.5}]},)";
    return s + R"({"name": "Spawn", "position": [10, 0, 5], "components": [{"type": "LoadItem", "managerIndex": 0,
        "itemPosition": "Spawn", "items": ["car_sprinter", "car_mamba"]}]}]})";
}

class CarLookTest : public WorldFixture {
protected:
    CarLookTest() {
        // The game's templates and materials, in scenes of our own.
        const fs::path game = RM_SOURCE_CONTENT_DIR;
        for (const auto& e : fs::directory_iterator(game / "templates"))
            file("templates/" + e.path().filename().string(), read(e.path()));
        file("materials.json", read(game / "materials.json"));
        fs::create_directory_symlink(game / "cars", content_dir.path() / "cars");
        scene("Start", R"({"objects": []})");
        scene("Garage", car_scene(true));
        scene("Drive", car_scene(false));
        store = std::make_unique<SettingsStore>(log);
        store->open(data_dir.path() / "settings.db");
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    SceneObject& car() {
        SceneObject& spawn = at("Spawn");
        if (spawn.children().empty()) throw std::runtime_error("no car on the spawn point");
        return *spawn.children().front();
    }
    template <class T>
    T& on_car() {
        return *car().find_child("Customisation")->get_component<T>();
    }
    Slider& slider(const std::string& path) {
        return *car().find_child("Customisation/Sections/" + path + "/Slider")->get_component<Slider>();
    }
    Material& drawn(const char* part) { return *car().find_child(part)->get_component<MeshRenderer>()->material_in_use(); }
    void customise_in_garage() {
        load("Garage");
        frames(2);
        on_car<game::Customm>().renk();
        slider("Paint/Red").set_value(0.25f);
        slider("Paint/Blue").set_value(0.75f);
        slider("Paint/Gloss").set_value(0.5f);
        on_car<game::Customm>().Camlar();
        slider("Windows/Green").set_value(0.4f);
        on_car<game::JantDeistir>().Butn3();
        on_car<game::SpoilerDeis>().Butn5();
        on_car<game::Customm>().Plaka();
        car().find_child("Customisation/Sections/Plate/Field")->get_component<TextInput>()->type("06 ŞĞ 77");
        on_car<game::Customm>().Kapat();
        frames(1);
    }
    void expect_the_look(const char* where) {
        SCOPED_TRACE(where);
        const Color paint = drawn("paint").color("_Color");
        EXPECT_FLOAT_EQ(paint.r, 0.25f);
        EXPECT_FLOAT_EQ(paint.g, 0.0f);
        EXPECT_FLOAT_EQ(paint.b, 0.75f);
        EXPECT_EQ(paint.a, 1.0f);
        EXPECT_FLOAT_EQ(drawn("spoiler_5/paint").get_float("_Glossiness"), 0.5f);
        for (const char* wheel : {"fl", "fr", "rl", "rr"}) {
            EXPECT_TRUE(car().find_child(std::string("wheel_") + wheel + "/rim_3")->shown()) << wheel;
            EXPECT_FALSE(car().find_child(std::string("wheel_") + wheel + "/rim_0")->shown()) << wheel;
        }
        EXPECT_FALSE(car().find_child("NoSpoiler")->shown());
        for (int i = 1; i < 8; ++i)
            EXPECT_EQ(car().find_child("spoiler_" + std::to_string(i))->shown(), i == 5) << i;
        EXPECT_EQ(car().find_child("plate_rear/Text")->get_component<Text3D>()->text, "06 ŞĞ 77");
        EXPECT_EQ(car().find_child("plate_front/Text")->get_component<Text3D>()->text, "06 ŞĞ 77");
    }
};

TEST_F(CarLookTest, TheLookChosenInTheGarageComesWithTheCarIntoADrive) {
    make_world();
    customise_in_garage();
    expect_the_look("garage");
    EXPECT_FLOAT_EQ(drawn("glass").color("_Color").g, 0.4f);

    load("Drive");
    frames(2);
    expect_the_look("drive");
    // The car stands on its spawn point; with no ground under it, it may have dropped a little.
    EXPECT_EQ(car().position().x, 10.0f);
    EXPECT_EQ(car().position().z, 5.0f);
    // The panel that rides with the car stays hidden, whatever shows a part of it.
    on_car<game::Customm>().renk();
    frames(1);
    for (const char* b : {"Rims", "Spoiler", "Paint", "Smoke", "Plate", "Windows", "Close"})
        EXPECT_FALSE(car().find_child(std::string("Customisation/Buttons/") + b)->shown()) << b;
    EXPECT_FALSE(car().find_child("Customisation/Sections/Paint")->shown());
    EXPECT_TRUE(logged("no object tagged 'CameraRotate'")) << "said once, and the drive goes on";

    // Outside the garage the tint keeps what the garage left, even when its sliders move.
    slider("Windows/Green").set_value(0.9f);
    frames(2);
    EXPECT_FLOAT_EQ(drawn("glass").color("_Color").g, 0.4f);
    EXPECT_FLOAT_EQ(store->get_float("GreenSlider1"), 0.4f);
}

TEST_F(CarLookTest, AfterARestartADriveShowsTheStoredPaintRimsSpoilerAndPlate) {
    make_world();
    customise_in_garage();
    store->flush();
    world.reset();
    store = std::make_unique<SettingsStore>(log);
    ASSERT_TRUE(store->open(data_dir.path() / "settings.db"));
    make_world();  // the materials are read afresh
    load("Drive");
    frames(2);
    expect_the_look("drive after a restart");
    // The window tint only follows its sliders in the garage: until the garage is opened again the
    // windows show the content's own tint, and the stored tint is kept for then.
    EXPECT_FLOAT_EQ(drawn("glass").color("_Color").g, 0.16f);
    EXPECT_FLOAT_EQ(store->get_float("GreenSlider1"), 0.4f);
    load("Garage");
    frames(2);
    EXPECT_FLOAT_EQ(drawn("glass").color("_Color").g, 0.4f);
}

}  // namespace
}  // namespace rm::test
