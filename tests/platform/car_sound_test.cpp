// The player's car as heard, played into memory through OpenAL during scripted drives and
// measured: the engine's pitch climbs through each gear and falls at every change up, tyres are
// heard in a handbrake turn and not on a straight run, hits are as loud as they are hard, and with
// car sound off the car is silent. Cars of different builds sound different.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "engine/audio/synth.h"
#include "platform/vehicle/car_sounds.h"
#include "support/sound_recorder.h"
#include "vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::CarSounds;
using platform::VehicleController;
using rm::Surface;

// Energy between LO_HZ and HI_HZ, from a plain DFT over the stretch.
float band_energy(const std::vector<float>& v, int rate, float lo_hz, float hi_hz) {
    const double n = static_cast<double>(v.size());
    double sum = 0;
    for (int k = static_cast<int>(lo_hz * n / rate); k <= static_cast<int>(hi_hz * n / rate); ++k) {
        std::complex<double> acc = 0;
        const std::complex<double> step = std::polar(1.0, -6.283185307179586 * k / n);
        std::complex<double> w = 1;
        for (float x : v) {
            acc += static_cast<double>(x) * w;
            w *= step;
        }
        sum += std::norm(acc);
    }
    return static_cast<float>(sum / (n * n));
}

class CarSoundTest : public DrivingFixture {
protected:
    SoundRecorder rec{log};

    // The test road with a camera behind the car, heard from there.
    void make(int car_sound_on, const std::string& extra = "") {
        ASSERT_TRUE(rec.open()) << "OpenAL's loopback device did not open";
        audio = &rec.audio;
        car_sound(car_sound_on);
        make_scenes(R"({ "name": "Cam", "components": [{ "type": "Camera", "mode": "follow", "target_tag": "Player" }] })" +
                    (extra.empty() ? "" : ", " + extra));
        load_index(2);
    }
    void run_s(float s) {
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) rec.frame(*world, kDt);
    }
    // The stretch of what was heard from FROM for S seconds, mixed to one channel.
    std::vector<float> heard(std::size_t from, float s) const {
        return rec.heard.mono(from, from + static_cast<std::size_t>(s * SoundRecorder::kRate));
    }
};

TEST_F(CarSoundTest, TheEnginesPitchRisesThroughEachGearAndDropsAtEveryChangeUp) {
    make(1);
    // Streamed sound is made this far ahead of what is heard.
    const std::size_t lead = 4096;
    struct Frame {
        int gear;
        std::size_t heard_at;
    };
    std::vector<Frame> drive;
    hold("w");
    for (int i = 0; i < static_cast<int>(24 / kDt); ++i) {
        rec.frame(*world, kDt);
        drive.push_back({controller().gear(), rec.now() + lead});
    }
    const int rate = SoundRecorder::kRate;
    auto pitch_at = [&](std::size_t at) {
        return pitch_hz(rec.heard.mono(at, at + 3072), rate, 25, 450);
    };
    // Each stretch in one gear: the pitch near its start and near its end.
    int changes = 0;
    std::size_t begin = 0;
    for (std::size_t i = 1; i <= drive.size(); ++i) {
        if (i < drive.size() && drive[i].gear == drive[begin].gear) continue;
        const int gear = drive[begin].gear;
        // (The first second is the engine being started.)
        const std::size_t first = std::max(drive[begin].heard_at + rate / 3, static_cast<std::size_t>(rate));
        const std::size_t last = std::min(drive[i - 1].heard_at, rec.now()) - 3072 - rate / 50;
        if (gear >= 1 && last > first + rate / 4) {
            const float low = pitch_at(first), high = pitch_at(last);
            std::printf("gear %d: %.1f Hz -> %.1f Hz over %.1f s\n", gear, low, high,
                        static_cast<double>(last - first) / rate);
            // The top gear runs out of pull near the top speed; it still climbs.
            EXPECT_GT(high, low * (i < drive.size() ? 1.1f : 1.03f)) << "gear " << gear;
            if (i < drive.size() && drive[i].gear == gear + 1) {
                ++changes;
                const float after = pitch_at(drive[i].heard_at + rate / 3);
                std::printf("  change up to %d: %.1f Hz -> %.1f Hz\n", gear + 1, high, after);
                EXPECT_LT(after, high * 0.92f) << "change from gear " << gear;
            }
        }
        begin = i;
    }
    EXPECT_GE(changes, 3) << "the drive should reach fourth gear";
}

