/*
 * Turns the object each frame by a steady orbit and, while the pointer is held, by the drag on top
 * of it. Both scale with public fields, so kapatL() stops all turning at once and acL() brings it
 * back at fixed rates.
 */
#include "game/garage/camera_rotate.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "game/garage/pointer_drag.h"

namespace rm::game {

void CameraRotate::describe(TypeBuilder<CameraRotate>& t) {
    t.field("speed", &CameraRotate::speed);
    t.field("sensitivity", &CameraRotate::sensitivity);
    t.op("kapatL", &CameraRotate::kapatL);
    t.op("acL", &CameraRotate::acL);
}

void CameraRotate::on_frame() {
    object().turn(Vec3(0, speed * world().time().frame_s, 0));
    const PointerState* pointer = view_drag_pointer(world());
    // The press sets the starting point, so a new drag does not jump by the distance from the last
    // one.
    if (pointer && pointer->pressed) mouseReference = drag_pointer_position(world(), *pointer);
    if (pointer && pointer->held) {
        const Vec3 now = drag_pointer_position(world(), *pointer);
        mouseOffset = now - mouseReference;
        // Both directions of a drag turn about the vertical.
        rotation.y = -(mouseOffset.x + mouseOffset.y) * sensitivity;
        // With sensitivity 0.5, a movement of (10, 4) pixels turns by -(10 + 4) * 0.5 = -7
        // degrees.
        object().turn(rotation);
        mouseReference = now;
    }
}

void CameraRotate::kapatL() {
    speed = 0;
    sensitivity = 0;
}

void CameraRotate::acL() {
    speed = 0.5f;
    sensitivity = 0.5f;
}

}  // namespace rm::game
