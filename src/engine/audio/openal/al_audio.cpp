#include "engine/audio/openal/al_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/sound_generator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

// The loopback device (ALC_SOFT_loopback), looked up at run time: the browser's OpenAL has none.
#ifndef ALC_APIENTRY  // the browser's headers have no calling convention to name
#define ALC_APIENTRY
#endif
#ifndef ALC_FORMAT_CHANNELS_SOFT
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
#endif
#ifndef ALC_OUTPUT_LIMITER_SOFT
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif

namespace rm {

namespace {

using LoopbackOpen = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using LoopbackRender = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

constexpr int kStreamChunk = 1024;   // frames in each streamed buffer
constexpr int kStreamBuffers = 4;    // about 90 ms made ahead at 44.1 kHz
constexpr float kSpeedOfSound = 343.3f;
// Beyond this distance a spatial source fades no further (and OpenAL stops reckoning it).
constexpr float kFarthest_m = 400;

ALCdevice* dev(void* d) { return static_cast<ALCdevice*>(d); }

// The scenes are laid out with +Z forward and +X right; OpenAL looks down −Z with +X right.
ALfloat al_z(float z) { return -z; }

std::int16_t to_pcm(float x) {
    const float y = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(y + (y >= 0 ? 0.5f : -0.5f));
}

}  // namespace

AlAudio::~AlAudio() {
    if (maker_.joinable()) maker_.join();
    if (!context_) return;
    forget_all();
    for (auto& [name, b] : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(dev(device_));
}

bool AlAudio::make_context(void* device, const int* attributes) {
    auto* ctx = alcCreateContext(dev(device), attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev(device));
        log_.warning("AUDIO: no sound: OpenAL made no context");
        return false;
    }
    device_ = device;
    context_ = ctx;
    ALCint rate = 0;
    alcGetIntegerv(dev(device), ALC_FREQUENCY, 1, &rate);
    if (rate > 0) rate_hz_ = rate;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(1.0f);
    alSpeedOfSound(kSpeedOfSound);
    alListenerf(AL_GAIN, gain_);
    return true;
}

bool AlAudio::open() {
    if (context_) return true;
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    // Without a sound card, ALSA fills the terminal with complaints before OpenAL gives up; the
    // sound servers fail quietly, so only they (and the file writer, when asked for) are tried then.
    std::error_code ec;
    if (!std::getenv("ALSOFT_DRIVERS") && !std::filesystem::exists("/dev/snd", ec))
        setenv("ALSOFT_DRIVERS", "pulse,jack", 0);
#endif
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) {
        log_.warning("AUDIO: no sound: no output device");
        return false;
    }
    // A crash on top of a sliding, roaring car is squeezed rather than clipped (the browser's
    // OpenAL knows no such setting and refuses a context that asks for it).
#ifdef __EMSCRIPTEN__
    const ALCint attributes[] = {ALC_FREQUENCY, 44100, 0};
#else
    const ALCint attributes[] = {ALC_FREQUENCY, 44100, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
#endif
    if (!make_context(d, attributes)) return false;
    // Making the clips takes a while; the first frame should not wait for it.
#ifdef __EMSCRIPTEN__  // no threads in the browser build: one clip a frame (sync)
    bank_ = std::make_unique<ClipBank>();
#else
    maker_ = std::thread([this] {
        bank_ = ClipBank::generate(22050);
        bank_ready_ = true;
    });
#endif
    const ALCchar* name = alcGetString(d, ALC_DEVICE_SPECIFIER);
    log_.info("AUDIO: " + std::to_string(rate_hz_) + " Hz through OpenAL on '" + (name ? name : "?") + "'");
    return true;
}

bool AlAudio::open_loopback(int rate_hz) {
    if (context_) return loopback_;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        log_.warning("AUDIO: this OpenAL cannot play into memory");
        return false;
    }
    auto open_fn = reinterpret_cast<LoopbackOpen>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_fn_ = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    ALCdevice* d = open_fn ? open_fn(nullptr) : nullptr;
    if (!d || !render_fn_) {
        log_.warning("AUDIO: OpenAL's loopback device did not open");
        return false;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate_hz, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    rate_hz_ = rate_hz;
    loopback_ = true;
    return make_context(d, attributes);
}

void AlAudio::make_clips_now() {
    if (maker_.joinable()) maker_.join();
    if (!bank_ready_) {
        if (!bank_) bank_ = std::make_unique<ClipBank>();
        while (bank_->make_next()) {
        }
        bank_ready_ = true;
    }
}

void AlAudio::render(float* out, int frames) {
    if (!loopback_ || !context_ || frames <= 0) {
        std::fill(out, out + std::max(frames, 0) * 2, 0.0f);
        return;
    }
    reinterpret_cast<LoopbackRender>(render_fn_)(dev(device_), out, frames);
}

bool AlAudio::check(const char* what) {
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    log_.warning(std::string("AUDIO: OpenAL failed to ") + what + " (error " + std::to_string(e) + ")");
    return false;
}

void AlAudio::upload_clips() {
    for (const Clip& c : bank_->clips()) {
        pcm_.resize(c.samples.size());
        std::transform(c.samples.begin(), c.samples.end(), pcm_.begin(), to_pcm);
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, pcm_.data(), static_cast<ALsizei>(pcm_.size() * sizeof(std::int16_t)),
                     c.rate_hz);
        if (check("load a clip")) buffers_[c.name] = b;
        else alDeleteBuffers(1, &b);
    }
    uploaded_ = true;
}

