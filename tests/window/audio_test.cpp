// The game's own sounds and the mixer that plays them, without a sound device: clips are made
// well, loops join without a click, voices follow their sources' volume and pitch, stop without
// a click and report the end of a clip that does not loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/clips.h"
#include "engine/audio/mixer.h"

namespace rm::test {
namespace {

constexpr int kRate = 22050;

float peak(const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m = std::max(m, std::abs(x));
    return m;
}

TEST(Clips, EveryClipIsMadeInRangeAndLoopsJoinWithoutAClick) {
    auto bank = ClipBank::generate(kRate);
    for (const std::string& name : ClipBank::names()) {
        const Clip* c = bank->find(name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_GT(c->samples.size(), 100u) << name;
        float m = 0;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s)) << name;
            m = std::max(m, std::abs(s));
        }
        EXPECT_LE(m, 1.0f) << name;
        EXPECT_GT(m, 0.3f) << name << " is nearly silent";
    }
    EXPECT_NEAR(bank->find("music")->seconds(), 16.0, 0.01);
    EXPECT_LT(bank->find("click")->seconds(), 0.1);
    // Where a loop comes round, the step from the last sample to the first is no bigger than the
    // steps inside the clip.
    for (const char* name : {"music", "engine", "skid", "alarm"}) {
        const auto& s = bank->find(name)->samples;
        float biggest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) biggest = std::max(biggest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), biggest * 1.05f) << name;
    }
    EXPECT_EQ(bank->find("doorbell"), nullptr);
}

class MixerTest : public ::testing::Test {
protected:
    std::unique_ptr<ClipBank> bank = ClipBank::generate(kRate);
    Mixer mixer{kRate};
    std::vector<float> left(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        mixer.mix(out.data(), frames);
        std::vector<float> l(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) l[i] = out[i * 2];
        return l;
    }
    int frames_of(const char* clip) const { return static_cast<int>(bank->find(clip)->samples.size()); }
};

TEST_F(MixerTest, AClipThatDoesNotLoopEndsAndSaysSoAndALoopGoesOn) {
    mixer.set_bank(bank.get());
    const int once = mixer.start("coin", {1, 1, false});
    const int loop = mixer.start("alarm", {1, 1, true});
    const int n = frames_of("coin");
    left(n / 2);
    EXPECT_FALSE(mixer.finished(once));
    left(n);
    EXPECT_TRUE(mixer.finished(once));
    EXPECT_FALSE(mixer.finished(loop));
    mixer.release(once);
    EXPECT_EQ(mixer.voice_count(), 1u);
    // Ten times round the alarm, and still sounding at the end.
    left(frames_of("alarm") * 10);
    EXPECT_GT(peak(left(2000)), 0.2f);
}

TEST_F(MixerTest, PitchAndVolumeFollowTheSource) {
    mixer.set_bank(bank.get());
    // Twice the pitch: the clip is through in half the time.
    const int fast = mixer.start("explosion", {1, 2, false});
    const int n = frames_of("explosion");
    left(n / 2 + 64);
    EXPECT_TRUE(mixer.finished(fast));
    mixer.release(fast);

    const int v = mixer.start("alarm", {1, 1, true});
    const float loud = peak(left(4000));
    mixer.update(v, {0.25f, 1, true});
    left(1000);  // the change ramps in over one buffer
    const float quiet = peak(left(4000));
    EXPECT_NEAR(quiet / loud, 0.25f, 0.05f);
    mixer.update(v, {0, 1, true});
    left(1000);
    EXPECT_EQ(peak(left(1000)), 0.0f);
}

TEST_F(MixerTest, AStopFadesOutWithinAFewMillisecondsWithoutAClick) {
    mixer.set_bank(bank.get());
    const int v = mixer.start("alarm", {1, 1, true});
    left(3000);
    mixer.stop(v);
    const auto tail = left(512);
    // No jump bigger than the sound's own steps, and silence after about 6 ms.
    for (std::size_t i = 1; i < tail.size(); ++i) ASSERT_LT(std::abs(tail[i] - tail[i - 1]), 0.35f);
    EXPECT_EQ(peak(std::vector<float>(tail.begin() + kRate / 150, tail.end())), 0.0f);
    EXPECT_EQ(mixer.voice_count(), 0u);
    EXPECT_EQ(peak(left(512)), 0.0f);
}

TEST_F(MixerTest, VoicesWaitForTheClipsAndUnknownClipsAreReportedOnce) {
    const int early = mixer.start("music", {1, 1, true});
    EXPECT_EQ(peak(left(512)), 0.0f) << "no clips made yet";
    EXPECT_FALSE(mixer.finished(early));
    mixer.set_bank(bank.get());
    EXPECT_GT(peak(left(22050)), 0.1f);

    const int a = mixer.start("doorbell", {1, 1, false});
    const int b = mixer.start("doorbell", {1, 1, false});
    left(64);
    EXPECT_TRUE(mixer.finished(a));
    EXPECT_TRUE(mixer.finished(b));
    EXPECT_EQ(mixer.take_unknown_clips(), std::vector<std::string>{"doorbell"});
    EXPECT_TRUE(mixer.take_unknown_clips().empty());
}

TEST_F(MixerTest, ManyLoudVoicesAreSqueezedNotClipped) {
    mixer.set_bank(bank.get());
    for (int i = 0; i < 12; ++i) mixer.start("explosion", {1, 1, false});
    const auto out = left(8000);
    EXPECT_LE(peak(out), 1.0f);
    EXPECT_GT(peak(out), 0.7f);
}

}  // namespace
}  // namespace rm::test
