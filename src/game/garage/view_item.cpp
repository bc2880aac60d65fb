/*
 * Turns the object every frame, by the pointer's movement while a drag is held and by a fixed step
 * otherwise. Each held frame measures from the one before, so a drag adds up small turns.
 */
#include "game/garage/view_item.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "game/garage/pointer_drag.h"

namespace rm::game {

void ViewItem::describe(TypeBuilder<ViewItem>& t) {
    t.field("sensitivity", &ViewItem::sensitivity);
    t.field("counterclockwise", &ViewItem::counterclockwise);
}

void ViewItem::on_start() { rotation = Vec3(0, 0, 0); }

void ViewItem::on_frame() {
    const PointerState* pointer = view_drag_pointer(world());
    // Without this, a new drag would measure its first move from where the last one ended and the
    // model would jump.
    if (pointer && pointer->pressed) mouseReference = drag_pointer_position(world(), *pointer);
    if (pointer && pointer->held) {
        const Vec3 now = drag_pointer_position(world(), *pointer);
        mouseOffset = now - mouseReference;
        // At sensitivity 0.5, 10 px right and 4 px up give -(10 + 4) * 0.5 = -7 degrees; equal
        // moves right and down cancel out.
        rotation.z = -(mouseOffset.x + mouseOffset.y) * sensitivity;
        object().turn(rotation);
        mouseReference = now;
    } else {
        // Per frame, not per second: the spin follows the frame rate.
        object().turn(Vec3(0, 0, counterclockwise ? -sensitivity : sensitivity));
    }
}

}  // namespace rm::game
