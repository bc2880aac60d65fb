#include "platform/vehicle/sliding_knob.h"

#include "engine/core/scene_object.h"
#include "engine/ui/widgets.h"

namespace rm::platform {

void SlidingKnob::place(SceneObject* knob, const SceneObject& display, float steer) {
    auto* layout = knob ? knob->get_component<RectLayout>() : nullptr;
    if (!layout) return;
    if (!home_known_) {
        home_ = layout->position;
        home_known_ = true;
    }
    // In reference pixels, so the knob keeps to the display whatever the screen.
    const auto* own = display.get_component<RectLayout>();
    const float half = own ? own->size.x * 0.5f : 100.0f;
    layout->position = home_ + Vec2(steer * half, 0);
}

}  // namespace rm::platform