// Makes the OpenAL source for LINK; false when its clip does not exist (the source is told it ended).
bool AlAudio::begin(Link& link) {
    const SoundSource& s = *link.source;
    link.generator = s.generator;
    ALuint buffer = 0;
    if (!link.generator) {
        auto it = buffers_.find(s.clip);
        if (it == buffers_.end()) {
            if (std::find(unknown_reported_.begin(), unknown_reported_.end(), s.clip) == unknown_reported_.end()) {
                unknown_reported_.push_back(s.clip);
                log_.warning("AUDIO: no clip named '" + s.clip + "'");
            }
            return false;
        }
        buffer = it->second;
    }
    ALuint src = 0;
    alGenSources(1, &src);
    if (!check("make a source")) return false;
    link.al = src;
    if (link.generator) {
        link.all_buffers.resize(kStreamBuffers);
        alGenBuffers(kStreamBuffers, link.all_buffers.data());
        link.free_buffers = link.all_buffers;
        alSourcei(src, AL_LOOPING, AL_FALSE);
    } else {
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
    }
    alSourcef(src, AL_MAX_DISTANCE, kFarthest_m);
    alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
    link.placed = false;
    place(link, 0);
    if (link.generator) stream(link);
    alSourcePlay(src);
    check("play a source");
    return true;
}

void AlAudio::end(Link& link) {
    if (!link.al) return;
    alSourceStop(link.al);
    alSourcei(link.al, AL_BUFFER, 0);
    alDeleteSources(1, &link.al);
    if (!link.all_buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(link.all_buffers.size()), link.all_buffers.data());
    link.al = 0;
    link.all_buffers.clear();
    link.free_buffers.clear();
}

// Volume, pitch, looping, and where the source is and how fast it moves.
void AlAudio::place(Link& link, float dt_s) {
    const SoundSource& s = *link.source;
    const ALuint src = link.al;
    alSourcef(src, AL_GAIN, std::clamp(s.volume, 0.0f, 1.0f));
    alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
    if (!link.generator) alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    if (!s.spatial) {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSource3f(src, AL_VELOCITY, 0, 0, 0);
        return;
    }
    const Vec3 p = s.object().position();
    Vec3 v(0);
    if (link.placed && dt_s > 0) v = (p - link.last_position) / dt_s;
    // A teleport (a car set back on the road) is no supersonic flight.
    if (glm::length(v) > kSpeedOfSound * 0.5f) v = Vec3(0);
    link.last_position = p;
    link.placed = true;
    alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(src, AL_REFERENCE_DISTANCE, std::max(s.reach_m, 0.1f));
    alSource3f(src, AL_POSITION, p.x, p.y, al_z(p.z));
    alSource3f(src, AL_VELOCITY, v.x, v.y, al_z(v.z));
}

