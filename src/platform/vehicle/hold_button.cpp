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

namespace {

// Whether O is OBJ or inside it.
bool within(const SceneObject* o, const SceneObject& obj) {
    for (; o; o = o->parent())
        if (o == &obj) return true;
    return false;
}

// The pedal or steering button O is part of, if any.
const HoldButton* hold_button_at(const SceneObject* o) {
    for (; o; o = o->parent())
        if (const auto* b = o->get_component<HoldButton>()) return b;
    return nullptr;
}

}  // namespace

bool HoldButton::held() const {
    const unsigned long long frame = world().time().frame;
    if (frame == checked_frame_) return held_;
    checked_frame_ = frame;
    held_ = false;
    if (!active()) return false;
    // Each finger holds what it went down on, while it stays on it; the top-most widget under the
    // finger decides, so a panel over the pedals (pause) wins. A thumb that slides from one pedal
    // or steering button onto another takes that one over (rolled from BRAKE onto GAS, from "<"
    // onto ">"), as it lets go of the first; a finger that went down anywhere else (a button, the
    // wheel, the 3D view) takes over none.
    for (const UiPointer& p : world().ui().pointers()) {
        if (!p.state.held || !within(p.over.get(), object())) continue;
        if (p.holds(object()) || hold_button_at(p.down_on.get())) {
            held_ = true;
            break;
        }
    }
    return held_;
}

}  // namespace rm::platform
