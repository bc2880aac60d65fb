#include "engine/audio/clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rm {

namespace {

constexpr double kTau = 6.283185307179586;

struct Noise {
    std::uint32_t s = 0x1234567u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xffffff) / 8388607.5f - 1.0f;
    }
};

// One-pole low-pass, for taming noise and saws.
struct LowPass {
    float a = 0, y = 0;
    LowPass(float cutoff_hz, int rate) : a(1.0f - std::exp(static_cast<float>(-kTau * cutoff_hz / rate))) {}
    float operator()(float x) { return y += a * (x - y); }
};

Clip make(const char* name, int rate, double seconds) {
    Clip c;
    c.name = name;
    c.rate_hz = rate;
    c.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    return c;
}

// Blends the last FADE seconds into the first ones so that a loop of noise has no seam.
void seam(Clip& c, double fade_s) {
    const std::size_t n = std::min(c.samples.size() / 2, static_cast<std::size_t>(fade_s * c.rate_hz));
    const std::size_t len = c.samples.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        c.samples[i] = c.samples[i] * t + c.samples[len - n + i] * (1 - t);
    }
    c.samples.resize(len - n);
}

void normalise(Clip& c, float peak) {
    float m = 0;
    for (float s : c.samples) m = std::max(m, std::abs(s));
    if (m > 0)
        for (float& s : c.samples) s *= peak / m;
}

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A plucked or held note added into C from START_S: a mix of saw and sine with an envelope.
void add_note(Clip& c, double start_s, double length_s, double hz, float gain, float attack_s, float release_s,
              float saw_mix, float cutoff_hz) {
    const std::size_t from = static_cast<std::size_t>(start_s * c.rate_hz);
    const std::size_t n = static_cast<std::size_t>((length_s + release_s) * c.rate_hz);
    LowPass lp(cutoff_hz, c.rate_hz);
    double phase = 0;
    const double step = hz / c.rate_hz;
    for (std::size_t i = 0; i < n && from + i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate_hz;
        float env = t < attack_s ? static_cast<float>(t / attack_s) : 1.0f;
        if (t > length_s) env *= static_cast<float>(std::max(0.0, 1.0 - (t - length_s) / release_s));
        const float saw = static_cast<float>(2.0 * (phase - std::floor(phase + 0.5)));
        const float sine = static_cast<float>(std::sin(kTau * phase));
        c.samples[from + i] += lp(saw * saw_mix + sine * (1 - saw_mix)) * env * gain;
        phase += step;
    }
}

}  // namespace

Clip make_music_clip(int rate) {
    // Eight bars of 4/4 at 120 bpm: A minor, F, C, G, two bars each.
    const double beat = 0.5;
    Clip c = make("music", rate, 32 * beat);
    const int roots[4] = {57, 53, 48, 55};  // A3 F3 C3 G3
    const int thirds[4] = {3, 4, 4, 4};     // minor for A, major for the rest
    Noise noise;
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = bar / 2;
        const int root = roots[chord];
        const double bar_s = bar * 4 * beat;
        // Bass: driving eighth notes an octave down.
        for (int e = 0; e < 8; ++e)
            add_note(c, bar_s + e * beat / 2, beat / 2 * 0.8, note_hz(root - 12), 0.32f, 0.005f, 0.05f, 0.6f, 700);
        // Pad: the chord held over the bar.
        for (int k : {0, thirds[chord], 7})
            add_note(c, bar_s, 4 * beat * 0.88, note_hz(root + k), 0.07f, 0.25f, 0.2f, 0.8f, 1500);
        // Arpeggio: up and down the chord in sixteenths.
        const int arp[8] = {0, thirds[chord], 7, 12, 7 + 12, 12, 7, thirds[chord]};
        for (int s = 0; s < 16; ++s)
            add_note(c, bar_s + s * beat / 4, beat / 4 * 0.6, note_hz(root + 12 + arp[s % 8]), 0.07f, 0.003f, 0.06f,
                     0.35f, 3000);
    }
    // Drums: kick on every beat, snare on two and four, hi-hat on the off-beats.
    for (int b = 0; b < 32; ++b) {
        const std::size_t at = static_cast<std::size_t>(b * beat * rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * rate) && at + i < c.samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double f = 45 + 90 * std::exp(-t * 30);
            c.samples[at + i] += static_cast<float>(std::sin(kTau * f * t) * std::exp(-t * 14) * 0.55);
        }
        if (b % 2 == 1) {
            LowPass lp(4000, rate);
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.18 * rate) && at + i < c.samples.size(); ++i) {
                const double t = static_cast<double>(i) / rate;
                c.samples[at + i] += lp(noise.next()) * static_cast<float>(std::exp(-t * 22) * 0.35);
            }
        }
        const std::size_t off = at + static_cast<std::size_t>(beat / 2 * rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.04 * rate) && off + i < c.samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // High-passed noise: the difference of two samples.
            const float a = noise.next(), b2 = noise.next();
            c.samples[off + i] += (a - b2) * static_cast<float>(std::exp(-t * 90) * 0.08);
        }
    }
    normalise(c, 0.8f);
    return c;
}

