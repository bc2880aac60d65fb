// Pointers: the mouse and every finger, each routed to the widget it went down on; what the
// interface sees under a finger that rests while the widgets change around it.
#include <gtest/gtest.h>

#include "engine/audio/sound_source.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

TEST(FingerInput, EachFingerIsAPointerFromDownToUp) {
    Input in;
    in.finger_down(7, {10, 10});
    in.finger_down(3, {50, 50});
    ASSERT_EQ(in.pointers().size(), 3u) << "the mouse and two fingers";
    EXPECT_EQ(in.fingers_held(), 2);
    EXPECT_TRUE(in.pointers()[1].pressed && in.pointers()[1].id == (PointerId{true, 7}));
    in.begin_frame();
    in.finger_move(3, {60, 50});
    in.finger_move(9, {0, 0});  // a finger that is not down
    in.finger_up(9, {0, 0});
    EXPECT_TRUE(in.pointers()[2].moved);
    EXPECT_FALSE(in.pointers()[1].moved || in.pointers()[1].pressed);
    in.finger_up(7, {12, 10});
    EXPECT_TRUE(in.pointers()[1].released && !in.pointers()[1].held);
    in.begin_frame();
    ASSERT_EQ(in.pointers().size(), 2u) << "a lifted finger is gone the frame after";
    EXPECT_EQ(in.pointers()[1].id.id, 3);
    EXPECT_FALSE(in.pointer().held) << "the mouse never moved";
}

TEST(FingerInput, ATapWithinOneFrameAndAnIdUsedAgainAreSeenWhole) {
    Input in;
    in.finger_down(1, {10, 10});
    in.finger_up(1, {10, 10});
    in.finger_down(1, {200, 200});  // the same id, a new touch
    ASSERT_EQ(in.pointers().size(), 3u);
    EXPECT_TRUE(in.pointers()[1].pressed && in.pointers()[1].released);
    EXPECT_TRUE(in.pointers()[2].pressed && in.pointers()[2].held);
    in.finger_move(1, {210, 200});
    EXPECT_EQ(in.pointers()[2].position_px, Vec2(210, 200)) << "the finger that is down moves";
    in.fingers_lost();
    EXPECT_TRUE(in.pointers()[2].released);
    in.begin_frame();
    EXPECT_EQ(in.pointers().size(), 1u);
}

TEST(FingerInput, PlaysByTouchFollowsTheLastThingPressed) {
    Input in;
    EXPECT_FALSE(in.plays_by_touch());
    in.touch_device = true;
    EXPECT_TRUE(in.plays_by_touch()) << "nothing pressed yet on a touch screen";
    in.key_down("w");
    EXPECT_FALSE(in.plays_by_touch());
    in.finger_down(1, {1, 1});
    EXPECT_TRUE(in.plays_by_touch());
    in.pointer_down({1, 1});
    EXPECT_FALSE(in.plays_by_touch()) << "the mouse";
    in.pointer_move({5, 5});
    in.finger_up(1, {1, 1});
    EXPECT_FALSE(in.plays_by_touch()) << "moving and lifting decide nothing";
}

