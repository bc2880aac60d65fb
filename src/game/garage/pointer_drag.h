#pragma once
// The primary pointer as the garage's drag controls read it.
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace rm::game {

// Pointer position in pixels with y growing upwards, so that "up" means up: a drag right or up
// turns one way, left or down the other.
inline Vec3 drag_pointer_position(const World& world) {
    const Input& input = world.input();
    const Vec2 p = input.pointer().position_px;
    return {p.x, input.screen_px.y - p.y, 0};
}

}  // namespace rm::game
