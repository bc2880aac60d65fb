/*
 * Sums the playing voices into one interleaved stereo buffer, with the same signal left and right.
 * start, update and stop merely record what is wanted; mix acts on it, looking up a voice's clip
 * the first time, resampling it, ramping its gain and squeezing the total. A voice that ends by
 * itself stays listed until release, while a stopped one is removed by mix.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace rm {

Mixer::Voice* Mixer::find(int id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::find(int id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

int Mixer::start(const std::string& clip, const VoiceParams& params) {
    Voice v;
    v.id = next_id_++;
    if (next_id_ <= 0) next_id_ = 1;
    v.clip_name = clip;
    v.params = params;
    // A voice starts at its volume: the ramp is only for changes while it plays.
    v.gain = std::clamp(params.volume, 0.0f, 1.0f);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::update(int id, const VoiceParams& params) {
    if (Voice* v = find(id)) v->params = params;
}

void Mixer::stop(int id) {
    if (Voice* v = find(id)) v->stopping = true;
}

bool Mixer::finished(int id) const {
    const Voice* v = find(id);
    // An id no longer listed counts as finished, which covers stopped voices that mix has already
    // removed.
    return !v || v->done;
}

void Mixer::release(int id) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
}

std::vector<std::string> Mixer::take_unknown_clips() {
    std::vector<std::string> out;
    out.swap(unknown_);
    return out;
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    // Volume changes ramp over one buffer; a stop fades out over at most ~6 ms.
    const int fade_frames = std::max(1, std::min(frames, rate_hz_ / 160));
    for (Voice& v : voices_) {
        if (v.done) continue;
        if (v.stopping && !v.clip) {
            v.done = true;
            continue;
        }
        if (!v.clip) {
            // With no bank yet, the voice waits at its start and is not marked done.
            if (!bank_) continue;
            v.clip = bank_->find(v.clip_name);
            if (!v.clip || v.clip->samples.empty()) {
                if (std::find(unknown_.begin(), unknown_.end(), v.clip_name) == unknown_.end())
                    unknown_.push_back(v.clip_name);
                v.done = true;
                continue;
            }
        }
        const std::vector<float>& s = v.clip->samples;
        const double len = static_cast<double>(s.size());
        // Clip samples to move per output frame: a 22050 Hz clip at pitch 1 into 44100 Hz output
        // moves 0.5.
        const double step = static_cast<double>(v.clip->rate_hz) / rate_hz_ * std::clamp(v.params.pitch, 0.05f, 8.0f);
        const float target = v.stopping ? 0.0f : std::clamp(v.params.volume, 0.0f, 1.0f);
        // The fade is no longer than this buffer, so a stopped voice reaches zero and ends within
        // one call.
        const int ramp = v.stopping ? fade_frames : frames;
        const float start_gain = v.gain;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= len) {
                if (!v.params.loop) {
                    v.done = true;
                    break;
                }
                // Keeping the overshoot holds the loop in time: with 100 samples, position 100.5
                // goes on at 0.5.
                v.position = std::fmod(v.position, len);
            }
            const auto i0 = static_cast<std::size_t>(v.position);
            // A loop's last sample blends into its first; otherwise it blends with itself, so
            // nothing past the end is read.
            const std::size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.params.loop ? 0 : i0);
            const float frac = static_cast<float>(v.position - static_cast<double>(i0));
            const float sample = s[i0] + (s[i1] - s[i0]) * frac;
            const float t = std::min(1.0f, static_cast<float>(i + 1) / static_cast<float>(ramp));
            const float g = start_gain + (target - start_gain) * t;
            out[i * 2] += sample * g;
            out[i * 2 + 1] += sample * g;
            v.position += step;
        }
        v.gain = target;
        if (v.stopping) v.done = true;
    }
    // A stopped voice has faded out: nobody asks after it any more.
    std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.done; });
    // Many loud voices at once are squeezed rather than clipped hard.
    for (int i = 0; i < frames * 2; ++i) {
        // Up to 0.7 the scaled sum passes unchanged; above that, tanh bends it towards 1. A sum of
        // 1.25 scales to 1.0 and leaves at about 0.93.
        const float x = out[i] * 0.8f;
        out[i] = std::abs(x) < 0.7f ? x : std::copysign(0.7f + 0.3f * std::tanh((std::abs(x) - 0.7f) / 0.3f), x);
    }
}

}  // namespace rm