TEST_F(CarSoundTest, TyresAreHeardInAHandbrakeTurnAndNotOnAStraightRun) {
    make(1);
    auto squeal_band = [&](std::size_t from) { return band_energy(heard(from, 0.25f), SoundRecorder::kRate, 800, 1500); };
    VehicleController& c = controller();
    auto any_skid = [&] {
        for (std::size_t i = 0; i < c.skid_sound_count(); ++i)
            if (c.skid_sound(i)->playing()) return true;
        return false;
    };
    launch(Vec3(0, 0, -500), 16.7f);
    hold("w");
    bool skid_on_straight = false;
    for (int i = 0; i < static_cast<int>(1.0f / kDt); ++i) {
        rec.frame(*world, kDt);
        skid_on_straight = skid_on_straight || any_skid();
    }
    const float straight = squeal_band(rec.now() - SoundRecorder::kRate / 2);
    EXPECT_FALSE(skid_on_straight);

    hold("d");
    hold("space");
    run_s(0.6f);
    EXPECT_TRUE(any_skid());
    const float turn = squeal_band(rec.now() - SoundRecorder::kRate / 4);
    std::printf("800-1500 Hz: %.2e on the straight, %.2e in the handbrake turn\n", straight, turn);
    EXPECT_GT(turn, straight * 4);
}

TEST_F(CarSoundTest, WithCarSoundOffTheCarIsSilentWhateverItDoes) {
    make(0);
    hold("w");
    run_s(2);
    hold("d");
    hold("space");
    run_s(1);
    EXPECT_LT(rms(rec.heard.mono(0, rec.now())), 1e-5f);
    CarSounds* sounds = car().get_component<CarSounds>();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->road_sound(), nullptr);
    EXPECT_EQ(sounds->hit_sound(), nullptr);
}

TEST_F(CarSoundTest, DrivingPastASirenHearsItHigherComingThanGoing) {
    // Car sound off: only the siren by the road is heard, from the camera chasing the car.
    make(0, R"({ "name": "Siren", "position": [6, 1, 150],
                 "components": [{ "type": "SoundSource", "clip": "alarm", "loop": true, "spatial": true, "play_on_start": true }] })");
    launch(Vec3(0, 0, 0), 25);
    hold("w");
    std::size_t coming_from = 0, coming_to = 0, going_from = 0, going_to = 0;
    float speed_coming = 0;
    for (int i = 0; i < static_cast<int>(10 / kDt) && going_to == 0; ++i) {
        rec.frame(*world, kDt);
        const float z = at("Cam").position().z;
        if (z > 70 && !coming_from) coming_from = rec.now();
        if (z > 110 && !coming_to) {
            coming_to = rec.now();
            speed_coming = controller().speed_kmh() / 3.6f;
        }
        if (z > 190 && !going_from) going_from = rec.now();
        if (z > 230 && !going_to) going_to = rec.now();
    }
    ASSERT_GT(going_to, going_from);
    const float up = crossing_hz(rec.heard.mono(coming_from, coming_to), SoundRecorder::kRate);
    const float down = crossing_hz(rec.heard.mono(going_from, going_to), SoundRecorder::kRate);
    std::printf("siren passed at %.0f km/h: %.0f Hz coming, %.0f Hz going\n", speed_coming * 3.6f, up, down);
    // A listener moving at v hears f·(c+v)/c coming and f·(c−v)/c going.
    EXPECT_GT(up, 800 * (1 + speed_coming * 0.8f / 343.3f));
    EXPECT_LT(down, 800 * (1 - speed_coming * 0.8f / 343.3f));
}

