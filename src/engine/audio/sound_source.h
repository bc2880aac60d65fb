#pragma once
// Sound sources: a clip with a volume, looping and play-on-start. The engine keeps their state; an
// audio backend (OpenAL in the window and the browser, none headless) makes them heard. Hiding the
// object or disabling the source stops it.
//
// A source is either in the world (spatial: heard from where its object is, quieter with distance,
// to one side or the other, higher while it comes closer) or heard as it is wherever the listener
// stands (music, a place's ambience, the interface). Code can give a source a generator that makes
// its sound as it plays; the clip is then what a backend without generators plays instead.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace rm {

template <class T>
class TypeBuilder;
class SoundGenerator;

class SoundSource : public Component {
public:
    std::string clip;        // a clip name of the game's generated sounds
    float volume = 1.0f;     // 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool play_on_start = false;
    bool spatial = false;
    float reach_m = 10;      // spatial: heard at full volume up to this distance, then fading
    std::shared_ptr<SoundGenerator> generator;  // set by code only
    static void describe(TypeBuilder<SoundSource>& t);

    void play();
    void stop();
    bool playing() const { return playing_; }
    void set_volume(float v);
    // How often play() started the clip from its beginning (a check that music was not restarted).
    unsigned play_count() const { return play_count_; }
    // Seconds since the clip last started, for backends that mix it.
    double started_at_s() const { return started_at_s_; }
    // The backend says a clip that does not loop has ended.
    void finished() { playing_ = false; }

    void on_enable() override;
    void on_disable() override;

private:
    bool playing_ = false;
    unsigned play_count_ = 0;
    double started_at_s_ = 0;
};

// The source S is still a component of the object OWNER (which may be gone): a backend asks this
// before it reads a source it was told of earlier.
bool source_alive(const World& world, ObjectId owner, const SoundSource* s);

// What an audio backend does for the sources: it reads their state each mix and is told of starts
// and stops so that it can reset a voice.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void started(SoundSource& source) = 0;
    virtual void stopped(SoundSource& source) = 0;
};

}  // namespace rm
