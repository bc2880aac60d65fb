// The garage's view controls: the camera pivot's orbit and drag, and the model spin.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/garage/camera_rotate.h"
#include "game/garage/view_item.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class ViewControlsTest : public WorldFixture {
protected:
    ViewControlsTest() {
        scene("Garage", R"({"objects": [
            {"name": "Pivot", "tag": "CameraRotate", "components": [{"type": "CameraRotate", "speed": 0.5, "sensitivity": 0.5}]},
            {"name": "Model", "components": [{"type": "ViewItem", "sensitivity": 1}]}]})");
        make_world();
        load("Garage");
        frames(1);  // start steps
        world->input().screen_px = Vec2(1280, 720);
    }
    Vec3 angles(const std::string& path) { return euler_deg_from_quat(at(path).local_rotation()); }
    void reset(const std::string& path) { at(path).set_local_rotation(Quat(1, 0, 0, 0)); }
    Input& input() { return world->input(); }
};

TEST_F(ViewControlsTest, ThePivotOrbitsAtItsSpeedInGameTime) {
    reset("Pivot");
    frames(60);
    EXPECT_NEAR(angles("Pivot").y, 0.5f, 1e-3f) << "half a degree a second";
    world->set_time_scale(0);
    frames(60);
    EXPECT_NEAR(angles("Pivot").y, 0.5f, 1e-3f);
}

TEST_F(ViewControlsTest, DraggingRightAndUpTurnsThePivotOneWay) {
    auto* orbit = at("Pivot").get_component<game::CameraRotate>();
    orbit->speed = 0;  // the drag alone
    reset("Pivot");
    input().pointer_down(Vec2(600, 400));
    frames(1);
    input().pointer_move(Vec2(610, 390));  // 10 right, 10 up (window y grows downwards)
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, -10.0f, 1e-3f);
    input().pointer_move(Vec2(600, 400));  // and back: left and down turn the other way
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, 0.0f, 1e-3f);
    input().pointer_up(Vec2(600, 400));
    frames(1);
    input().pointer_move(Vec2(900, 100));  // moving without a press turns nothing
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, 0.0f, 1e-3f);
    EXPECT_NEAR(angles("Pivot").x, 0.0f, 1e-3f);
    EXPECT_NEAR(angles("Pivot").z, 0.0f, 1e-3f);
}

TEST_F(ViewControlsTest, StoppedThePivotStandsStillAndIgnoresDrags) {
    auto* orbit = at("Pivot").get_component<game::CameraRotate>();
    orbit->kapatL();
    reset("Pivot");
    input().pointer_down(Vec2(600, 400));
    frames(1);
    input().pointer_move(Vec2(700, 300));
    frames(30);
    EXPECT_NEAR(angles("Pivot").y, 0.0f, 1e-4f);
    input().pointer_up(Vec2(700, 300));
    orbit->acL();
    EXPECT_EQ(orbit->speed, 0.5f);
    EXPECT_EQ(orbit->sensitivity, 0.5f);
}

TEST_F(ViewControlsTest, TheModelSpinsPerFrameAboutItsForwardAxis) {
    reset("Model");
    frames(30);
    EXPECT_NEAR(angles("Model").z, 30.0f, 1e-2f) << "a degree a frame, whatever the frame time";
    frames(30, 1.0f / 30.0f);
    EXPECT_NEAR(angles("Model").z, 60.0f, 1e-2f);
    at("Model").get_component<game::ViewItem>()->counterclockwise = true;
    frames(10);
    EXPECT_NEAR(angles("Model").z, 50.0f, 1e-2f);
}

TEST_F(ViewControlsTest, DraggingTurnsTheModelInsteadOfSpinning) {
    reset("Model");
    input().pointer_down(Vec2(600, 400));
    frames(1);  // pressed: no spin while held
    EXPECT_NEAR(angles("Model").z, 0.0f, 1e-3f);
    input().pointer_move(Vec2(605, 400));
    frames(1);
    EXPECT_NEAR(angles("Model").z, -5.0f, 1e-3f);
    input().pointer_up(Vec2(605, 400));
    frames(1);
    EXPECT_NEAR(angles("Model").z, -4.0f, 1e-3f) << "the spin takes over again";
}

}  // namespace
}  // namespace rm::test
