#pragma once
// Hearing without ears: the game's sound played into memory through OpenAL's loopback device,
// frame by frame with the World, and measured: loudness by RMS, pitch by autocorrelation (the
// period at which the sound best matches itself) or by counting zero crossings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/openal/al_audio.h"
#include "engine/core/world.h"

namespace rm::test {

// The left and right channels of a stretch of sound.
struct Stereo {
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
    std::vector<float> mono(std::size_t from, std::size_t to) const {
        std::vector<float> m;
        for (std::size_t i = from; i < std::min(to, left.size()); ++i) m.push_back((left[i] + right[i]) * 0.5f);
        return m;
    }
};

class SoundRecorder {
public:
    static constexpr int kRate = 44100;
    explicit SoundRecorder(Log& log) : audio(log) {}
    // False (and the test is skipped by the caller) where OpenAL has no loopback device.
    bool open() {
        if (!audio.open_loopback(kRate)) return false;
        audio.make_clips_now();
        return true;
    }
    // One frame of the World, and the sound of that frame.
    void frame(World& w, float dt_s) {
        w.run_frame(dt_s);
        audio.sync(w);
        owed_ += dt_s * kRate;
        const int n = static_cast<int>(owed_);
        owed_ -= n;
        buf_.resize(static_cast<std::size_t>(n) * 2);
        audio.render(buf_.data(), n);
        for (int i = 0; i < n; ++i) {
            heard.left.push_back(buf_[i * 2]);
            heard.right.push_back(buf_[i * 2 + 1]);
        }
    }
    std::size_t now() const { return heard.size(); }

    AlAudio audio;
    Stereo heard;

private:
    std::vector<float> buf_;
    double owed_ = 0;
};

inline float rms(const std::vector<float>& v) {
    double s = 0;
    for (float x : v) s += static_cast<double>(x) * x;
    return v.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(v.size())));
}

// The fundamental between LO_HZ and HI_HZ: the shortest period whose self-match comes within a few
// per cent of the best one (so that a period of two cycles is not taken for one). 0 for silence.
inline float pitch_hz(const std::vector<float>& v, int rate, float lo_hz, float hi_hz) {
    if (rms(v) < 1e-4f) return 0;
    const int min_lag = static_cast<int>(rate / hi_hz), max_lag = static_cast<int>(rate / lo_hz);
    const int n = static_cast<int>(v.size()) - max_lag;
    if (n <= 0) return 0;
    std::vector<double> score(static_cast<std::size_t>(max_lag + 1), 0.0);
    double best = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double num = 0, a = 0, b = 0;
        for (int i = 0; i < n; ++i) {
            num += static_cast<double>(v[i]) * v[i + lag];
            a += static_cast<double>(v[i]) * v[i];
            b += static_cast<double>(v[i + lag]) * v[i + lag];
        }
        score[lag] = a > 0 && b > 0 ? num / std::sqrt(a * b) : 0;
        best = std::max(best, score[lag]);
    }
    for (int lag = min_lag + 1; lag < max_lag; ++lag)
        if (score[lag] >= best * 0.9 && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
            // Between samples: the top of a parabola through the peak and its neighbours.
            const double l = score[lag - 1], c = score[lag], r = score[lag + 1];
            const double d = l - 2 * c + r;
            const double shift = d != 0 ? 0.5 * (l - r) / d : 0;
            return static_cast<float>(rate / (lag + shift));
        }
    return 0;
}

// Mean frequency by zero crossings (upward ones), for a tone with one crossing a cycle.
inline float crossing_hz(const std::vector<float>& v, int rate) {
    int ups = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i - 1] < 0 && v[i] >= 0) ++ups;
    return v.empty() ? 0.0f : static_cast<float>(ups) * rate / static_cast<float>(v.size());
}

}  // namespace rm::test
