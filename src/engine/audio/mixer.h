#pragma once
// The mixer: voices playing clips at a volume and pitch, summed into interleaved stereo. It knows
// nothing of sound sources or threads; the audio backend owns it, feeds it what the sources say
// once a frame, and holds its device's lock around every call while the device runs.
#include <string>
#include <vector>

#include "engine/audio/clips.h"

namespace rm {

struct VoiceParams {
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed; 2 is an octave up
    bool loop = false;
};

class Mixer {
public:
    explicit Mixer(int output_rate_hz) : rate_hz_(output_rate_hz) {}
    // The clips to play; voices started before the bank arrives wait for it.
    void set_bank(const ClipBank* bank) { bank_ = bank; }
    bool has_bank() const { return bank_ != nullptr; }

    // A new voice for CLIP; returns its id (never 0).
    int start(const std::string& clip, const VoiceParams& params);
    void update(int id, const VoiceParams& params);
    // Fades the voice out over a few milliseconds (no click), then drops it.
    void stop(int id);
    // A voice that ended by itself (a clip that does not loop ran out, or a clip the bank does not
    // have) — or that is no more.
    bool finished(int id) const;
    // Forgets a finished voice.
    void release(int id);
    // Clips asked for that the bank does not have, each once.
    std::vector<std::string> take_unknown_clips();

    // Adds nothing and writes FRAMES stereo frames to OUT (left, right, left, ...).
    void mix(float* out, int frames);
    std::size_t voice_count() const { return voices_.size(); }
    int output_rate() const { return rate_hz_; }

private:
    struct Voice {
        int id = 0;
        std::string clip_name;
        const Clip* clip = nullptr;
        double position = 0;  // in clip samples
        VoiceParams params;
        float gain = 0;       // the volume reached, ramped towards params.volume
        bool stopping = false;
        bool done = false;
    };
    Voice* find(int id);
    const Voice* find(int id) const;
    int rate_hz_;
    const ClipBank* bank_ = nullptr;
    std::vector<Voice> voices_;
    std::vector<std::string> unknown_;
    int next_id_ = 1;
};

}  // namespace rm
