/*
 * Keeps the current and previous state names and a blend weight that frame steps raise to 1.
 */
#include "engine/core/animator.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

void Animator::describe(TypeBuilder<Animator>& t) { t.field("initial_state", &Animator::initial_state); }

void Animator::cross_fade(const std::string& state, float seconds) {
    if (state == state_) return;
    // Interrupting a fade drops the older state and restarts the blend from the one fading in.
    previous_ = state_;
    state_ = state;
    fade_s_ = seconds;
    blend_ = seconds > 0 ? 0.0f : 1.0f;
}

void Animator::on_frame() {
    if (blend_ >= 1) return;
    // A 0.1 s frame of a 0.5 s fade adds 0.2.
    blend_ = std::min(1.0f, blend_ + world().time().frame_s / std::max(1e-6f, fade_s_));
}

}  // namespace rm
