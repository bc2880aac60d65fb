#include "platform/vehicle/touch_wheel.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace rm::platform {

void TouchWheel::describe(TypeBuilder<TouchWheel>& t) { t.field("knob", &TouchWheel::knob).optional(); }

float TouchWheel::steer() const {
    if (!grabbed_ || !active()) return 0;
    const PointerState& p = world().input().pointer();
    if (!p.held) return 0;
    const float half = std::max(world().ui().rect_of(object()).size().x * 0.5f, 1.0f);
    return std::clamp((p.position_px.x - press_px_.x) / half, -1.0f, 1.0f);
}

void TouchWheel::on_frame() {
    const PointerState& p = world().input().pointer();
    if (p.pressed) {
        // The top-most widget under the finger decides, so a panel over the wheel (pause) wins.
        grabbed_ = false;
        for (const SceneObject* o = world().ui().hit(p.position_px); o; o = o->parent())
            if (o == &object()) {
                grabbed_ = true;
                press_px_ = p.position_px;
                break;
            }
    }
    if (!p.held) grabbed_ = false;
    knob_.place(knob.get(), object(), steer());
}

}  // namespace rm::platform