// Takes back the buffers already heard and fills them with the generator's next samples.
void AlAudio::stream(Link& link) {
    ALint done = 0;
    alGetSourcei(link.al, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(link.al, 1, &b);
        link.free_buffers.push_back(b);
    }
    scratch_.resize(kStreamChunk);
    pcm_.resize(kStreamChunk);
    while (!link.free_buffers.empty()) {
        const ALuint b = link.free_buffers.back();
        link.free_buffers.pop_back();
        link.generator->render(scratch_.data(), kStreamChunk, rate_hz_);
        std::transform(scratch_.begin(), scratch_.end(), pcm_.begin(), to_pcm);
        alBufferData(b, AL_FORMAT_MONO16, pcm_.data(), kStreamChunk * sizeof(std::int16_t), rate_hz_);
        alSourceQueueBuffers(link.al, 1, &b);
    }
    // A hitch longer than what was made ahead lets the stream run dry; it picks up again.
    ALint state = 0;
    alGetSourcei(link.al, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(link.al);
}

void AlAudio::place_listener(World& world, float dt_s) {
    const Camera* cam = active_camera(world);
    Vec3 p(0), f(0, 0, 1), u(0, 1, 0);
    if (cam) {
        p = cam->object().position();
        f = cam->object().forward();
        u = cam->object().up();
    }
    Vec3 v(0);
    if (listener_placed_ && dt_s > 0) v = (p - listener_last_) / dt_s;
    if (glm::length(v) > kSpeedOfSound * 0.5f) v = Vec3(0);
    listener_last_ = p;
    listener_placed_ = true;
    const ALfloat orientation[6] = {f.x, f.y, al_z(f.z), u.x, u.y, al_z(u.z)};
    alListener3f(AL_POSITION, p.x, p.y, al_z(p.z));
    alListener3f(AL_VELOCITY, v.x, v.y, al_z(v.z));
    alListenerfv(AL_ORIENTATION, orientation);
}

void AlAudio::started(SoundSource& source) {
    if (!context_) return;
    for (Link& l : links_)
        if (l.source == &source) end(l);
    std::erase_if(links_, [&](const Link& l) { return l.source == &source; });
    Link link;
    link.source = &source;
    link.owner = source.object().id();
    // Before the clips are ready a source waits; sync() starts it when they are.
    if (uploaded_ && !begin(link)) {
        source.finished();
        return;
    }
    links_.push_back(std::move(link));
}

void AlAudio::stopped(SoundSource& source) {
    if (!context_) return;
    for (Link& l : links_)
        if (l.source == &source) end(l);
    std::erase_if(links_, [&](const Link& l) { return l.source == &source; });
}

void AlAudio::sync(World& world) {
    if (!context_) return;
#ifdef __EMSCRIPTEN__
    if (!bank_ready_ && bank_ && !bank_->make_next()) bank_ready_ = true;
#endif
    if (!uploaded_ && bank_ready_) {
        if (maker_.joinable()) maker_.join();
        upload_clips();
    }
    const float dt = world.time().real_frame_s;
    place_listener(world, dt);
    std::vector<SoundSource*> ended;
    for (std::size_t i = 0; i < links_.size();) {
        Link& l = links_[i];
        // A source whose object is gone (or lost the component) is never read again.
        const bool alive = source_alive(world, l.owner, l.source);
        bool drop = !alive;
        if (alive && !l.al && uploaded_ && !begin(l)) {
            ended.push_back(l.source);
            drop = true;
        } else if (alive && l.al) {
            ALint state = 0;
            alGetSourcei(l.al, AL_SOURCE_STATE, &state);
            if (!l.generator && state == AL_STOPPED) {
                ended.push_back(l.source);
                drop = true;
            } else {
                place(l, dt);
                if (l.generator) stream(l);
            }
        }
        if (drop) {
            end(l);
            links_.erase(links_.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
    for (SoundSource* s : ended) s->finished();
}

void AlAudio::set_paused(bool paused) {
    if (!context_) return;
    gain_ = paused ? 0.0f : 1.0f;
    alListenerf(AL_GAIN, gain_);
}

void AlAudio::forget_all() {
    if (!context_) return;
    for (Link& l : links_) end(l);
    links_.clear();
}

}  // namespace rm
