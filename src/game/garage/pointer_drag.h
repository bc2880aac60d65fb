#pragma once
// The pointer that drags the garage's view, as its drag controls read it: the one pressed on no
// widget (a drag that starts on a slider or a button belongs to that widget only).
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace rm::game {

// The dragging pointer, nullptr while nothing drags the view.
inline const PointerState* view_drag_pointer(const World& world) {
    const UiPointer* p = world.ui().view_drag();
    return p ? &p->state : nullptr;
}

// Pointer position in pixels with y growing upwards, so that "up" means up: a drag right or up
// turns one way, left or down the other.
inline Vec3 drag_pointer_position(const World& world, const PointerState& pointer) {
    const Vec2 p = pointer.position_px;
    return {p.x, world.input().screen_px.y - p.y, 0};
}

}  // namespace rm::game
