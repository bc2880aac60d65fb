// The interface's sounds: a tap for each press of a button (heard, and once per press), a chime
// when coins come in and a till's bell when they are spent, and a beep for each of a countdown's
// last seconds only.
#include <gtest/gtest.h>

#include "engine/audio/interface_sounds.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "support/sound_recorder.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// One frame is 0.02 s, so run_s(0.1f) is 5 frames and run_s(0.04f) is 2.
constexpr float kDt = 1.0f / 50;

// Runs every frame through the recorder, so a test can set the component's counters against the
// samples heard over the same span. make() comes first in each test: run_s(), sounds() and
// loudness() need the world and the scene it builds.
class InterfaceSoundsTest : public WorldFixture {
protected:
    SoundRecorder rec{log};

    // FIELDS is spliced into the InterfaceSounds entry as raw JSON members, and an argument
    // replaces the default countdown path instead of adding to it.
    void make(const std::string& fields = R"("countdown": "Canvas/Count")") {
        ASSERT_TRUE(rec.open());
        audio = &rec.audio;
        // Go stretches over the whole canvas, so a press at (200, 200) lands on it. The label
        // starts at 40, well above the numbers that beep.
        scene("screen", R"({ "objects": [
            { "name": "Canvas", "components": [{ "type": "UiScaler" }, { "type": "RectLayout", "anchor": "stretch", "size": [0, 0] }],
              "children": [
                { "name": "Go", "components": [{ "type": "RectLayout", "anchor": "stretch", "size": [0, 0] }, { "type": "Button" }] },
                { "name": "Count", "components": [{ "type": "Label", "text": "40" }] } ] },
            { "name": "Sounds", "components": [{ "type": "InterfaceSounds", )" + fields + R"( }] } ] })");
        make_world();
        load("screen");
        run_s(0.1f);
    }
    void run_s(float s) {
        // Rounded, because a quotient such as 0.06 / 0.02 can fall just under 3 in floats and a
        // plain cast would then drop a frame.
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) rec.frame(*world, kDt);
    }
    InterfaceSounds& sounds() { return *at("Sounds").get_component<InterfaceSounds>(); }
    // Moves the game on by S seconds and measures only the samples added meanwhile, so a press
    // made just before the call is heard within it.
    float loudness(float s) {
        const std::size_t from = rec.now();
        run_s(s);
        return rms(rec.heard.mono(from, rec.now()));
    }
};

TEST_F(InterfaceSoundsTest, EachPressOfAButtonTapsOnceAndIsHeard) {
    make();
    EXPECT_LT(loudness(0.2f), 1e-5f) << "nothing happens, nothing is heard";
    world->input().pointer_down(Vec2(200, 200));
    const float tap = loudness(0.06f);
    EXPECT_EQ(sounds().taps(), 1);
    EXPECT_GT(tap, 0.01f);
    run_s(0.3f);  // held: no more taps
    world->input().pointer_up(Vec2(200, 200));
    run_s(0.1f);
    EXPECT_EQ(sounds().taps(), 1);
    world->input().pointer_down(Vec2(200, 200));
    run_s(0.1f);
    world->input().pointer_up(Vec2(200, 200));
    run_s(0.1f);
    EXPECT_EQ(sounds().taps(), 2);
}

TEST_F(InterfaceSoundsTest, AButtonMadeAfterTheScreenOpenedTapsToo) {
    make();
    run_s(0.5f);  // the screen's buttons have been looked at again since
    SceneObject& later = world->create_object("Later");
    later.add_component<RectLayout>().anchor = "stretch";
    later.get_component<RectLayout>()->size = {0, 0};
    later.add_component<Button>();
    later.set_parent(&at("Canvas"));  // over Go
    run_s(0.3f);
    world->input().pointer_down(Vec2(200, 200));
    run_s(0.1f);
    // Go lies under the same point and would also give one tap; this makes sure that the press
    // reached the new button.
    ASSERT_TRUE(later.get_component<Button>()->pressed);
    EXPECT_EQ(sounds().taps(), 1);
}

TEST_F(InterfaceSoundsTest, CoinsComingInChimeAndCoinsSpentRingTheTill) {
    make();
    world->store().set_float("Coins", 100);
    run_s(0.1f);
    EXPECT_EQ(sounds().chimes(), 0) << "the first sight of the total is no news";
    world->store().set_float("Coins", 110);
    run_s(0.1f);
    EXPECT_EQ(sounds().chimes(), 1);
    // Measured from 0.1 s after the coins came in, so the chime has to be still sounding then.
    EXPECT_GT(loudness(0.2f), 0.01f);
    world->store().set_float("Coins", 10);
    run_s(0.1f);
    EXPECT_EQ(sounds().purchases(), 1);
    EXPECT_EQ(sounds().chimes(), 1);
    run_s(0.5f);
    EXPECT_EQ(sounds().purchases(), 1) << "one bell for one purchase";
}

TEST_F(InterfaceSoundsTest, OnlyTheCountdownsLastSecondsBeep) {
    make();
    Label& count = *at("Canvas/Count").get_component<Label>();
    for (const char* shown : {"39", "8", "6", "5", "5", "4", "3", "2", "1", "0"}) {
        count.set_text(shown);
        // Two frames for each text, 0.4 s for all ten: the beeps follow the number shown, not the
        // time that passes.
        run_s(0.04f);
    }
    EXPECT_EQ(sounds().beeps(), 5) << "5, 4, 3, 2 and 1 (a number shown twice beeps once)";
    EXPECT_EQ(sounds().taps(), 0);
}

TEST_F(InterfaceSoundsTest, AScreenThatPlaysItsOwnTapsHasNone) {
    make(R"("tap": "")");
    world->input().pointer_down(Vec2(200, 200));
    run_s(0.1f);
    EXPECT_EQ(sounds().taps(), 0);
    EXPECT_LT(loudness(0.1f), 1e-5f);
}

}  // namespace
}  // namespace rm::test
