#pragma once
// The sounds of a car, made sample by sample while it drives.
//
// EngineVoice: the firing pulses of a four-stroke engine (revs / 60 × cylinders / 2 a second), each
// a short pressure kick whose brightness and weight come from the engine's character, with exhaust
// noise that rides on the pulses, through a low-pass that opens with the load: on the throttle it
// barks, off it the same revs only murmur. A V8's uneven firing adds a burble at half the firing
// rate; a small four is thin and buzzy. Started from off, the starter turns it over for a moment
// before it catches, flares and settles to its idle.
//
// SquealVoice: a squeal that grows with the slip (a tone that wavers around 1 kHz over band-passed
// noise). RollVoice: the rolling sound of the surface, louder with speed: a low hum on asphalt, a
// hiss on a wet road, crunching on gravel, a soft creak on snow.
#include <cstdint>

#include "engine/audio/sound_generator.h"

namespace rm {

struct EngineCharacter {
    int cylinders = 4;
    float idle_rpm = 850;
    float redline_rpm = 6500;
    float weight = 0.5f;     // 0 thin and buzzy .. 1 deep and heavy
    float roughness = 0.1f;  // uneven firing: 0 smooth .. 1 a lumpy cross-plane burble
};

// A small xorshift noise source shared by the voices.
struct NoiseSource {
    explicit NoiseSource(std::uint32_t seed = 0x9e3779b9u) : s(seed) {}
    std::uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xffffff) / 8388607.5f - 1.0f;
    }
};

class EngineVoice final : public SoundGenerator {
public:
    explicit EngineVoice(const EngineCharacter& character, std::uint32_t seed = 1);
    // What the engine does now: REVS01 as the car reports it (0 off, ~0.12 idling, 1 at the limit)
    // and LOAD the throttle that reaches it (0..1). Off (revs 0) it falls silent.
    void set(float revs01, float load);
    void render(float* out, int frames, int rate_hz) override;
    // The "engine" clip fires 60 times a second at pitch 1.
    float clip_pitch() const override { return firing_hz(target_level_ > 0 ? target_rpm_ : 0) / 60.0f; }

    const EngineCharacter& character() const { return character_; }
    // The revs a REVS01 stands for: never below idle while running.
    float rpm_of(float revs01) const;
    // Pulses a second at RPM.
    float firing_hz(float rpm) const { return rpm / 60.0f * static_cast<float>(character_.cylinders) / 2.0f; }

private:
    EngineCharacter character_;
    NoiseSource noise_;
    float target_rpm_ = 0, rpm_ = 0;
    float target_load_ = 0, load_ = 0;
    float target_level_ = 0, level_ = 0;
    static constexpr int kBlock = 16;  // samples between changes of the settings and filters
    static constexpr float kCrank_s = 0.45f, kCatch_s = 0.35f;
    float start_left_s_ = 0;  // of the start: cranking, then catching
    double whine_phase_ = 0;
    double phase_ = 0;  // in firings
    int firing_ = 0;    // which cylinder fires, for the uneven ones
    float strength_ = 1, pulse_env_ = 0, puff_env_ = 0;
    float lp1_ = 0, lp2_ = 0, noise_lp_ = 0, dc_ = 0;
};

enum class Surface { asphalt, wet, gravel, snow };

// A tyre that slides: quiet below a little slip, screaming at full slide.
class SquealVoice final : public SoundGenerator {
public:
    explicit SquealVoice(std::uint32_t seed = 7) { noise_.s ^= seed * 2654435761u; }
    // SLIP 0 gripping .. 1 sliding hard; ON SURFACE a squeal (asphalt, wet) or a scrabble (gravel, snow).
    void set(float slip, Surface surface);
    void render(float* out, int frames, int rate_hz) override;

private:
    NoiseSource noise_;
    Surface surface_ = Surface::asphalt;
    static constexpr int kBlock = 16;
    float target_slip_ = 0, slip_ = 0;
    double wobble_phase_ = 0;
    float tone_c_ = 1, tone_s_ = 0;
    float bp_lo_ = 0, bp_hi_ = 0;
};

// The tyres rolling over the road at a speed.
class RollVoice final : public SoundGenerator {
public:
    explicit RollVoice(std::uint32_t seed = 11) { noise_.s ^= seed * 2654435761u; }
    void set(float speed_mps, Surface surface);
    void render(float* out, int frames, int rate_hz) override;
    float clip_pitch() const override { return 0; }

private:
    NoiseSource noise_;
    Surface surface_ = Surface::asphalt;
    float target_speed_ = 0, speed_ = 0;
    float lp1_ = 0, lp2_ = 0, hp_ = 0, grit_ = 0;
    int grit_left_ = 0;
};

}  // namespace rm
