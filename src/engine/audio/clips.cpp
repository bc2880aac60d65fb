#include "engine/audio/clips.h"

#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rm {

namespace {

constexpr double kTau = 6.283185307179586;

struct Noise : NoiseSource {
    Noise() : NoiseSource(0x1234567u) {}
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

namespace {

// Rises of noise that come and go, for wind and distant traffic: a slowly wandering level.
struct Swell {
    float level = 0.5f, target = 0.5f;
    int left = 0;
    float next(Noise& n, int rate, float seconds) {
        if (--left <= 0) {
            left = static_cast<int>(rate * seconds * (0.5f + 0.5f * std::abs(n.next())));
            target = 0.25f + 0.75f * std::abs(n.next());
        }
        level += (target - level) * (3.0f / (rate * seconds));
        return level;
    }
};

// A bird's call from START_S: a few quick chirps sweeping down from HZ.
void add_bird(Clip& c, double start_s, double hz, int chirps, float gain) {
    for (int k = 0; k < chirps; ++k) {
        const double at = start_s + k * 0.11;
        const std::size_t from = static_cast<std::size_t>(at * c.rate_hz);
        const std::size_t n = static_cast<std::size_t>(0.07 * c.rate_hz);
        double phase = 0;
        for (std::size_t i = 0; i < n && from + i < c.samples.size(); ++i) {
            const double t = static_cast<double>(i) / c.rate_hz;
            const double f = hz * (1.0 - 0.35 * t / 0.07) + 300 * std::sin(kTau * 38 * t);
            phase += f / c.rate_hz;
            const double env = std::sin(3.14159265 * t / 0.07);
            c.samples[from + i] += static_cast<float>(std::sin(kTau * phase) * env * env * gain);
        }
    }
}

// A short tone from START_S with a quick attack and an exponential ring.
void add_ping(Clip& c, double start_s, double hz, float gain, double ring_s) {
    const std::size_t from = static_cast<std::size_t>(start_s * c.rate_hz);
    for (std::size_t i = 0; from + i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / c.rate_hz;
        if (t > ring_s * 6) break;
        const double env = std::min(1.0, t / 0.003) * std::exp(-t / ring_s);
        c.samples[from + i] += static_cast<float>((std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * hz * 2.01 * t)) * env * gain);
    }
}

}  // namespace

Clip make_countryside_clip(int rate) {
    // Wind in the grass with birds calling here and there.
    Clip c = make("ambience_countryside", rate, 12.3);
    Noise noise;
    Swell swell;
    LowPass lo(500, rate), lo2(500, rate);
    for (float& x : c.samples) x = lo2(lo(noise.next())) * 1.4f * swell.next(noise, rate, 2.5f);
    for (double at = 0.4; at < 11.5; at += 0.9 + 1.6 * std::abs(noise.next()))
        add_bird(c, at, 2800 + 1800 * std::abs(noise.next()), 2 + static_cast<int>(std::abs(noise.next()) * 4),
                 0.12f + 0.1f * std::abs(noise.next()));
    seam(c, 0.3);
    normalise(c, 0.5f);
    return c;
}

Clip make_city_clip(int rate) {
    // The hum of a town: a low rumble of engines far away, cars swishing past now and then.
    Clip c = make("ambience_city", rate, 10.3);
    Noise noise;
    Swell swell;
    LowPass lo(180, rate), lo2(180, rate), mid(1200, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float hum = lo2(lo(noise.next())) * 3.0f * (0.7f + 0.3f * swell.next(noise, rate, 3.0f));
        const float drone = static_cast<float>(std::sin(kTau * 55 * t) * 0.05 + std::sin(kTau * 110.5 * t) * 0.03);
        c.samples[i] = hum + drone;
    }
    for (double at = 0.5; at < 9.0; at += 1.8 + 2.0 * std::abs(noise.next())) {
        // A car passing: a swell of mid noise over two seconds.
        const std::size_t from = static_cast<std::size_t>(at * rate);
        const std::size_t n = static_cast<std::size_t>(2.0 * rate);
        for (std::size_t i = 0; i < n && from + i < c.samples.size(); ++i) {
            const double t = static_cast<double>(i) / n;
            const double env = std::exp(-std::pow((t - 0.5) * 5, 2));
            c.samples[from + i] += mid(noise.next()) * static_cast<float>(env * 0.35);
        }
    }
    seam(c, 0.3);
    normalise(c, 0.5f);
    return c;
}

Clip make_night_clip(int rate) {
    // Crickets chirping in trains over a still night, with a breath of wind.
    Clip c = make("ambience_night", rate, 8.3);
    Noise noise;
    LowPass lo(300, rate);
    for (float& x : c.samples) x = lo(noise.next()) * 0.5f;
    const double cricket_hz[3] = {4400, 4900, 3900};
    for (int k = 0; k < 3; ++k) {
        const double period = 0.9 + 0.35 * k;  // each cricket keeps its own time
        for (double at = 0.1 * k; at < 8.0; at += period)
            for (int p = 0; p < 4; ++p) add_ping(c, at + p * 0.035, cricket_hz[k], 0.12f - 0.03f * k, 0.006);
    }
    seam(c, 0.2);
    normalise(c, 0.45f);
    return c;
}

Clip make_rain_clip(int rate) {
    // Rain on the road and on the car: a dense hiss with drops pattering on metal.
    Clip c = make("ambience_rain", rate, 6.3);
    Noise noise;
    LowPass lo(5000, rate), deep(400, rate);
    for (float& x : c.samples) {
        const float n = noise.next();
        x = (lo(n) - deep(n)) * 0.6f + deep(n) * 0.4f;
    }
    for (int drop = 0; drop < 6 * 40; ++drop)
        add_ping(c, std::abs(noise.next()) * 6.2, 1800 + 2600 * std::abs(noise.next()), 0.08f * std::abs(noise.next()), 0.004);
    seam(c, 0.3);
    normalise(c, 0.5f);
    return c;
}

Clip make_wind_clip(int rate) {
    // Wind over snow: gusts that rise and fall, whistling a little at their strongest.
    Clip c = make("ambience_wind", rate, 10.3);
    Noise noise;
    Swell gust;
    LowPass lo(700, rate), lo2(900, rate), hi(250, rate);
    double phase = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const float g = gust.next(noise, rate, 1.8f);
        const float n = noise.next();
        const float band = lo2(lo(n)) - hi(n) * 0.6f;
        phase += (520 + 260 * g) / rate;
        const float whistle = static_cast<float>(std::sin(kTau * phase)) * std::max(0.0f, g - 0.6f) * 0.25f;
        c.samples[i] = band * 1.8f * g + whistle;
    }
    seam(c, 0.3);
    normalise(c, 0.5f);
    return c;
}