// Two buttons side by side, a slider below and a panel (an image that blocks) that can cover them.
class UiPointerTest : public WorldFixture {
protected:
    UiPointerTest() {
        auto widget = [](const char* name, int x, int y, const char* more, int w = 200, int h = 100) {
            return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectLayout", "anchor": "top-left",
                "pivot": [0, 0], "position": [)" + std::to_string(x) + "," + std::to_string(y) + R"(], "size": [)" +
                   std::to_string(w) + "," + std::to_string(h) + R"(]}, {"type": "Image"})" + more + "]}";
        };
        const char* click_a = R"(, {"type": "Button", "on_click": [{"target": "Sfx", "component": "SoundSource", "op": "play"}]})";
        const char* click_b = R"(, {"type": "Button", "on_click": [{"target": "Sfx2", "component": "SoundSource", "op": "play"}]})";
        scene("Ui", std::string(R"({"objects": [{"name": "Sfx", "components": [{"type": "SoundSource"}]},
            {"name": "Sfx2", "components": [{"type": "SoundSource"}]},
            {"name": "Canvas", "components": [{"type": "RectLayout", "anchor": "stretch", "size": [0, 0]}], "children": [)") +
              widget("A", 0, 0, click_a) + "," + widget("B", 300, 0, click_b) + "," +
              widget("S", 0, 300, R"(, {"type": "Slider"})") + "," + widget("Panel", 0, 0, "", 1280, 200) +
              "]}]}");
        make_world();
        load("Ui");
        at("Canvas/Panel").set_shown(false);
        frames(1);
    }
    Input& in() { return world->input(); }
    Button& button(const char* path) { return *at(path).get_component<Button>(); }
    unsigned clicks(const char* sfx) { return at(sfx).get_component<SoundSource>()->play_count(); }
    const UiPointer& finger(std::int64_t id) {
        for (const UiPointer& p : world->ui().pointers())
            if (p.state.id == PointerId{true, id}) return p;
        throw std::runtime_error("no such finger");
    }
};

TEST_F(UiPointerTest, EachFingerClicksOnlyWithItsOwnRelease) {
    in().finger_down(1, {50, 50});
    frames(1);
    in().finger_down(2, {350, 50});
    frames(1);
    EXPECT_TRUE(button("Canvas/A").pressed && button("Canvas/B").pressed);
    // A tap of a third finger on A while the first holds it: the tap clicks, A stays pressed.
    in().finger_down(3, {60, 60});
    in().finger_up(3, {60, 60});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 1u);
    EXPECT_TRUE(button("Canvas/A").pressed);
    // The second finger slides from B onto A and lifts there: no click of either.
    in().finger_move(2, {70, 50});
    frames(1);
    in().finger_up(2, {70, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 1u);
    EXPECT_EQ(clicks("Sfx2"), 0u);
    EXPECT_FALSE(button("Canvas/B").pressed);
    in().finger_up(1, {50, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 2u);
    EXPECT_FALSE(button("Canvas/A").pressed);
}

TEST_F(UiPointerTest, ASliderFollowsItsFingerWhileAnotherHoldsAButton) {
    in().finger_down(1, {50, 50});
    frames(1);
    in().finger_down(2, {20, 350});
    frames(1);
    in().finger_move(2, {150, 350});
    in().finger_move(1, {60, 50});  // the button's finger moving does not move the slider
    frames(1);
    EXPECT_NEAR(at("Canvas/S").get_component<Slider>()->value(), 0.75f, 1e-4f);
    in().finger_up(2, {150, 350});
    in().finger_up(1, {60, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 1u);
}

TEST_F(UiPointerTest, WhatLiesUnderARestingFingerIsSeenAgainWhenTheWidgetsChange) {
    in().finger_down(1, {350, 50});
    frames(1);
    EXPECT_EQ(finger(1).over.get(), &at("Canvas/B"));
    // A panel appears over the resting finger: the panel is what the finger is on now.
    at("Canvas/Panel").set_shown(true);
    EXPECT_EQ(world->ui().hit({5, 5}), &at("Canvas/Panel")) << "a look between frames sees it too";
    frames(1);
    EXPECT_EQ(finger(1).over.get(), &at("Canvas/Panel"));
    EXPECT_FALSE(finger(1).holds(at("Canvas/B")));
    at("Canvas/Panel").get_component<Image>()->blocks_pointer = false;
    frames(1);
    EXPECT_TRUE(finger(1).holds(at("Canvas/B"))) << "an image that lets the pointer through";
    // The button moves away from under it, and back.
    at("Canvas/B").get_component<RectLayout>()->position = {600, 0};
    frames(1);
    EXPECT_EQ(finger(1).over.get(), nullptr);
    at("Canvas/B").get_component<RectLayout>()->position = {300, 0};
    frames(1);
    EXPECT_TRUE(finger(1).holds(at("Canvas/B")));
    // The window changes size under it: the button's place is worked out again.
    in().screen_px = {640, 360};
    frames(1);
    EXPECT_TRUE(finger(1).holds(at("Canvas/B"))) << "top-left anchored, it stays where it was";
    at("Canvas/B").get_component<RectLayout>()->anchor_min = {0.5f, 0};
    at("Canvas/B").get_component<RectLayout>()->anchor_max = {0.5f, 0};
    frames(1);
    EXPECT_FALSE(finger(1).holds(at("Canvas/B")));
    in().finger_up(1, {350, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx2"), 0u);
}

TEST_F(UiPointerTest, TheMouseAndAFingerAreTwoPointers) {
    in().pointer_move({50, 50});
    frames(1);
    EXPECT_TRUE(button("Canvas/A").hovered);
    in().finger_down(1, {350, 50});
    frames(1);
    EXPECT_FALSE(button("Canvas/B").hovered) << "a finger does not hover";
    EXPECT_TRUE(button("Canvas/A").hovered);
    in().pointer_down({50, 50});
    in().pointer_up({50, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 1u);
    EXPECT_TRUE(button("Canvas/B").pressed) << "the finger still holds B";
    // Hidden while held, a button lets go and clicks nothing when the finger lifts.
    at("Canvas/B").set_shown(false);
    frames(1);
    EXPECT_FALSE(button("Canvas/B").pressed);
    in().finger_up(1, {350, 50});
    frames(1);
    EXPECT_EQ(clicks("Sfx2"), 0u);
    EXPECT_EQ(world->ui().hit({350, 50}), nullptr);
}

TEST_F(UiPointerTest, AWidgetIsHitWhereItIsDrawnInsideThePhonesSafeArea) {
    in().safe_insets_px = {100, 40, 0, 0};  // a notch on the left, a bar at the top
    frames(1);
    const Rect a = world->ui().rect_of(at("Canvas/A"));
    EXPECT_EQ(a.min, Vec2(100, 40));
    EXPECT_EQ(world->ui().hit({50, 20}), nullptr) << "the notch takes no pointer";
    EXPECT_EQ(world->ui().hit({250, 120}), &at("Canvas/A")) << "A where it is drawn";
    in().finger_down(1, {250, 120});
    in().finger_up(1, {250, 120});
    frames(1);
    EXPECT_EQ(clicks("Sfx"), 1u);
    in().safe_insets_px = {0, 0, 0, 0};  // the phone turned round: the widgets move back
    frames(1);
    EXPECT_EQ(world->ui().hit({250, 120}), nullptr);
    EXPECT_EQ(world->ui().hit({50, 20}), &at("Canvas/A"));
}

// The painter's list: the shown objects with a layout and a widget, in drawing order, kept up to
// date as widgets come and go and objects move in the tree, and placed as rect_of() places them.
TEST_F(UiPointerTest, ThePaintersPiecesFollowTheShownWidgetsAndTheTree) {
    const auto names = [&] {
        std::string out;
        for (const UiPiece& p : world->ui().pieces()) {
            out += (out.empty() ? "" : " ") + p.object->name();
            EXPECT_EQ(p.image, p.object->get_component<Image>());
            EXPECT_EQ(p.button, p.object->get_component<Button>());
            const Rect r = world->ui().rect_of(p);
            const Rect want = world->ui().rect_of(*p.object);
            EXPECT_EQ(r.min, want.min) << p.object->name();
            EXPECT_EQ(r.max, want.max) << p.object->name();
            EXPECT_EQ(world->ui().scale_of(p), world->ui().scale_of(*p.object));
        }
        return out;
    };
    EXPECT_EQ(names(), "A B S") << "the hidden panel and the canvas without a widget are left out";
    at("Canvas/Panel").set_shown(true);
    at("Canvas/B").set_shown(false);
    EXPECT_EQ(names(), "A S Panel");
    // A label made in code, under a scaler of its own, at the end of the canvas.
    SceneObject& hint = world->create_object("Hint");
    hint.set_parent(&at("Canvas"));
    hint.add_component<UiScaler>().reference_resolution = {640, 360};
    hint.add_component<RectLayout>().position = {10, 20};
    Label& text = hint.add_component<Label>();
    EXPECT_EQ(names(), "A S Panel Hint");
    EXPECT_EQ(world->ui().pieces().back().label, &text);
    // A moves under the panel, drawn over it and hit there; a layout that moves is read as it is now.
    EXPECT_EQ(world->ui().hit({50, 50}), &at("Canvas/Panel"));
    at("Canvas/A").set_parent(&at("Canvas/Panel"));
    EXPECT_EQ(names(), "S Panel A Hint");
    EXPECT_EQ(world->ui().hit({50, 50}), &at("Canvas/Panel/A"));
    at("Canvas/Panel/A").get_component<RectLayout>()->position = {400, 300};
    in().safe_insets_px = {30, 0, 0, 0};
    in().screen_px = {720, 1280};
    EXPECT_EQ(names(), "S Panel A Hint");
    // A root brought to the front is drawn last; a disabled label is not drawn.
    SceneObject& top = world->create_object("Top");
    top.add_component<RectLayout>();
    top.add_component<Label>();
    world->attach(top);
    EXPECT_EQ(names(), "S Panel A Hint Top");
    world->bring_to_front(at("Canvas"));
    EXPECT_EQ(names(), "Top S Panel A Hint");
    text.set_enabled(false);
    EXPECT_EQ(names(), "Top S Panel A");
    world->destroy(at("Canvas/Panel"));
    EXPECT_EQ(names(), "Top S");
}

}  // namespace
}  // namespace rm::test
