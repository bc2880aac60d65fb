// The game's own garage content: the car templates that the garage shows and the driving scenes
// create, and the garage scene's catalogue and view.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_system.h"
#include "game/garage/car_loader.h"
#include "game/garage/item_manager.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// The order is part of the test: each position is compared with the garage's catalogue below. A
// new car needs the same place here as there, because the stored selection is an index and not a
// name.
const char* const kCars[] = {"car_sprinter", "car_bulldog", "car_comet", "car_tundra",
                             "car_vortex",   "car_mamba",   "car_atlas", "car_phantom"};

using GarageContentTest = WorldFixture;

TEST_F(GarageContentTest, EveryCarBuildsWithItsNamedParts) {
    make_game_world();
    for (const char* name : kCars) {
        SCOPED_TRACE(name);
        SceneObject* car = world->instantiate(TemplateRef{name}, Vec3(0), Quat(1, 0, 0, 0));
        ASSERT_NE(car, nullptr);
        EXPECT_NE(car->get_component<game::DisableScriptsInItemScene>(), nullptr);
        // Names with a slash are paths below the car, so wheel_fl/rim_5 also checks the nesting. A
        // missing part is reported by name and the loop goes on to the next.
        for (const char* part : {"paint", "glass", "wheel_fl", "wheel_fr", "wheel_rl", "wheel_rr", "wheel_fl/rim_5",
                                 "plate_rear/Text", "plate_front/Text", "lamp_head_l/Beam", "lamp_brake", "spoiler_7"})
            EXPECT_NE(car->find_child(part), nullptr) << part;
        // The paint and tint sliders change shared materials, so every car must draw with them.
        auto* body = car->find_child("paint")->get_component<MeshRenderer>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->shared_material(), nullptr);
        // The slider test below finds its controls under the car, but the colour reaches the body
        // through the material, so a body drawn with a material of another name would not change.
        EXPECT_EQ(body->shared_material()->name, "CarPaint");
        auto* glass = car->find_child("glass")->get_component<MeshRenderer>();
        ASSERT_NE(glass, nullptr);
        ASSERT_NE(glass->shared_material(), nullptr);
        EXPECT_EQ(glass->shared_material()->name, "CarGlass");
        // Each car is removed before the next is made, so the eight do not pile up at the origin.
        world->destroy(*car);
    }
}

TEST_F(GarageContentTest, TheGarageOffersEveryCarInOrderAndShowsTheSelectedOne) {
    make_game_world();
    const SceneInfo* garage = catalogue.find("Garage");
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->build_index, 1);
    ASSERT_TRUE(world->load_scene_now(*garage)) << world->last_load_error();
    frames(1);
    auto* manager = world->find_first<game::ItemManager>();
    ASSERT_NE(manager, nullptr);
    // The sizes must agree before the loop starts, since it indexes the manager's list with
    // positions from kCars and would run past the end of a shorter one.
    ASSERT_EQ(manager->items.size(), std::size(kCars));
    for (std::size_t i = 0; i < std::size(kCars); ++i) {
        SCOPED_TRACE(kCars[i]);
        EXPECT_EQ(manager->items[i].model.name, kCars[i]) << "the driving scenes' car list keeps this order";
        EXPECT_EQ(manager->items[i].loadScene, "Mode selection");
    }
    // The last car is the one that an unlock gives and coins cannot buy, so its name must match
    // the key the unlock volume writes.
    EXPECT_EQ(manager->items.back().itemName, "Phantom");
    EXPECT_TRUE(manager->items.back().doNotUnlockWithCoins);
    EXPECT_EQ(manager->saveCoinsAs, "Coins");

    // The car on the platform is in front of the garage's camera, inside its view.
    SceneObject* car = manager->current_item();
    ASSERT_NE(car, nullptr);
    Camera* camera = active_camera(*world);
    ASSERT_NE(camera, nullptr);
    // The point lies 0.8 above the car's origin, so the body is aimed at and not the floor beneath
    // it. It is taken through the view and then the projection of a 16:9 screen into clip space.
    const Vec4 clip = camera->projection(16.0f / 9.0f, 1000) * camera->view() * Vec4(car->position() + Vec3(0, 0.8f, 0), 1);
    // A point behind the camera has a w of zero or less, and dividing by that could still give
    // small values that pass the checks below.
    ASSERT_GT(clip.w, 0.0f);
    // After the division the screen runs from -1 to 1 on each axis, so 0.5 keeps the point in the
    // middle half of the width and, below, of the height.
    EXPECT_LT(std::abs(clip.x / clip.w), 0.5f);
    EXPECT_LT(std::abs(clip.y / clip.w), 0.5f);
    EXPECT_NE(world->find_by_tag("CameraRotate"), nullptr);
}

}  // namespace
}  // namespace rm::test