Clip make_crowd_clip(int rate) {
    // Onlookers at the drift ground: a murmur of many voices that swells into a cheer now and then.
    Clip c = make("ambience_crowd", rate, 9.3);
    Noise noise;
    Swell swell;
    LowPass f1(900, rate), f0(300, rate), f2(2500, rate), f1b(1100, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise.next();
        // Voices: noise shaped around the first two formants, babbling at syllable speed.
        const float vowel = (f1(n) - f0(n)) * 1.5f + (f2(n) - f1b(n)) * 0.6f;
        const float babble = static_cast<float>(0.6 + 0.4 * std::sin(kTau * 4.3 * t) * std::sin(kTau * 2.9 * t + 1));
        const float cheer = static_cast<float>(std::exp(-std::pow((std::fmod(t, 4.6) - 2.0) * 2.2, 2)));
        c.samples[i] = vowel * babble * (0.5f + 0.4f * swell.next(noise, rate, 2.0f) + cheer * 0.9f);
    }
    seam(c, 0.3);
    normalise(c, 0.5f);
    return c;
}

Clip make_popup_clip(int rate) {
    // A panel pops up: a quick rising blip.
    Clip c = make("popup", rate, 0.18);
    double phase = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (600 + 900 * t / 0.18) / rate;
        c.samples[i] = static_cast<float>(std::sin(kTau * phase) * std::min(1.0, t / 0.004) * std::exp(-t * 18));
    }
    normalise(c, 0.6f);
    return c;
}

Clip make_window_clip(int rate) {
    // A description slides open or shut: a soft airy swish.
    Clip c = make("window", rate, 0.3);
    Noise noise;
    LowPass lo(3000, rate), hi(600, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise.next();
        const double env = std::sin(3.14159265 * t / 0.3);
        c.samples[i] = (lo(n) - hi(n)) * static_cast<float>(env * env);
    }
    normalise(c, 0.5f);
    return c;
}

Clip make_purchase_clip(int rate) {
    // Something bought: a till's bell over three rising notes.
    Clip c = make("purchase", rate, 0.9);
    add_note(c, 0.0, 0.06, 783.99, 0.4f, 0.002f, 0.05f, 0.4f, 6000);   // G5
    add_note(c, 0.07, 0.06, 1046.5, 0.4f, 0.002f, 0.05f, 0.4f, 6000);  // C6
    add_note(c, 0.14, 0.1, 1318.5, 0.4f, 0.002f, 0.3f, 0.4f, 6000);    // E6
    add_ping(c, 0.2, 2637, 0.35f, 0.15);
    add_ping(c, 0.2, 3951, 0.2f, 0.1);
    normalise(c, 0.7f);
    return c;
}

