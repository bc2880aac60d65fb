#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace rm {

namespace {

constexpr double kTau = 6.283185307179586;

// The share a one-pole filter moves each sample for a cutoff of HZ.
float pole(float hz, int rate) {
    return 1.0f - std::exp(static_cast<float>(-kTau) * std::max(hz, 1.0f) / static_cast<float>(rate));
}

// How far a smoothed setting moves each sample to settle in about SECONDS.
float glide(float seconds, int rate) { return 1.0f - std::exp(-1.0f / (std::max(seconds, 1e-4f) * rate)); }

// A gentle saturation, close to tanh and much cheaper.
float soft_clip(float x) {
    x = std::clamp(x, -3.0f, 3.0f);
    return x * (27 + x * x) / (27 + 9 * x * x);
}

// Each cylinder of an uneven engine fires a little harder or softer than the others.
constexpr float kUneven[8] = {1.0f, 0.55f, 0.9f, 0.7f, 0.6f, 1.0f, 0.65f, 0.85f};

}  // namespace

EngineVoice::EngineVoice(const EngineCharacter& character, std::uint32_t seed) : character_(character) {
    character_.cylinders = std::clamp(character_.cylinders, 1, 16);
    character_.idle_rpm = std::max(character_.idle_rpm, 200.0f);
    character_.redline_rpm = std::max(character_.redline_rpm, character_.idle_rpm + 500);
    character_.weight = std::clamp(character_.weight, 0.0f, 1.0f);
    character_.roughness = std::clamp(character_.roughness, 0.0f, 1.0f);
    noise_.s ^= seed * 2654435761u;
}

float EngineVoice::rpm_of(float revs01) const {
    if (revs01 <= 0) return 0;
    return std::max(character_.idle_rpm, std::min(revs01, 1.1f) * character_.redline_rpm);
}

void EngineVoice::set(float revs01, float load) {
    const float rpm = rpm_of(revs01);
    // Started from off: the starter turns it over, it catches, flares and settles.
    if (rpm > 0 && target_level_ <= 0) start_left_s_ = kCrank_s + kCatch_s;
    target_level_ = rpm > 0 ? 1.0f : 0.0f;
    // A stopping engine runs down from where it was rather than jumping to nothing.
    if (rpm > 0) target_rpm_ = rpm;
    else target_rpm_ = character_.idle_rpm * 0.5f;
    target_load_ = std::clamp(load, 0.0f, 1.0f);
}

void EngineVoice::render(float* out, int frames, int rate) {
    const EngineCharacter& ch = character_;
    // Settings move and filters retune once every few samples; only the sound itself runs at the
    // full rate.
    const float rpm_glide = glide(0.03f, rate) * kBlock;
    const float load_glide = glide(0.06f, rate) * kBlock;
    const float level_glide = glide(0.25f, rate) * kBlock;
    // A light engine kicks sharply (bright, buzzy), a heavy one pushes long, round pulses.
    const float decay = 5.0f + 11.0f * (1.0f - ch.weight);
    const float pulse_mean = (1.0f - std::exp(-decay)) / decay;
    const float dc_pole = pole(12, rate);
    const float drive = 2.2f + 1.5f * ch.weight;
    const float block_s = static_cast<float>(kBlock) / static_cast<float>(rate);
    for (int from = 0; from < frames; from += kBlock) {
        float want_rpm = target_rpm_, want_load = target_load_, want_level = target_level_, glide_share = rpm_glide;
        float crank = 0;  // 1 while the starter turns the engine: compression only, and its whine
        if (start_left_s_ > 0) {
            start_left_s_ -= block_s;
            if (start_left_s_ > kCatch_s) {
                want_rpm = 240;
                want_load = 0;
                want_level = 0.7f;
                crank = 1;
            } else {
                want_rpm = std::max(target_rpm_, ch.idle_rpm * 1.5f);
                glide_share = rpm_glide * 0.3f;
            }
        }
        rpm_ += (want_rpm - rpm_) * std::min(glide_share, 1.0f);
        load_ += (want_load - load_) * std::min(load_glide, 1.0f);
        level_ += (want_level - level_) * std::min(level_glide * (crank > 0 ? 4.0f : 1.0f), 1.0f);
        const float hz = firing_hz(rpm_);
        const double step = hz / rate;
        // The pulse and the exhaust's puff die away by these shares each sample.
        const float pulse_fall = std::exp(-decay * static_cast<float>(step));
        const float puff_fall = std::exp(-4.0f * static_cast<float>(step));
        const float noise_pole = pole(1800 + 1400 * load_, rate);
        // On the throttle the sound opens up; off it, only the low part of the same revs is heard.
        const float rev_share = rpm_ / ch.redline_rpm;
        const float cutoff = (350 + 2600 * (1.0f - 0.6f * ch.weight)) * (0.22f + 0.78f * load_) * (0.7f + 0.6f * rev_share) +
                             hz * 2.0f;
        const float a = pole(cutoff, rate);
        const float gas_gain = 0.12f + 0.3f * load_;
        const float gain = level_ * (0.55f + 0.45f * load_) * 0.8f;
        const int to = std::min(frames, from + kBlock);
        for (int i = from; i < to; ++i) {
            phase_ += step;
            if (phase_ >= 1.0) {
                phase_ -= std::floor(phase_);
                firing_ = (firing_ + 1) % ch.cylinders;
                strength_ = 1.0f - ch.roughness * (1.0f - kUneven[firing_ % 8]);
                pulse_env_ = std::exp(-decay * static_cast<float>(phase_));
                puff_env_ = std::exp(-4.0f * static_cast<float>(phase_));
            } else {
                pulse_env_ *= pulse_fall;
                puff_env_ *= puff_fall;
            }
            const float pulse = (pulse_env_ - pulse_mean) * strength_ * (1.0f - 0.65f * crank);
            // Exhaust noise rides on each firing and grows with the throttle.
            noise_lp_ += (noise_.next() - noise_lp_) * noise_pole;
            const float gas = noise_lp_ * (0.25f + 0.75f * puff_env_) * gas_gain;
            lp1_ += (pulse * 1.6f + gas - lp1_) * a;
            lp2_ += (lp1_ - lp2_) * a;
            dc_ += (lp2_ - dc_) * dc_pole;
            out[i] = soft_clip((lp2_ - dc_) * drive * (0.7f + 0.5f * load_)) * gain;
            if (crank > 0) {
                whine_phase_ += (480.0 + 40.0 * std::sin(kTau * phase_)) / rate;
                out[i] += static_cast<float>(std::sin(kTau * whine_phase_)) * 0.06f;
            }
        }
    }
}

