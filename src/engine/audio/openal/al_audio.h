#pragma once
// Sound through OpenAL (OpenAL Soft on the desktop, the browser's Web Audio under emscripten): one
// OpenAL source for each playing sound source. Sources in the world are placed where their objects
// are and move at their speed, the listener sits on the camera the scene is drawn through, and
// OpenAL does the rest: quieter with distance, panned to the side they are on, higher while they
// come closer (a passing siren drops its pitch). A source with a generator is streamed: its next
// samples are made each frame, a little ahead of what is heard.
//
// The clips are made on a worker thread at start-up, in the browser one a frame (a source that
// starts before they are ready is heard a moment late). Everything else runs on the main thread, once a frame, in sync().
//
// open() plays to the player's output device. open_loopback() plays to memory instead: nothing is
// heard and no sound card is needed, and render() hands over the next stereo frames, for tests and
// for writing the game's sound to a file.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/clips.h"
#include "engine/audio/sound_source.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace rm {

class Log;
class World;

class AlAudio final : public AudioBackend {
public:
    explicit AlAudio(Log& log) : log_(log) {}
    ~AlAudio() override;
    AlAudio(const AlAudio&) = delete;
    AlAudio& operator=(const AlAudio&) = delete;

    // The player's output device; false (with a log line) leaves the game silent.
    bool open();
    // A device that plays into memory at RATE_HZ, stereo floats; false where OpenAL has none.
    bool open_loopback(int rate_hz = 44100);
    bool is_open() const { return context_ != nullptr; }
    bool loopback() const { return loopback_; }
    int rate_hz() const { return rate_hz_; }
    // Makes the clips now rather than on the worker thread (or, in the browser, one a frame), for
    // tests that want every clip from the first frame.
    void make_clips_now();

    void started(SoundSource& source) override;
    void stopped(SoundSource& source) override;
    // Once a frame: the listener follows the camera, every playing source its object, its volume,
    // pitch and looping; streamed sources get their next samples, and sources whose clip ended
    // are told.
    void sync(World& world);
    // Silence while the app is away (minimised, or sent to the background on a phone).
    void set_paused(bool paused);
    // The World is going: every voice stops.
    void forget_all();
    // Loopback only: the next FRAMES frames of the mix, interleaved left and right, into OUT.
    void render(float* out, int frames);

    std::size_t voice_count() const { return links_.size(); }

private:
    struct Link {
        SoundSource* source = nullptr;
        ObjectId owner;                // to tell a source that is gone from one that is still there
        unsigned al = 0;               // the OpenAL source; 0 while it waits for the clips
        std::shared_ptr<SoundGenerator> generator;  // streamed when set
        std::vector<unsigned> free_buffers;         // streamed: buffers not queued now
        std::vector<unsigned> all_buffers;
        Vec3 last_position{0, 0, 0};
        bool placed = false;
    };
    bool make_context(void* device, const int* attributes);
    void upload_clips();
    bool begin(Link& link);
    void end(Link& link);
    void place(Link& link, float dt_s);
    void stream(Link& link);
    void place_listener(World& world, float dt_s);
    bool check(const char* what);

    Log& log_;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    bool loopback_ = false;
    int rate_hz_ = 44100;
    void* render_fn_ = nullptr;  // alcRenderSamplesSOFT
    std::unique_ptr<ClipBank> bank_;
    std::thread maker_;
    std::atomic<bool> bank_ready_{false};
    bool uploaded_ = false;
    std::map<std::string, unsigned, std::less<>> buffers_;
    std::vector<std::string> unknown_reported_;
    std::vector<Link> links_;
    std::vector<float> scratch_;
    std::vector<std::int16_t> pcm_;
    Vec3 listener_last_{0, 0, 0};
    bool listener_placed_ = false;
    float gain_ = 1;
};

}  // namespace rm