Clip make_beep_clip(int rate) {
    // A countdown's tick in its last seconds: short, clear and high.
    Clip c = make("beep", rate, 0.16);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = std::min(1.0, t / 0.003) * std::min(1.0, (0.16 - t) / 0.02);
        c.samples[i] = static_cast<float>((std::sin(kTau * 1320 * t) + 0.2 * std::sin(kTau * 2640 * t)) * env);
    }
    normalise(c, 0.6f);
    return c;
}

Clip make_hit_clip(int rate) {
    // A car hitting something: a dull thump, the crunch of bodywork giving way, and sheet metal and
    // bits rattling on after it.
    Clip c = make("hit", rate, 0.9);
    Noise noise;
    LowPass lp(1400, rate), body(200, rate), grit(3500, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise.next();
        const float thump = static_cast<float>(std::sin(kTau * (55 + 90 * std::exp(-t * 30)) * t) * std::exp(-t * 9));
        const float crunch = lp(n) * static_cast<float>(std::exp(-t * 6) * (0.7 + 0.3 * std::sin(kTau * 31 * t)));
        const float rattle = static_cast<float>((std::sin(kTau * 410 * t) * 0.5 + std::sin(kTau * 733 * t) * 0.4 +
                                                 std::sin(kTau * 1187 * t) * 0.3) *
                                                std::exp(-t * 5)) * 0.3f;
        const float debris = grit(n) * static_cast<float>(std::exp(-t * 4) * (std::abs(noise.next()) > 0.96f ? 2.0 : 0.2));
        c.samples[i] = (thump * 1.3f + crunch + rattle + debris * 0.4f + body(n) * 0.8f * static_cast<float>(std::exp(-t * 12))) *
                       static_cast<float>(std::min(1.0, t / 0.002));
    }
    normalise(c, 0.85f);
    return c;
}

Clip make_scrape_clip(int rate) {
    // Metal dragged along a wall: loopable grinding noise with a screech in it.
    Clip c = make("scrape", rate, 1.1);
    Noise noise;
    LowPass lo(4500, rate), hi(1200, rate), grind(300, rate);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float n = noise.next();
        const float band = lo(n) - hi(n);
        const float screech = static_cast<float>(std::sin(kTau * (2100 + 120 * std::sin(kTau * 9 * t)) * t)) * 0.15f;
        const float judder = static_cast<float>(0.7 + 0.3 * std::sin(kTau * 23 * t));
        c.samples[i] = (band * 1.4f + screech + grind(n) * 1.2f) * judder;
    }
    seam(c, 0.1);
    normalise(c, 0.8f);
    return c;
}

namespace {

using ClipMaker = Clip (*)(int);
// In the order the names list them.
constexpr ClipMaker kMakers[] = {
    make_music_clip,       make_engine_clip, make_skid_clip,    make_coin_clip,    make_click_clip,
    make_alarm_clip,       make_explosion_clip, make_horn_clip, make_countryside_clip, make_city_clip,
    make_night_clip,       make_rain_clip,   make_wind_clip,    make_crowd_clip,   make_popup_clip,
    make_window_clip,      make_purchase_clip, make_beep_clip,  make_hit_clip,     make_scrape_clip};

}  // namespace

std::unique_ptr<ClipBank> ClipBank::generate(int rate_hz) {
    auto bank = std::make_unique<ClipBank>();
    while (bank->make_next(rate_hz)) {
    }
    return bank;
}

bool ClipBank::make_next(int rate_hz) {
    if (clips_.size() >= std::size(kMakers)) return false;
    clips_.push_back(kMakers[clips_.size()](rate_hz));
    return true;
}

bool ClipBank::complete() const { return clips_.size() >= std::size(kMakers); }

const Clip* ClipBank::find(std::string_view name) const {
    for (const Clip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

const std::vector<std::string>& ClipBank::names() {
    static const std::vector<std::string> n = {
        "music",         "engine",        "skid",          "coin",          "click",         "alarm",
        "explosion",     "horn",          "ambience_countryside",           "ambience_city", "ambience_night",
        "ambience_rain", "ambience_wind", "ambience_crowd", "popup",        "window",        "purchase",
        "beep",          "hit",           "scrape"};
    return n;
}

}  // namespace rm
