#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace rm {

Component::~Component() = default;

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (world_ && created_) world_->component_active_changed(*this);
}

bool Component::active() const { return enabled_ && object_ && object_->shown() && !destroyed_; }

void Component::start_routine(Routine routine) {
    if (routine.done() || destroyed_ || !object_->shown()) return;
    routine.handle().promise().world = world_;
    // The first part runs at once, up to its first wait.
    bool was_resuming = resuming_;
    resuming_ = true;
    routine.handle().resume();
    resuming_ = was_resuming;
    if (stop_requested_ && !resuming_) {
        stop_requested_ = false;
        routines_.clear();
        return;
    }
    if (routine.done()) return;
    routines_.push_back(std::move(routine));
    world_->routine_owner(*this);
}

void Component::stop_routines() {
    // A routine cannot destroy its own frame while it runs: stop after it has suspended.
    if (resuming_) {
        stop_requested_ = true;
        return;
    }
    routines_.clear();
}

}  // namespace rm
