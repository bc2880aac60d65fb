#pragma once
// Sound through SDL: one output device, the mixer on SDL's audio thread, the game's clips made on
// a worker thread at start-up (a source that starts before they are ready is heard a moment late).
// The main thread tells the mixer what the sources want once a frame, under the device lock.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/clips.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_source.h"
#include "engine/core/handle.h"

namespace rm {

class Log;
class World;

class SdlAudio final : public AudioBackend {
public:
    explicit SdlAudio(Log& log) : log_(log) {}
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the output device; false (with a log line) leaves the game silent.
    bool open();
    bool is_open() const { return device_ != 0; }

    void started(SoundSource& source) override;
    void stopped(SoundSource& source) override;
    // Once a frame: volume, pitch and looping of every playing source reach the mixer, and sources
    // whose clip ended are told.
    void sync(World& world);
    // Silence while the app is away (minimised, or sent to the background on a phone).
    void set_paused(bool paused);
    // The World is going: every voice stops.
    void forget_all();

private:
    struct Link {
        SoundSource* source;
        ObjectId owner;  // to tell a source that is gone from one that is still there
        int voice;
    };
    static void callback(void* self, unsigned char* stream, int len);
    void lock();
    void unlock();
    static VoiceParams params_of(const SoundSource& s);

    Log& log_;
    std::uint32_t device_ = 0;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<ClipBank> bank_;
    std::thread maker_;
    std::atomic<bool> bank_ready_{false};
    std::vector<Link> links_;
    std::vector<float> scratch_;  // the audio thread's float buffer
};

}  // namespace rm
