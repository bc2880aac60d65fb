#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/audio/sound_generator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace rm {

SdlAudio::~SdlAudio() {
    if (maker_.joinable()) maker_.join();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

bool SdlAudio::open() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a sound card, ALSA fills the terminal with complaints before SDL gives up; the sound
    // servers fail quietly, so only they are tried then.
    std::error_code ec;
    if (!std::getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd", ec))
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("AUDIO: no sound: ") + SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms: short enough for a click to feel immediate
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        log_.warning(std::string("AUDIO: no output device: ") + SDL_GetError());
        return false;
    }
    mixer_ = std::make_unique<Mixer>(have.freq);
    scratch_.resize(static_cast<std::size_t>(have.samples) * 2);
    // Making the clips takes a while; the first frame should not wait for it.
#ifdef __EMSCRIPTEN__  // no threads in the browser build: made now
    bank_ = ClipBank::generate(22050);
    bank_ready_ = true;
#else
    maker_ = std::thread([this] {
        bank_ = ClipBank::generate(22050);
        bank_ready_ = true;
    });
#endif
    SDL_PauseAudioDevice(device_, 0);
    log_.info("AUDIO: " + std::to_string(have.freq) + " Hz stereo on '" + SDL_GetCurrentAudioDriver() + "'");
    return true;
}

// A source whose sound is made while it plays is heard here through its clip, at the pitch its
// generator says (the engine's revs), or not at all.
VoiceParams SdlAudio::params_of(const SoundSource& s) {
    if (!s.generator) return {s.volume, s.pitch, s.loop};
    const float pitch = s.generator->clip_pitch();
    return {pitch > 0 ? s.volume : 0.0f, pitch > 0 ? pitch : 1.0f, true};
}

void SdlAudio::lock() {
    if (device_) SDL_LockAudioDevice(device_);
}
void SdlAudio::unlock() {
    if (device_) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::callback(void* self, unsigned char* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    const int frames = len / static_cast<int>(sizeof(float) * 2);
    if (a->scratch_.size() < static_cast<std::size_t>(frames) * 2) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    a->mixer_->mix(a->scratch_.data(), frames);
    std::memcpy(stream, a->scratch_.data(), static_cast<std::size_t>(frames) * 2 * sizeof(float));
}

void SdlAudio::started(SoundSource& source) {
    if (!device_) return;
    lock();
    for (Link& l : links_)
        if (l.source == &source) mixer_->stop(l.voice);
    std::erase_if(links_, [&](const Link& l) { return l.source == &source; });
    links_.push_back({&source, source.object().id(), mixer_->start(source.clip, params_of(source))});
    unlock();
}

void SdlAudio::stopped(SoundSource& source) {
    if (!device_) return;
    lock();
    for (Link& l : links_)
        if (l.source == &source) mixer_->stop(l.voice);
    std::erase_if(links_, [&](const Link& l) { return l.source == &source; });
    unlock();
}

void SdlAudio::sync(World& world) {
    if (!device_) return;
    std::vector<SoundSource*> ended;
    lock();
    if (!mixer_->has_bank() && bank_ready_) {
        if (maker_.joinable()) maker_.join();  // no maker thread in the browser build
        mixer_->set_bank(bank_.get());
    }
    for (std::size_t i = 0; i < links_.size();) {
        Link& l = links_[i];
        // A source whose object is gone (or lost the component) is never read again.
        if (!source_alive(world, l.owner, l.source)) {
            mixer_->stop(l.voice);
            links_.erase(links_.begin() + static_cast<long>(i));
            continue;
        }
        if (mixer_->finished(l.voice)) {
            mixer_->release(l.voice);
            ended.push_back(l.source);
            links_.erase(links_.begin() + static_cast<long>(i));
            continue;
        }
        mixer_->update(l.voice, params_of(*l.source));
        ++i;
    }
    const auto unknown = mixer_->take_unknown_clips();
    unlock();
    for (SoundSource* s : ended) s->finished();
    for (const std::string& name : unknown) log_.warning("AUDIO: no clip named '" + name + "'");
}

void SdlAudio::set_paused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::forget_all() {
    if (!device_) return;
    lock();
    for (Link& l : links_) mixer_->stop(l.voice);
    links_.clear();
    unlock();
}

}  // namespace rm
