// The player's controls in the drive: stored bindings (good and bad) reaching the input, the car
// driven and steered by what is bound, and the horn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/clips.h"
#include "game/extras/controls.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

// Follows the player's key bindings from the settings store to the car. Each of the ControlsTest
// tests prepares the store where it needs to, then makes the scenes with the link component in
// them and loads one, after which the bindings are read from the world's input or tried by holding
// keys. What the keys do is read from the car's position, its steering angle and its horn. The
// last test needs no world and looks only at the samples of the horn clip.
constexpr const char* kLink = "{ \"name\": \"Controls\", \"components\": [ { \"type\": \"ControlBindingsLink\" } ] }";

using platform::VehicleController;

class ControlsTest : public DrivingFixture {
protected:
    // The store pointer may be used only after car_sound has run, so tests reach it through here.
    // The car sound setting is left at 1.
    SettingsStore& the_store() {
        car_sound(1);  // opens the store
        return *store;
    }
    const Bindings& bindings() { return world->input().bindings(); }
};

TEST_F(ControlsTest, BadStoredValuesFallBackToDefaultsAndTheGoodOnesStay) {
    SettingsStore& s = the_store();
    s.set_text("Bind.Keyboard.throttle", "i");
    s.set_text("Bind.Keyboard.horn", "banana");
    s.set_text("Bind.Keyboard.camera", "");
    // A number under a key that should hold text is no usable binding, and neither is the float
    // below.
    s.set_int("Bind.Keyboard.rescue", 5);
    s.set_float("Bind.Keyboard.brake", 2.0f);
    s.set_text("Bind.Keyboard.engine", "escape");  // pause's, and nobody else's
    // A binding to no key is a valid choice: it is kept and nothing is logged.
    s.set_text("Bind.Keyboard.gear_up", "none");
    s.set_text("Bind.Gamepad.horn", "pad_a");
    s.set_text("Bind.Gamepad.camera", "x");       // a keyboard key for the pad
    s.set_text("Bind.Gamepad.rescue", "pad_a");   // the horn has it already
    make_scenes(kLink);
    load_index(2);
    // The last column says whether a fallback line is expected. left on the keyboard and engine on
    // the pad have nothing stored, so they take their defaults without one.
    const struct {
        const char* action;
        BindDevice device;
        const char* key;
        bool logged;
    } cases[] = {
        {"throttle", BindDevice::keyboard, "i", false},    {"horn", BindDevice::keyboard, "h", true},
        {"camera", BindDevice::keyboard, "c", true},       {"rescue", BindDevice::keyboard, "r", true},
        {"brake", BindDevice::keyboard, "s", true},        {"engine", BindDevice::keyboard, "e", true},
        {"gear_up", BindDevice::keyboard, "none", false},  {"left", BindDevice::keyboard, "a", false},
        {"horn", BindDevice::gamepad, "pad_a", false},     {"camera", BindDevice::gamepad, "pad_x", true},
        {"rescue", BindDevice::gamepad, "pad_b", true},    {"engine", BindDevice::gamepad, "pad_y", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings().key(c.action, c.device), c.key) << c.action;
        // Checked both ways: a refused value must be logged, and a good or absent one must not be.
        EXPECT_EQ(logged("CONTROLS: " + game::binding_store_key(c.action, c.device) + " holds no usable key"), c.logged)
            << c.action;
    }
    EXPECT_EQ(s.get_int("Bind.Keyboard.rescue"), 5) << "the drive only reads the store";
}

TEST_F(ControlsTest, AStoredKeyOfAnotherActionFallsBackToTheDefaultWithALogLine) {
    SettingsStore& s = the_store();
    s.set_text("Bind.Keyboard.brake", "w");  // throttle's, and throttle has no binding stored
    make_scenes(kLink);
    load_index(2);
    // throttle's default counts as taken even with nothing stored for it, so brake gives way and
    // throttle keeps its key.
    EXPECT_EQ(bindings().key("throttle", BindDevice::keyboard), "w");
    EXPECT_EQ(bindings().key("brake", BindDevice::keyboard), "s");
    EXPECT_TRUE(logged("CONTROLS: Bind.Keyboard.brake holds no usable key ('w': the key of 'throttle'); "
                       "'brake' stays on 's'"));
}