void SquealVoice::set(float slip, Surface surface) {
    target_slip_ = std::clamp(slip, 0.0f, 1.0f);
    surface_ = surface;
}

void SquealVoice::render(float* out, int frames, int rate) {
    const float g = std::min(glide(0.05f, rate) * kBlock, 1.0f);
    const float lo = pole(2600, rate), hi = pole(700, rate);
    // Loose ground scrabbles more than it squeals.
    const bool loose = surface_ == Surface::gravel || surface_ == Surface::snow;
    const float tone_share = loose ? 0.1f : (surface_ == Surface::wet ? 0.45f : 0.8f);
    for (int from = 0; from < frames; from += kBlock) {
        slip_ += (target_slip_ - slip_) * g;
        wobble_phase_ += 5.3 * kBlock / rate;
        if (wobble_phase_ > 1) wobble_phase_ -= 1;
        // The squeal climbs a little the harder the tyre slides.
        const double hz = 950 + 250 * slip_ + 45 * std::sin(kTau * wobble_phase_);
        // Four wheels may squeal at once: each alone is no louder than the engine.
        const float amount = std::clamp((slip_ - 0.05f) / 0.6f, 0.0f, 1.0f) * 0.4f;
        // The tone turns as a pointer on a circle, a step each sample.
        const float turn_c = static_cast<float>(std::cos(kTau * hz / rate)), turn_s = static_cast<float>(std::sin(kTau * hz / rate));
        const float len = std::sqrt(tone_c_ * tone_c_ + tone_s_ * tone_s_);
        tone_c_ /= len;
        tone_s_ /= len;
        const int to = std::min(frames, from + kBlock);
        for (int i = from; i < to; ++i) {
            const float n = noise_.next();
            bp_lo_ += (n - bp_lo_) * lo;
            bp_hi_ += (n - bp_hi_) * hi;
            const float band = (bp_lo_ - bp_hi_) * 2.2f;
            const float c = tone_c_ * turn_c - tone_s_ * turn_s;
            tone_s_ = tone_s_ * turn_c + tone_c_ * turn_s;
            tone_c_ = c;
            const float tone = tone_s_ + 0.6f * tone_s_ * tone_c_;  // sin θ + 0.3 sin 2θ
            out[i] = (tone * tone_share * 0.5f + band * (1.0f - tone_share * 0.6f)) * amount;
        }
    }
}

void RollVoice::set(float speed_mps, Surface surface) {
    target_speed_ = std::max(0.0f, std::abs(speed_mps));
    surface_ = surface;
}

void RollVoice::render(float* out, int frames, int rate) {
    const float g = glide(0.1f, rate);
    for (int i = 0; i < frames; ++i) {
        speed_ += (target_speed_ - speed_) * g;
        const float loud = std::min(speed_ / 35.0f, 1.2f);
        const float n = noise_.next();
        float y = 0;
        switch (surface_) {
        case Surface::asphalt: {
            // A low road roar that brightens with speed.
            const float a = pole(140 + speed_ * 9, rate);
            lp1_ += (n - lp1_) * a;
            lp2_ += (lp1_ - lp2_) * a;
            y = lp2_ * 3.0f;
            break;
        }
        case Surface::wet: {
            // Water thrown off the tyres: a hiss on top of a softer roar.
            const float a = pole(180 + speed_ * 6, rate);
            lp1_ += (n - lp1_) * a;
            hp_ += (n - hp_) * pole(3500, rate);
            y = lp1_ * 1.6f + (n - hp_) * 0.45f;
            break;
        }
        case Surface::gravel:
        case Surface::snow: {
            // Stones (or packed snow) give way under the tread in little bursts, more of them the
            // faster the car rolls; snow is softer and lower.
            const bool snow = surface_ == Surface::snow;
            if (grit_left_ <= 0 && std::abs(noise_.next()) < speed_ * (snow ? 0.004f : 0.012f) * 44100.0f / rate) {
                grit_left_ = rate / (snow ? 90 : 400);
                grit_ = 0.4f + 0.6f * std::abs(noise_.next());
            }
            float burst = 0;
            if (grit_left_ > 0) {
                --grit_left_;
                burst = n * grit_;
            }
            const float a = pole(snow ? 700.0f : 2500.0f, rate);
            lp1_ += (burst + n * 0.15f - lp1_) * a;
            lp2_ += (n - lp2_) * pole(120 + speed_ * 5, rate);
            y = lp1_ * (snow ? 1.6f : 1.2f) + lp2_ * 1.5f;
            break;
        }
        }
        out[i] = std::clamp(y, -1.0f, 1.0f) * loud * 0.5f;
    }
}

}  // namespace rm
