// The SDL input backend with SDL's virtual gamepads: every button arrives as its key, the
// triggers are buttons past half way as well as axes, a pad plugged in while playing drives at
// once, and when the open pad is pulled out its buttons let go and another connected pad takes
// over. No window is needed: the pads and their events are SDL's own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/input/bindings.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"

namespace rm::test {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    SdlInput sdl;
    Input input;

    // A virtual pad with every button and axis of a game controller; returns its instance id.
    SDL_JoystickID plug() {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);  // our own handle, to press its buttons with
        EXPECT_NE(j, nullptr) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        pull(id, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);  // a virtual trigger rests half way otherwise
        pull(id, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        return id;
    }
    void unplug(SDL_JoystickID id) {
        SDL_JoystickClose(SDL_JoystickFromInstanceID(id));
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void press(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), b, down ? 1 : 0);
    }
    // VALUE as the controller reports it: -32768..32767 for a stick, 0..32767 for a trigger (whose
    // joystick axis spans the whole range).
    void pull(SDL_JoystickID id, SDL_GameControllerAxis a, int value) {
        const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(id), a,
                                   static_cast<Sint16>(trigger ? value * 2 - 32768 : value));
    }
    // One frame of the game's input: events, then the pad's axes.
    void frame() {
        input.begin_frame();
        sdl.pump(input, nullptr);
        sdl.read_gamepad(input);
    }
};

TEST_F(GamepadTest, EveryButtonIsAKeyTheBindingsKnow) {
    const SDL_JoystickID pad = plug();
    frame();
    ASSERT_TRUE(sdl.has_pad());
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(pad);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        const char* name = SdlInput::pad_button_name(b);
        ASSERT_NE(name, nullptr) << b;
        EXPECT_TRUE(Bindings::bindable(BindDevice::gamepad, name)) << name;
        if (!SDL_GameControllerHasButton(controller, button)) continue;  // not on SDL's virtual pad
        press(pad, button, true);
        frame();
        EXPECT_TRUE(input.key_went_down(name)) << name;
        press(pad, button, false);
        frame();
        // SDL lets a quick tap of the guide button go only after a quarter of a second.
        for (int wait = 0; wait < 100 && input.key_held(name); ++wait) {
            SDL_Delay(10);
            frame();
        }
        EXPECT_FALSE(input.key_held(name)) << name;
    }
    // A trigger is the throttle axis all the way, and a button once past half way.
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000);
    frame();
    EXPECT_GT(input.axis("throttle"), 0.3f);
    EXPECT_FALSE(input.key_held("pad_righttrigger"));
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    frame();
    EXPECT_GT(input.axis("throttle"), 0.85f);
    EXPECT_TRUE(input.key_went_down("pad_righttrigger"));
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    pull(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    frame();
    frame();
    EXPECT_FALSE(input.key_held("pad_righttrigger"));
    EXPECT_TRUE(input.key_held("pad_lefttrigger"));
    EXPECT_NEAR(input.axis("brake"), 1.0f, 1e-3);
    // The d-pad is buttons only now: what it does is the bindings' business.
    press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    frame();
    EXPECT_TRUE(input.action_held("left"));
    EXPECT_EQ(input.axis("steer"), 0.0f);
    unplug(pad);
}

TEST_F(GamepadTest, APadPluggedInWhilePlayingDrivesAndAnotherTakesOverWhenItIsPulledOut) {
    frame();
    EXPECT_FALSE(sdl.has_pad());
    const SDL_JoystickID first = plug();
    frame();
    ASSERT_TRUE(sdl.has_pad());
    press(first, SDL_CONTROLLER_BUTTON_Y, true);
    press(first, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    frame();
    EXPECT_TRUE(input.action_went_down("engine"));
    EXPECT_TRUE(input.action_held("handbrake"));

    // A second pad waits while the first one is open.
    const SDL_JoystickID second = plug();
    press(second, SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_FALSE(input.key_held("pad_x"));
    press(second, SDL_CONTROLLER_BUTTON_X, false);
    frame();

    // Pulled out with buttons down: they let go, and the second pad drives.
    unplug(first);
    frame();
    EXPECT_FALSE(input.key_held("pad_y"));
    EXPECT_FALSE(input.action_held("handbrake"));
    ASSERT_TRUE(sdl.has_pad());
    press(second, SDL_CONTROLLER_BUTTON_X, true);
    pull(second, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    frame();
    EXPECT_TRUE(input.action_went_down("camera"));
    EXPECT_NEAR(input.axis("steer"), -1.0f, 1e-3);

    unplug(second);
    frame();
    EXPECT_FALSE(sdl.has_pad());
    EXPECT_FALSE(input.key_held("pad_x"));
    const SDL_JoystickID third = plug();
    frame();
    ASSERT_TRUE(sdl.has_pad());
    press(third, SDL_CONTROLLER_BUTTON_START, true);
    frame();
    EXPECT_TRUE(input.action_went_down("pause"));
    unplug(third);
}

}  // namespace
}  // namespace rm::test