Clip make_engine_clip(int rate) {
    // 60 Hz firing at pitch 1 over half a second: a whole number of cycles, so the hum loops
    // seamlessly; the extra twentieth of a second is blended into the start to hide the noise's seam.
    Clip c = make("engine", rate, 0.55);
    const double f = 60;
    Noise noise;
    LowPass rumble(300, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0;
        for (int h = 1; h <= 8; ++h) s += std::sin(kTau * f * h * t + h * 0.7) / h;
        // Each firing is a short pressure pulse on top of the hum.
        const double ph = f * 2 * t - std::floor(f * 2 * t);
        s += 0.6 * std::exp(-ph * 6.0);
        c.samples[i] = static_cast<float>(s * 0.5) + rumble(noise.next()) * 0.6f;
    }
    seam(c, 0.05);
    normalise(c, 0.7f);
    return c;
}

Clip make_skid_clip(int rate) {
    Clip c = make("skid", rate, 1.1);
    Noise noise;
    LowPass lo(2600, rate), hi(900, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise.next();
        const float band = lo(n) - hi(n);  // roughly 900 to 2600 Hz
        const float squeal = static_cast<float>(std::sin(kTau * (1150 + 40 * std::sin(kTau * 3 * t)) * t)) * 0.25f;
        c.samples[i] = (band * 1.6f + squeal) * static_cast<float>(0.8 + 0.2 * std::sin(kTau * 7 * t));
    }
    seam(c, 0.1);
    normalise(c, 0.6f);
    return c;
}

Clip make_coin_clip(int rate) {
    Clip c = make("coin", rate, 0.55);
    add_note(c, 0.0, 0.07, 987.77, 0.5f, 0.002f, 0.03f, 0.5f, 6000);   // B5
    add_note(c, 0.07, 0.12, 1318.5, 0.5f, 0.002f, 0.33f, 0.5f, 6000);  // E6, ringing out
    normalise(c, 0.7f);
    return c;
}

Clip make_click_clip(int rate) {
    Clip c = make("click", rate, 0.04);
    Noise noise;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        c.samples[i] = static_cast<float>((std::sin(kTau * 1700 * t) * 0.8 + noise.next() * 0.2) * std::exp(-t * 160));
    }
    normalise(c, 0.6f);
    return c;
}

Clip make_alarm_clip(int rate) {
    // Up from 650 to 950 Hz and back in one second: 800 cycles, so it loops without a click.
    Clip c = make("alarm", rate, 1.0);
    double phase = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tri = t < 0.5 ? t * 2 : 2 - t * 2;
        phase += (650 + 300 * tri) / rate;
        const double sq = std::sin(kTau * phase) + std::sin(kTau * phase * 3) / 3;  // a hard edge
        c.samples[i] = static_cast<float>(sq * 0.5);
    }
    normalise(c, 0.6f);
    return c;
}

Clip make_horn_clip(int rate) {
    // Two reedy notes a major third apart (420 and 525 Hz). Over 0.4 s both make whole cycles, as do
    // all their overtones, so the clip loops without a seam for as long as the horn is held.
    Clip c = make("horn", rate, 0.4);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0;
        for (double f : {420.0, 525.0})
            for (int h = 1; h <= 6; ++h) s += std::sin(kTau * f * h * t) / (h * h * 0.6 + 0.4);
        c.samples[i] = static_cast<float>(std::tanh(s * 0.9));  // a little overdriven, as a horn is
    }
    normalise(c, 0.65f);
    return c;
}

Clip make_explosion_clip(int rate) {
    Clip c = make("explosion", rate, 2.2);
    Noise noise;
    LowPass lp(900, rate), deep(180, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float attack = static_cast<float>(std::min(1.0, t / 0.006));
        const float n = noise.next();
        const float crack = lp(n) * static_cast<float>(std::exp(-t * 5));
        const float rumble = deep(n) * 3.0f * static_cast<float>(std::exp(-t * 1.6));
        const float thump = static_cast<float>(std::sin(kTau * (38 + 60 * std::exp(-t * 8)) * t) * std::exp(-t * 4));
        c.samples[i] = (crack + rumble + thump * 0.8f) * attack;
    }
    normalise(c, 0.9f);
    return c;
}

std::unique_ptr<ClipBank> ClipBank::generate(int rate_hz) {
    auto bank = std::make_unique<ClipBank>();
    bank->clips_.push_back(make_music_clip(rate_hz));
    bank->clips_.push_back(make_engine_clip(rate_hz));
    bank->clips_.push_back(make_skid_clip(rate_hz));
    bank->clips_.push_back(make_coin_clip(rate_hz));
    bank->clips_.push_back(make_click_clip(rate_hz));
    bank->clips_.push_back(make_alarm_clip(rate_hz));
    bank->clips_.push_back(make_explosion_clip(rate_hz));
    bank->clips_.push_back(make_horn_clip(rate_hz));
    return bank;
}

const Clip* ClipBank::find(std::string_view name) const {
    for (const Clip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<std::string>& ClipBank::names() {
    static const std::vector<std::string> n = {"music", "engine", "skid", "coin", "click", "alarm", "explosion",
                                               "horn"};
    return n;
}

}  // namespace rm