TEST_F(CarSoundTest, TheEngineIdlesAtItsFiringRateAndAHardHitIsLouderThanAKnock) {
    make(1, R"({ "name": "WallA", "position": [0, 1, 60], "components": [{ "type": "BoxCollider", "size": [8, 2, 1] }] },
               { "name": "WallB", "position": [60, 1, 60], "components": [{ "type": "BoxCollider", "size": [8, 2, 1] }] })");
    run_s(1.5f);
    // Standing with the engine idling: heard at its firing rate.
    CarSounds& sounds = *car().get_component<CarSounds>();
    const float idle = pitch_hz(heard(rec.now() - SoundRecorder::kRate / 2, 0.2f), SoundRecorder::kRate, 25, 450);
    const float expect = sounds.engine_voice()->firing_hz(sounds.engine_voice()->character().idle_rpm);
    std::printf("idle: %.1f Hz heard, %.1f Hz firing\n", idle, expect);
    EXPECT_NEAR(idle, expect, expect * 0.06f);

    // Into a wall at walking pace, then into another one at 70 km/h.
    // The hit's loudness: what the loudest twentieth of a second after it adds to the sound before.
    auto hit = [&](float x, float z, float speed) {
        launch(Vec3(x, 0, z), speed);
        const int before = sounds.hits();
        std::size_t hit_at = 0;
        for (int i = 0; i < 200 && sounds.hits() == before; ++i) {
            hit_at = rec.now();
            rec.frame(*world, kDt);
        }
        EXPECT_GT(sounds.hits(), before) << "no hit at " << speed << " m/s";
        const float engine = rms(heard(hit_at - SoundRecorder::kRate / 5, 0.2f));
        run_s(0.4f);
        float loudest = 0;
        for (std::size_t at = hit_at; at < hit_at + SoundRecorder::kRate / 3; at += SoundRecorder::kRate / 40)
            loudest = std::max(loudest, rms(heard(at, 0.05f)));
        std::printf("before %.3f, loudest after %.3f\n", engine, loudest);
        return std::pair{sounds.last_hit(), std::sqrt(std::max(0.0f, loudest * loudest - engine * engine))};
    };
    // Far enough away for the camera to have caught up with the car when it hits.
    // (Close to the wall for the soft one: rolling at walking pace with the throttle off, the car
    // soon stops.)
    const auto [soft, soft_rms] = hit(0, 54, 3.5f);
    run_s(1);
    const auto [hard, hard_rms] = hit(60, 20, 19.5f);
    std::printf("hits: %.2f strong -> rms %.3f, %.2f strong -> rms %.3f\n", soft, soft_rms, hard, hard_rms);
    EXPECT_GT(hard, soft * 2);
    EXPECT_GT(hard_rms, soft_rms * 1.5f);
}

TEST_F(CarSoundTest, SlidingAlongAWallScrapesForAsLongAsTheCarTouchesIt) {
    make(1, R"({ "name": "Wall", "position": [2.2, 1, 100], "components": [{ "type": "BoxCollider", "size": [1, 2, 200] }] })");
    CarSounds& sounds = *car().get_component<CarSounds>();
    launch(Vec3(0, 0, 0), 15);
    hold("w");
    hold("d");
    bool scraped = false;
    std::size_t scrape_from = 0;
    for (int i = 0; i < 75 && !scraped; ++i) {
        rec.frame(*world, kDt);
        scraped = sounds.scrape_sound()->playing();
        scrape_from = rec.now();
    }
    ASSERT_TRUE(scraped) << "pressed against the wall at speed";
    run_s(0.5f);
    const float grinding = band_energy(heard(scrape_from, 0.4f), SoundRecorder::kRate, 1500, 4500);
    EXPECT_TRUE(sounds.scrape_sound()->playing());
    // Steered away from the wall, the grinding stops.
    release("d");
    hold("a");
    run_s(1.0f);
    release("a");
    run_s(0.5f);
    EXPECT_FALSE(sounds.scrape_sound()->playing());
    const float free = band_energy(heard(rec.now() - SoundRecorder::kRate * 4 / 10, 0.4f), SoundRecorder::kRate, 1500, 4500);
    std::printf("1.5-4.5 kHz: %.2e along the wall, %.2e clear of it\n", grinding, free);
    EXPECT_GT(grinding, free * 3);
}

