#include "platform/vehicle/touch_wheel.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace rm::platform {

void TouchWheel::describe(TypeBuilder<TouchWheel>& t) { t.field("knob", &TouchWheel::knob).optional(); }

const UiPointer* TouchWheel::grip() const {
    if (!grabbed_) return nullptr;
    for (const UiPointer& p : world().ui().pointers())
        if (p.state.id == grip_ && p.state.held) return &p;
    return nullptr;
}

float TouchWheel::steer() const {
    if (!active()) return 0;
    const UiPointer* p = grip();
    if (!p) return 0;
    const float half = std::max(world().ui().rect_of(object()).size().x * 0.5f, 1.0f);
    return std::clamp((p->state.position_px.x - press_px_.x) / half, -1.0f, 1.0f);
}

void TouchWheel::on_frame() {
    // The finger that went down on the wheel holds it until it lifts, wherever it slides; other
    // fingers meanwhile work the pedals. The top-most widget under a finger decides, so a panel
    // over the wheel (pause) wins.
    if (!grip()) grabbed_ = false;
    if (!grabbed_)
        for (const UiPointer& p : world().ui().pointers())
            if (p.state.pressed && p.state.held && p.went_down_on(object())) {
                grabbed_ = true;
                grip_ = p.state.id;
                press_px_ = p.state.position_px;
                break;
            }

    knob_.place(knob.get(), object(), steer());
}

}  // namespace rm::platform