TEST_F(ControlsTest, ABoundKeyDrivesTheCarAndTheOldOneNoLonger) {
    the_store().set_text("Bind.Keyboard.throttle", "i");
    make_scenes(kLink);
    load_index(2);
    hold("w");
    drive_s(1.5f);
    release("w");
    // The old key is held as long as the new one below, so the difference in distance comes from
    // the binding alone.
    EXPECT_NEAR(car().position().z, 0, 0.05);
    hold("i");
    drive_s(1.5f);
    release("i");
    EXPECT_GT(car().position().z, 1.5f);
    // The arrow still drives, as the throttle's second key.
    const float z = car().position().z;
    hold("up");
    drive_s(1);
    EXPECT_GT(car().position().z, z + 1);
}

TEST_F(ControlsTest, PadSteeringButtonsTurnAtOnceLikeAStickAndFollowTheirBinding) {
    make_scenes(kLink);
    load_index(2);
    hold("pad_dpad_left");
    // Two frames are too few for a gradual turn, so reaching full lock here means the button is
    // not eased in.
    frames(2, kDt);
    EXPECT_NEAR(car().get_component<platform::VehicleController>()->physics().steer_angle_rad() /
                    glm::radians(controller().maxSteerAngle_deg),
                -1, 0.01)
        << "full lock at once";
    release("pad_dpad_left");
    // One second for the wheels to come back to the middle, or the old angle would still show
    // after the new binding.
    frames(60, kDt);
    // Changed on the live input with no reload, and the next press already follows it.
    world->input().bindings().bind("left", BindDevice::gamepad, "pad_a");
    hold("pad_dpad_left");
    frames(2, kDt);
    EXPECT_NEAR(controller().physics().steer_angle_rad(), 0, 1e-3) << "the d-pad no longer steers";
    release("pad_dpad_left");
    hold("pad_a");
    frames(2, kDt);
    // Negative is left, as for the d-pad above.
    EXPECT_LT(controller().physics().steer_angle_rad(), -0.1f);
}

TEST_F(ControlsTest, HornSoundsWhileHeldAsTheCarSoundSettingAllows) {
    const struct {
        int car_sound;
        bool has_sound;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.car_sound);
        car_sound(k.car_sound);
        make_scenes(kLink);
        load_index(2);
        VehicleController& c = controller();
        // With car sound at 0 there is no horn source at all, so each later use of it is guarded
        // by has_sound.
        ASSERT_EQ(c.horn_sound() != nullptr, k.has_sound);
        hold("h");
        frames(2, kDt);
        // The horn counts as on while its key is held, even when there is nothing to play.
        EXPECT_TRUE(c.horn_on());
        if (k.has_sound) {
            EXPECT_TRUE(c.horn_sound()->playing());
            EXPECT_EQ(c.horn_sound()->clip, "horn");
            // A frozen game is quiet, and honks again when it goes on.
            world->set_time_scale(0);
            frames(1, kDt);
            EXPECT_FALSE(c.horn_sound()->playing());
            world->set_time_scale(1);
            frames(1, kDt);
            EXPECT_TRUE(c.horn_sound()->playing());
            // The key is still down here, so the silence comes from the controller being off.
            c.set_controller_enabled(false);
            frames(1, kDt);
            EXPECT_FALSE(c.horn_sound()->playing()) << "a car without controls does not honk";
            // Switched on again, so that the silence after the release is the key's doing.
            c.set_controller_enabled(true);
        }
        release("h");
        frames(1, kDt);
        EXPECT_FALSE(c.horn_on());
        if (k.has_sound) {
            EXPECT_FALSE(c.horn_sound()->playing());
        }
        // The next pass sets another car sound value and makes its scenes anew.
        fresh_start();
    }
}

TEST(HornClip, LoopsWithoutAClick) {
    const Clip c = make_horn_clip(22050);
    ASSERT_GT(c.samples.size(), 1000u);
    float biggest = 0;
    // Finds the largest step between neighbouring samples, the measure for the seam from the last
    // sample back to the first. If that step is 0.20, the seam may be at most 0.21.
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        biggest = std::max(biggest, std::abs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), biggest * 1.05f);
}

}  // namespace
}  // namespace rm::test