TEST_F(CarSoundTest, TheTyresRollOnTheSurfaceUnderThemAndCrunchOffTheRoad) {
    const std::string road =
        R"({ "name": "Roads", "children": [{ "name": "Road", "position": [0, 0, 100],
              "children": [{ "name": "Asphalt", "scale": [10, 0.04, 300] }] }] })";
    struct Case {
        float grip;
        float x;  // across the road, which runs along +Z at x = 0
        Surface expected;
    };
    const Case cases[] = {{1.0f, 0, Surface::asphalt}, {1.0f, 30, Surface::gravel}, {0.7f, 0, Surface::wet},
                          {0.7f, 30, Surface::gravel}, {0.45f, 0, Surface::snow}, {0.45f, 30, Surface::snow}};
    float band[2] = {0, 0};  // asphalt, gravel: 1.5 to 4 kHz while rolling at 60 km/h
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "grip " << k.grip << " at x " << k.x);
        fresh_start();
        make(1, road + R"(, { "name": "Env", "components": [{ "type": "SurfaceGrip", "grip": )" + std::to_string(k.grip) +
                    " }] }");
        launch(Vec3(k.x, 0, 0), 16.7f);
        run_s(1.0f);
        CarSounds& sounds = *car().get_component<CarSounds>();
        EXPECT_EQ(sounds.on_road(), k.x == 0);
        EXPECT_EQ(sounds.surface(), k.expected);
        if (k.grip == 1.0f) band[k.x == 0 ? 0 : 1] = band_energy(heard(rec.now() - SoundRecorder::kRate / 2, 0.4f), SoundRecorder::kRate, 1500, 4000);
    }
    std::printf("1.5-4 kHz rolling: %.2e on asphalt, %.2e off the road\n", band[0], band[1]);
    EXPECT_GT(band[1], band[0] * 2);
}

TEST(CarCharacter, EachCarOfTheGameHasTheEngineItsBuildSuggests) {
    platform::CarSetup hatch;  // car_sprinter
    hatch.mass = 1100;
    hatch.engineForce_N = 5500;
    hatch.maxSpeed_kmh = 165;
    platform::CarSetup muscle;  // car_atlas
    muscle.mass = 2300;
    muscle.engineForce_N = 11000;
    muscle.maxSpeed_kmh = 160;
    const EngineCharacter small = platform::engine_character_of(hatch), big = platform::engine_character_of(muscle);
    EXPECT_EQ(small.cylinders, 4);
    EXPECT_EQ(big.cylinders, 8);
    EXPECT_GT(big.weight, small.weight + 0.3f);
    EXPECT_GT(small.redline_rpm, big.redline_rpm);

    // Idling, the V8 fires faster but sounds darker; the four buzzes brighter.
    constexpr int rate = 44100;
    // After the start (the first second), half a second of idling.
    auto idle = [&](const EngineCharacter& ch) {
        EngineVoice v(ch);
        v.set(0.12f, 0);
        std::vector<float> out(rate * 3 / 2);
        v.render(out.data(), static_cast<int>(out.size()), rate);
        return std::vector<float>(out.begin() + rate, out.end());
    };
    const auto a = idle(small), b = idle(big);
    const float pa = pitch_hz(a, rate, 15, 450), pb = pitch_hz(b, rate, 15, 450);
    std::printf("idle: four %.1f Hz, V8 %.1f Hz\n", pa, pb);
    // An uneven V8 repeats once a turn of its crank (four firings); the four once a firing pair.
    EXPECT_GT(rms(a), 0.05f);
    EXPECT_GT(rms(b), 0.05f);
    EXPECT_GT(pb, pa * 1.3f);
    // Brightness: the sound above the firing rate's eighth harmonic against the sound below it.
    const float bright_a = band_energy(a, rate, 8 * pa, 4000) / band_energy(a, rate, 15, 8 * pa);
    const float bright_b = band_energy(b, rate, 8 * pb, 4000) / band_energy(b, rate, 15, 8 * pb);
    std::printf("brightness: four %.3f, V8 %.3f\n", bright_a, bright_b);
    EXPECT_GT(bright_a, bright_b * 1.5f);
}

