#include "platform/vehicle/hold_button.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"

namespace rm::platform {

void HoldButton::describe(TypeBuilder<HoldButton>& t) { t.field("control", &HoldButton::control); }

TouchControl HoldButton::kind() const {
    if (control == "throttle") return TouchControl::throttle;
    if (control == "brake") return TouchControl::brake;
    if (control == "left") return TouchControl::left;
    if (control == "right") return TouchControl::right;
    if (control == "handbrake") return TouchControl::handbrake;
    return TouchControl::none;
}

bool HoldButton::held() const {
    const unsigned long long frame = world().time().frame;
    if (frame == checked_frame_) return held_;
    checked_frame_ = frame;
    held_ = false;
    if (!active()) return false;
    // Each finger holds what it went down on, while it stays on it; the top-most widget under the
    // finger decides, so a panel over the pedals (pause) wins.
    for (const UiPointer& p : world().ui().pointers())
        if (p.holds(object())) {
            held_ = true;
            break;
        }
    return held_;
}

}  // namespace rm::platform
