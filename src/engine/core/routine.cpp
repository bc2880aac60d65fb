#include "engine/core/routine.h"

#include "engine/core/world.h"

namespace rm {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waits_frame = false;
    p.wake_at_s = p.world->time().game_s + static_cast<double>(seconds);
    // Even a wait of zero seconds lasts until the next frame.
    p.wake_frame = p.world->time().frame + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waits_frame = true;
    p.wake_frame = p.world->time().frame + 1;
}

}  // namespace rm