namespace rm::test {
namespace {

// In the game's own garage with the paint section open, a finger on the open floor turns the
// view while a drag on a paint slider moves the slider only: the platform keeps its own spin.
TEST_F(GarageContentTest, APaintSliderDragLeavesThePlatformSpinning) {
    make_game_world();
    load("Garage");
    frames(2);
    // The controls hang under the car's own object, so this path holds only while car_sprinter is
    // the car on the platform, which is the case with the first car selected.
    const std::string panel = "Showroom/RotatingPlatform/car_sprinter/Customisation/";
    SceneObject& platform = at("Showroom/RotatingPlatform");
    auto press_and_lift = [&](const std::string& path) {
        const Vec2 c = world->ui().rect_of(at(path)).center();
        world->input().finger_down(1, c);
        // A frame must pass between finger down and finger up so that the interface sees the press
        // and the lift as separate steps.
        frames(1);
        world->input().finger_up(1, c);
        frames(1);
    };
    press_and_lift(panel + "Buttons/Paint");
    ASSERT_TRUE(at(panel + "Sections/Paint").shown());
    // Drags a finger from one point to the other in ten equal steps and returns how far the
    // platform turned, in degrees. One frame for the press, ten for the moves and one for the lift
    // make twelve. The result is the size of the turn without its direction.
    auto spin_during = [&](Vec2 from, Vec2 to) {
        const Quat before = platform.local_rotation();
        world->input().finger_down(2, from);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            world->input().finger_move(2, from + (to - from) * (static_cast<float>(i) / 10));
            frames(1);
        }
        world->input().finger_up(2, to);
        frames(1);
        return glm::degrees(glm::angle(glm::inverse(before) * platform.local_rotation()));
    };
    const Rect slider = world->ui().rect_of(at(panel + "Sections/Paint/Red/Slider"));
    // The drag runs at half height from 4 pixels inside the left edge to 4 inside the right, so
    // both ends surely touch the slider.
    const float on_slider = spin_during(slider.min + Vec2(4, slider.size().y / 2), slider.max - Vec2(4, slider.size().y / 2));
    // At 0.15 degrees a frame the spin alone gives 1.8 degrees. A drag that also reached the
    // platform would add to this or take from it, beyond the small tolerance.
    EXPECT_NEAR(on_slider, 12 * 0.15f, 0.05f) << "twelve frames of the platform's own spin";
    // Shows that the drag did reach the slider; without this, a drag that missed everything would
    // also leave the spin unchanged.
    EXPECT_NEAR(at(panel + "Sections/Paint/Red/Slider").get_component<Slider>()->value(), 1.0f, 0.02f);
    const Vec2 floor = world->input().screen_px * Vec2(0.5f, 0.6f);
    // If a control covered this point, the drag would go to it and the last check would fail for
    // the wrong reason, so the test stops here instead.
    ASSERT_EQ(world->ui().hit(floor), nullptr) << "the floor in the middle of the screen is open";
    const float on_floor = spin_during(floor, floor + Vec2(200, 0));
    // Far above the 1.8 degrees of the platform's own spin over the same twelve frames, so the
    // turn must come from the finger.
    EXPECT_GT(on_floor, 20.0f) << "a drag on the floor turns the platform";
}

}  // namespace
}  // namespace rm::test
