/*
 * Keeps a source's playing state and passes starts and stops to the world's audio backend, if
 * there is one; the backends then read volume and pitch each frame, after source_alive() confirms
 * the source.
 */
#include "engine/audio/sound_source.h"

#include "engine/audio/sound_generator.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

void SoundSource::describe(TypeBuilder<SoundSource>& t) {
    t.field("clip", &SoundSource::clip);
    t.field("volume", &SoundSource::volume);
    t.field("pitch", &SoundSource::pitch);
    t.field("loop", &SoundSource::loop);
    t.field("play_on_start", &SoundSource::play_on_start);
    t.field("spatial", &SoundSource::spatial);
    t.field("reach_m", &SoundSource::reach_m);
    t.op("play", &SoundSource::play);
    t.op("stop", &SoundSource::stop);
}

void SoundSource::play() {
    if (!active()) return;
    playing_ = true;
    ++play_count_;
    started_at_s_ = world().time().real_s;
    // Comes last because the OpenAL backend can call finished() from inside started(), when no
    // clip has that name.
    if (auto* a = world().audio()) a->started(*this);
}

void SoundSource::stop() {
    if (!playing_) return;
    playing_ = false;
    if (auto* a = world().audio()) a->stopped(*this);
}

void SoundSource::set_volume(float v) { volume = std::clamp(v, 0.0f, 1.0f); }

void SoundSource::on_enable() {
    if (play_on_start && !playing_) play();
}

void SoundSource::on_disable() { stop(); }

// S may already dangle, so it is never read, only compared by address with the components its
// owner holds now.
bool source_alive(const World& world, ObjectId owner, const SoundSource* s) {
    const SceneObject* o = world.get(owner);
    if (!o) return false;
    for (const auto& c : o->components())
        if (c.get() == s) return true;
    return false;
}

}  // namespace rm
