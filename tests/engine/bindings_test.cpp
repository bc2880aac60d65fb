// The player's control table: the keys each action answers to, what binding a taken key does, the
// built-in second keys, and a table filled at once from stored wishes that may be bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/bindings.h"
#include "engine/input/input.h"

namespace rm::test {
namespace {

class BindingsTest : public ::testing::Test {
protected:
    Input in;
    Bindings& b = in.bindings();
    // Presses KEY for one frame and says whether ACTION went down and was held with it.
    bool drives(std::string_view action, std::string_view key) {
        in.begin_frame();
        in.key_down(key);
        const bool result = in.action_went_down(action) && in.action_held(action);
        in.begin_frame();
        in.key_up(key);
        return result;
    }
};

TEST_F(BindingsTest, DefaultsAnswerToTodaysKeysAndPadButtons) {
    const struct {
        const char* action;
        const char* key;
    } cases[] = {{"throttle", "w"}, {"throttle", "up"}, {"throttle", "pad_dpad_up"}, {"brake", "s"},
                 {"brake", "down"}, {"left", "a"}, {"left", "left"}, {"right", "d"}, {"right", "right"},
                 {"handbrake", "space"}, {"handbrake", "pad_rightshoulder"}, {"engine", "e"}, {"engine", "pad_y"},
                 {"horn", "h"}, {"camera", "c"}, {"camera", "pad_x"}, {"rescue", "r"}, {"rescue", "pad_b"},
                 {"pause", "escape"}, {"pause", "pad_start"}, {"gear_up", "x"}, {"gear_down", "z"}};
    for (const auto& c : cases) EXPECT_TRUE(drives(c.action, c.key)) << c.action << " by " << c.key;
    EXPECT_FALSE(drives("throttle", "s"));
    EXPECT_FALSE(drives("gear_up", "pad_a")) << "the gears have no pad button by default";
    EXPECT_FALSE(drives("doorbell", "w")) << "an unknown action answers to nothing";
    // Held is not pressed: the frame after the press the key is only held.
    in.key_down("w");
    in.begin_frame();
    EXPECT_TRUE(in.action_held("throttle"));
    EXPECT_FALSE(in.action_went_down("throttle"));
}

TEST_F(BindingsTest, BindingATakenKeySwapsAndTheOldKeyLetsGo) {
    std::string swapped;
    ASSERT_TRUE(b.bind("horn", BindDevice::keyboard, "w", &swapped));
    EXPECT_EQ(swapped, "throttle");
    EXPECT_EQ(b.key("horn", BindDevice::keyboard), "w");
    EXPECT_EQ(b.key("throttle", BindDevice::keyboard), "h");
    EXPECT_TRUE(drives("horn", "w"));
    EXPECT_FALSE(drives("throttle", "w"));
    EXPECT_TRUE(drives("throttle", "h"));
    EXPECT_FALSE(drives("horn", "h"));
    // A free key moves the action alone; the devices do not touch each other.
    ASSERT_TRUE(b.bind("camera", BindDevice::keyboard, "v", &swapped));
    EXPECT_EQ(swapped, "");
    EXPECT_FALSE(drives("camera", "c"));
    EXPECT_TRUE(drives("camera", "pad_x"));
    ASSERT_TRUE(b.bind("gear_up", BindDevice::gamepad, "pad_y", &swapped));
    EXPECT_EQ(swapped, "engine");
    EXPECT_EQ(b.key("engine", BindDevice::gamepad), "none") << "the gear had no button to give";
    EXPECT_FALSE(drives("engine", "pad_y"));
    EXPECT_TRUE(drives("engine", "e"));
    // Every key is held by one action at most.
    for (BindDevice d : {BindDevice::keyboard, BindDevice::gamepad})
        for (std::string_view a : Bindings::actions())
            for (std::string_view other : Bindings::actions())
                if (a != other && b.key(a, d) != Bindings::kNone) {
                    EXPECT_NE(b.key(a, d), b.key(other, d)) << a << other;
                }
    b.reset();
    EXPECT_TRUE(drives("throttle", "w"));
    EXPECT_TRUE(drives("engine", "pad_y"));
}

TEST_F(BindingsTest, KeysADeviceCannotPressAreRefused) {
    const struct {
        const char* action;
        BindDevice device;
        const char* key;
    } refused[] = {{"horn", BindDevice::keyboard, "escape"},  {"horn", BindDevice::keyboard, "f11"},
                   {"horn", BindDevice::keyboard, "pad_a"},   {"horn", BindDevice::gamepad, "h"},
                   {"horn", BindDevice::keyboard, "banana"},  {"horn", BindDevice::keyboard, ""},
                   {"horn", BindDevice::keyboard, "W"},       {"doorbell", BindDevice::keyboard, "q"}};
    for (const auto& r : refused) {
        EXPECT_FALSE(b.bind(r.action, r.device, r.key)) << r.action << " " << r.key;
        EXPECT_EQ(b.key("horn", BindDevice::keyboard), "h");
        EXPECT_EQ(b.key("horn", BindDevice::gamepad), "pad_leftshoulder");
    }
    for (const char* key : {"q", "7", "left_shift", "keypad_5", "return", "f12", ";", "up"})
        EXPECT_TRUE(Bindings::bindable(BindDevice::keyboard, key)) << key;
    for (const char* key : {"pad_a", "pad_lefttrigger", "pad_dpad_left", "pad_leftstick", "pad_back"})
        EXPECT_TRUE(Bindings::bindable(BindDevice::gamepad, key)) << key;
    // Pause's own default is always good, though nobody may take Escape.
    EXPECT_TRUE(b.bind("pause", BindDevice::keyboard, "escape"));
}

TEST_F(BindingsTest, ArrowsDriveUntilTheyAreBoundElsewhereAndEscapeAlwaysPauses) {
    ASSERT_TRUE(b.bind("throttle", BindDevice::keyboard, "i"));
    EXPECT_TRUE(drives("throttle", "up")) << "the arrow stays as the second key";
    ASSERT_TRUE(b.bind("horn", BindDevice::keyboard, "up"));
    EXPECT_FALSE(drives("throttle", "up"));
    EXPECT_TRUE(drives("horn", "up"));
    EXPECT_TRUE(drives("throttle", "i"));
    EXPECT_TRUE(drives("brake", "down")) << "the other arrows keep driving";
    ASSERT_TRUE(b.bind("pause", BindDevice::keyboard, "p"));
    EXPECT_TRUE(drives("pause", "p"));
    EXPECT_TRUE(drives("pause", "escape")) << "a phone's back button";
    // Per device: the second key belongs to the keyboard.
    in.begin_frame();
    in.key_down("left");
    EXPECT_TRUE(b.held(in, "left", BindDevice::keyboard));
    EXPECT_FALSE(b.held(in, "left", BindDevice::gamepad));
}

TEST_F(BindingsTest, AssignKeepsGoodWishesAndPutsTheRestOnTheirDefaults) {
    std::array<std::string, Bindings::kActionCount> wanted;
    auto at = [](std::string_view action) {
        const auto& a = Bindings::actions();
        return static_cast<std::size_t>(std::find(a.begin(), a.end(), action) - a.begin());
    };
    wanted[at("throttle")] = "i";       // good
    wanted[at("horn")] = "banana";      // no such key
    wanted[at("camera")] = "pad_x";     // a pad button on the keyboard
    wanted[at("rescue")] = "i";         // throttle got it first
    wanted[at("engine")] = "w";         // throttle's default, free now
    wanted[at("gear_up")] = "none";     // unbound on purpose
    wanted[at("gear_down")] = "e";      // engine's default, free since engine moved
    const auto refused = b.assign(BindDevice::keyboard, wanted);
    const struct {
        const char* action;
        const char* key;
        bool refused;
    } expect[] = {{"throttle", "i", false}, {"horn", "h", true},      {"camera", "c", true},
                  {"rescue", "r", true},    {"engine", "w", false},   {"gear_up", "none", false},
                  {"gear_down", "e", false}, {"brake", "s", false},   {"pause", "escape", false}};
    for (const auto& e : expect) {
        EXPECT_EQ(b.key(e.action, BindDevice::keyboard), e.key) << e.action;
        EXPECT_EQ(refused[at(e.action)], e.refused) << e.action;
    }
    // A wish for the default of an action that stays on it is refused: nobody is left without a key.
    wanted.fill("");
    wanted[at("brake")] = "w";
    const auto taken = b.assign(BindDevice::keyboard, wanted);
    EXPECT_TRUE(taken[at("brake")]);
    EXPECT_EQ(b.key("brake", BindDevice::keyboard), "s");
    EXPECT_EQ(b.key("throttle", BindDevice::keyboard), "w");
    EXPECT_EQ(b.key("throttle", BindDevice::gamepad), "pad_dpad_up") << "the pad is untouched";
    // Nor when the other action's own wish cannot be pressed and it falls back to that default.
    wanted[at("throttle")] = "banana";
    const auto both = b.assign(BindDevice::keyboard, wanted);
    EXPECT_TRUE(both[at("brake")] && both[at("throttle")]);
    EXPECT_EQ(b.key("throttle", BindDevice::keyboard), "w");
    EXPECT_EQ(b.key("brake", BindDevice::keyboard), "s");
    // Two actions that swapped keys, both stored, keep the swap.
    wanted[at("throttle")] = "s";
    const auto swapped = b.assign(BindDevice::keyboard, wanted);
    EXPECT_FALSE(swapped[at("brake")] || swapped[at("throttle")]);
    EXPECT_EQ(b.key("throttle", BindDevice::keyboard), "s");
    EXPECT_EQ(b.key("brake", BindDevice::keyboard), "w");
}

TEST(BindingNames, HowKeysAreWrittenOnButtons) {
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {{"w", "W"}, {"space", "Space"}, {"left_shift", "Left Shift"}, {"keypad_5", "Keypad 5"},
                 {"pad_a", "A"}, {"pad_dpad_up", "D-Pad Up"}, {"pad_leftshoulder", "LB"},
                 {"pad_righttrigger", "RT"}, {"none", "-"}};
    for (const auto& c : cases) EXPECT_EQ(Bindings::display_name(c.key), c.shown) << c.key;
}

TEST(InputKeys, KeysThatWentDownThisFrame) {
    Input in;
    in.key_down("q");
    in.key_down("pad_a");
    auto down = in.keys_went_down();
    std::sort(down.begin(), down.end());
    EXPECT_EQ(down, (std::vector<std::string_view>{"pad_a", "q"}));
    in.begin_frame();
    EXPECT_TRUE(in.keys_went_down().empty()) << "held keys did not go down again";
}

}  // namespace
}  // namespace rm::test