TEST(EngineVoice, OnTheThrottleItBarksAndOffItMurmursAtTheSameRevs) {
    constexpr int rate = 44100;
    platform::CarSetup setup;
    const EngineCharacter ch = platform::engine_character_of(setup);
    auto at = [&](float revs, float load) {
        EngineVoice v(ch);
        v.set(revs, load);
        std::vector<float> out(rate * 3 / 2);
        v.render(out.data(), static_cast<int>(out.size()), rate);
        return std::vector<float>(out.begin() + rate, out.end());
    };
    const auto on = at(0.5f, 1), off = at(0.5f, 0), stopped = at(0, 0);
    const float p_on = pitch_hz(on, rate, 25, 450), p_off = pitch_hz(off, rate, 25, 450);
    // Brightness: the sound above 1 kHz against the sound below it (the same revs, the same split).
    const float bright_on = band_energy(on, rate, 1000, 6000) / band_energy(on, rate, 15, 1000);
    const float bright_off = band_energy(off, rate, 1000, 6000) / band_energy(off, rate, 15, 1000);
    std::printf("half revs: %.1f Hz rms %.3f brightness %.3f on the throttle, %.1f Hz rms %.3f brightness %.3f off\n",
                p_on, rms(on), bright_on, p_off, rms(off), bright_off);
    EngineVoice probe(ch);
    const float firing = probe.firing_hz(probe.rpm_of(0.5f));
    EXPECT_NEAR(p_on, firing, firing * 0.04f);
    EXPECT_NEAR(p_off, firing, firing * 0.04f);
    EXPECT_GT(rms(on), rms(off) * 1.3f);
    EXPECT_GT(bright_on, bright_off * 2);
    EXPECT_LT(rms(stopped), 1e-3f) << "an engine that is off is silent";
}

TEST(EngineVoice, StartedFromOffTheStarterTurnsItOverBeforeItIdles) {
    constexpr int rate = 44100;
    EngineVoice v(platform::engine_character_of(platform::CarSetup{}));
    v.set(0, 0);
    std::vector<float> off(rate / 4);
    v.render(off.data(), static_cast<int>(off.size()), rate);
    v.set(0.12f, 0);  // started
    std::vector<float> out(rate * 2);
    v.render(out.data(), static_cast<int>(out.size()), rate);
    const std::vector<float> cranking(out.begin() + rate / 10, out.begin() + rate * 4 / 10);
    const std::vector<float> idling(out.begin() + rate * 3 / 2, out.end());
    const float whine_crank = band_energy(cranking, rate, 440, 540) / band_energy(cranking, rate, 15, 5000);
    const float whine_idle = band_energy(idling, rate, 440, 540) / band_energy(idling, rate, 15, 5000);
    std::printf("starter whine share: %.3f cranking, %.4f idling; rms off %.4f\n", whine_crank, whine_idle, rms(off));
    EXPECT_LT(rms(off), 1e-3f);
    EXPECT_GT(whine_crank, whine_idle * 5);
    const float idle_hz = pitch_hz(idling, rate, 25, 450);
    EXPECT_NEAR(idle_hz, v.firing_hz(v.character().idle_rpm), idle_hz * 0.04f);
}

}  // namespace
}  // namespace rm::test
