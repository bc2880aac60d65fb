// The garage's view controls: the camera pivot's orbit and drag, and the model spin.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/widgets.h"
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
            {"name": "Model", "components": [{"type": "ViewItem", "sensitivity": 1}]},
            {"name": "Canvas", "components": [{"type": "RectLayout", "anchor": "stretch", "size": [0, 0]}],
             "children": [{"name": "Tint", "components": [
                {"type": "RectLayout", "anchor": "top-left", "pivot": [0, 0], "position": [100, 100], "size": [400, 40]},
                {"type": "Image"}, {"type": "Slider"}]}]}]})");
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

// A drag that starts on a widget belongs to that widget: sliding a paint slider neither turns the
// view nor stops the model's spin.
TEST_F(ViewControlsTest, ADragOnASliderLeavesTheViewAlone) {
    auto* orbit = at("Pivot").get_component<game::CameraRotate>();
    orbit->speed = 0;
    reset("Pivot");
    reset("Model");
    input().pointer_down(Vec2(110, 120));
    frames(1);
    input().pointer_move(Vec2(400, 120));
    frames(1);
    input().pointer_move(Vec2(300, 60));  // off the slider: still its drag
    frames(1);
    EXPECT_GT(at("Canvas/Tint").get_component<Slider>()->value(), 0.4f) << "the slider took the drag";
    EXPECT_NEAR(angles("Pivot").y, 0.0f, 1e-3f);
    EXPECT_NEAR(angles("Model").z, 3.0f, 1e-2f) << "the model went on spinning";
    input().pointer_up(Vec2(300, 60));
    frames(1);
}

// Two fingers: the first one down on the view drags it; a second one on a slider drags only the
// slider, and lifting it leaves the first finger's drag going.
TEST_F(ViewControlsTest, EachFingerDragsWhatItWentDownOn) {
    auto* orbit = at("Pivot").get_component<game::CameraRotate>();
    orbit->speed = 0;
    reset("Pivot");
    input().finger_down(1, Vec2(700, 400));
    frames(1);
    input().finger_down(2, Vec2(110, 120));
    frames(1);
    input().finger_move(2, Vec2(500, 120));
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, 0.0f, 1e-3f) << "the slider's finger does not turn the view";
    EXPECT_NEAR(at("Canvas/Tint").get_component<Slider>()->value(), 1.0f, 1e-3f);
    input().finger_up(2, Vec2(500, 120));
    input().finger_move(1, Vec2(710, 400));
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, -5.0f, 1e-3f) << "the view's finger still drags it";
    // A second finger on the view meanwhile does not take the drag over.
    input().finger_down(3, Vec2(200, 600));
    frames(1);
    input().finger_move(3, Vec2(300, 600));
    frames(1);
    EXPECT_NEAR(angles("Pivot").y, -5.0f, 1e-3f);
    input().finger_up(1, Vec2(710, 400));
    input().finger_up(3, Vec2(300, 600));
    frames(1);
}

}  // namespace
}  // namespace rm::test
