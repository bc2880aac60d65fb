// Sound sources heard through OpenAL, played into memory: a source in the world is quieter far
// away, louder on its own side and higher while it comes closer; one that is not in the world is
// heard the same wherever it is. Clips that end say so, unknown clips are reported once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/sound_source.h"
#include "support/sound_recorder.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

constexpr float kDt = 1.0f / 50;

class PositionalAudioTest : public WorldFixture {
protected:
    SoundRecorder rec{log};

    // The listener at the origin looking along +Z, and one source on "Source".
    void make(const std::string& source_fields) {
        ASSERT_TRUE(rec.open()) << "OpenAL's loopback device did not open";
        audio = &rec.audio;
        scene("hear", R"({ "objects": [
            { "name": "Ear", "components": [{ "type": "Camera", "mode": "fixed" }] },
            { "name": "Source", "components": [{ "type": "SoundSource", "play_on_start": true, )" + source_fields +
                          R"( }] } ] })");
        make_world();
        load("hear");
    }
    SoundSource& source() { return *at("Source").get_component<SoundSource>(); }
    void run_s(float s) {
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) rec.frame(*world, kDt);
    }
    // Loudness of each channel over the next S seconds.
    std::pair<float, float> listen(float s) {
        const std::size_t from = rec.now();
        run_s(s);
        return {rms({rec.heard.left.begin() + static_cast<long>(from), rec.heard.left.end()}),
                rms({rec.heard.right.begin() + static_cast<long>(from), rec.heard.right.end()})};
    }
};

TEST_F(PositionalAudioTest, ASirenIsHigherComingThanGoingAndTheShiftIsTheMovingSourcesShift) {
    make(R"("clip": "alarm", "loop": true, "spatial": true, "reach_m": 10)");
    // Past the listener at 30 m/s, ten metres ahead of it, from 80 m on the left to 80 m on the right.
    const float speed = 30;
    const int steps = static_cast<int>(160 / speed / kDt);
    std::vector<std::size_t> at_step;
    for (int i = 0; i <= steps; ++i) {
        at("Source").set_position(Vec3(-80 + speed * kDt * static_cast<float>(i), 0, 10));
        rec.frame(*world, kDt);
        at_step.push_back(rec.now());
    }
    // The first and the last second (the siren goes up and down once a second: 800 Hz on average).
    const int second = static_cast<int>(1 / kDt);
    const auto coming = rec.heard.mono(at_step[2], at_step[2 + second]);
    const auto going = rec.heard.mono(at_step[steps - second], at_step[steps]);
    const float up = crossing_hz(coming, SoundRecorder::kRate);
    const float down = crossing_hz(going, SoundRecorder::kRate);
    std::printf("siren: %.0f Hz coming, %.0f Hz going\n", up, down);
    // A source moving at v towards the listener is heard at f·c/(c−v), going away at f·c/(c+v);
    // along this path v is 0.99 of the speed.
    const float v = speed * 0.99f, c = 343.3f;
    EXPECT_NEAR(up, 800 * c / (c - v), 30);
    EXPECT_NEAR(down, 800 * c / (c + v), 30);
    EXPECT_GT(up / down, 1.14f);
}

TEST_F(PositionalAudioTest, DistanceAndSideDecideHowLoudEachEarHearsAWorldSource) {
    make(R"("clip": "alarm", "loop": true, "spatial": true, "reach_m": 10)");
    run_s(0.2f);
    at("Source").set_position(Vec3(0, 0, 5));
    run_s(0.2f);
    const auto [near_l, near_r] = listen(1);
    at("Source").set_position(Vec3(0, 0, 60));
    run_s(0.2f);
    const auto [far_l, far_r] = listen(1);
    at("Source").set_position(Vec3(8, 0, 0));
    run_s(0.2f);
    const auto [right_l, right_r] = listen(1);
    at("Source").set_position(Vec3(-8, 0, 0));
    run_s(0.2f);
    const auto [left_l, left_r] = listen(1);
    std::printf("near %.3f/%.3f, far %.3f/%.3f, right %.3f/%.3f, left %.3f/%.3f\n", near_l, near_r, far_l, far_r,
                right_l, right_r, left_l, left_r);
    ASSERT_GT(near_l, 0.01f);
    // Within its reach a source is at full volume; at 60 m it is down to 10 / (10 + 50).
    EXPECT_NEAR((far_l + far_r) / (near_l + near_r), 10.0f / 60.0f, 0.05f);
    EXPECT_NEAR(near_l, near_r, near_l * 0.05f) << "straight ahead: the same in both ears";
    EXPECT_GT(right_r, right_l * 1.5f) << "on the right: louder in the right ear";
    EXPECT_GT(left_l, left_r * 1.5f) << "on the left: louder in the left ear";
}

TEST_F(PositionalAudioTest, ASourceNotInTheWorldIsHeardTheSameWhereverItsObjectIs) {
    make(R"("clip": "alarm", "loop": true)");
    run_s(0.2f);
    const auto [here_l, here_r] = listen(1);
    at("Source").set_position(Vec3(300, 0, 40));
    run_s(0.2f);
    const auto [there_l, there_r] = listen(1);
    EXPECT_GT(here_l, 0.05f);
    EXPECT_NEAR(here_l, here_r, here_l * 0.02f);
    EXPECT_NEAR(there_l, here_l, here_l * 0.05f);
    EXPECT_NEAR(there_r, here_r, here_r * 0.05f);

    rec.audio.set_paused(true);
    run_s(0.1f);  // OpenAL fades it out rather than clicking
    EXPECT_LT(listen(0.5f).first, 1e-4f) << "the app away: silence";
    rec.audio.set_paused(false);
    EXPECT_GT(listen(0.5f).first, 0.05f);
    source().stop();
    EXPECT_EQ(rec.audio.voice_count(), 0u);
    run_s(0.1f);
    EXPECT_LT(listen(0.5f).first, 1e-4f) << "stopped: silence";
}

TEST_F(PositionalAudioTest, AClipThatEndsTellsItsSourceAndAnUnknownClipIsReportedOnce) {
    make(R"("clip": "coin")");
    EXPECT_TRUE(source().playing());
    run_s(0.2f);
    EXPECT_TRUE(source().playing());
    run_s(0.6f);  // the chime is 0.55 s long
    EXPECT_FALSE(source().playing());
    EXPECT_EQ(rec.audio.voice_count(), 0u);

    source().clip = "doorbell";
    source().play();
    run_s(0.1f);
    EXPECT_FALSE(source().playing());
    source().play();
    run_s(0.1f);
    EXPECT_FALSE(source().playing());
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& l) { return l.find("no clip named 'doorbell'") != std::string::npos; }),
              1);
}

TEST_F(PositionalAudioTest, HidingTheObjectSilencesItsSound) {
    make(R"("clip": "alarm", "loop": true, "spatial": true)");
    EXPECT_GT(listen(0.5f).first, 0.01f);
    at("Source").set_shown(false);
    run_s(0.1f);
    EXPECT_LT(listen(0.5f).first, 1e-4f);
    EXPECT_EQ(rec.audio.voice_count(), 0u);
}

}  // namespace
}  // namespace rm::test
