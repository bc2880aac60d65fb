/*
 * Turns pointer drags, the steering axis and the arrow keys into a yaw and a pitch, and from these
 * sets a camera at a distance from a point. steer only changes the angles and place only reads
 * them, so a frame calls steer first to show its own input. rest_drive_camera switches off the
 * camera's usual movers, and the list it returns goes to wake_drive_camera to undo that.
 */
#include "game/driving/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/extras/camera_views.h"
#include "platform/vehicle/follow_camera.h"

namespace rm::game {

namespace {
float wrap(float a) { return std::remainder(a, 6.2831853f); }
}  // namespace

void OrbitCamera::behind(float heading_rad) { yaw_rad = wrap(heading_rad + 3.14159265f); }

void OrbitCamera::steer(const Input& in, float real_dt_s) {
    // The mouse or the first finger down: whichever is held drags.
    const PointerState* p = nullptr;
    for (const PointerState& s : in.pointers())
        if (s.held) {
            p = &s;
            break;
        }
    if (p) {
        // The first frame of a drag, or a change of finger, only notes the position, so the view
        // does not jump by the distance between two touches.
        if (dragging_ && p->id == dragged_by_ && p->moved) {
            const Vec2 d = p->position_px - last_pointer_;
            yaw_rad = wrap(yaw_rad + d.x * kDragPerPx);
            pitch_rad += d.y * kDragPerPx;
        }
        last_pointer_ = p->position_px;
        dragged_by_ = p->id;
        dragging_ = true;
    } else {
        dragging_ = false;
    }
    const float turn = std::clamp(in.axis("steer") + (in.key_held("right") ? 1.0f : 0.0f) - (in.key_held("left") ? 1.0f : 0.0f),
                                  -1.0f, 1.0f);
    const float tilt = (in.key_held("up") ? 1.0f : 0.0f) - (in.key_held("down") ? 1.0f : 0.0f);
    yaw_rad = wrap(yaw_rad + turn * kTurnPerS * real_dt_s);
    // The clamp bounds the drag above as well. Staying under a quarter turn (1.4 < 1.57) keeps the
    // view from lining up with place's up vector.
    pitch_rad = std::clamp(pitch_rad + tilt * kTurnPerS * real_dt_s, kMinPitch, kMaxPitch);
}

void OrbitCamera::place(SceneObject& camera, const Vec3& look) const {
    const float c = std::cos(pitch_rad);
    const Vec3 offset(std::sin(yaw_rad) * c, std::sin(pitch_rad), std::cos(yaw_rad) * c);
    const Vec3 eye = look + offset * distance_m;
    camera.set_position(eye);
    camera.set_rotation(glm::quatLookAtLH(glm::normalize(look - eye), Vec3(0, 1, 0)));
}

std::vector<Ref<Component>> rest_drive_camera(SceneObject& camera) {
    std::vector<Ref<Component>> rested;
    for (const auto& c : camera.components()) {
        Component* comp = c.get();
        if (!dynamic_cast<CameraViews*>(comp) && !dynamic_cast<platform::FollowCamera*>(comp)) continue;
        // Components that were already off are left out, so waking does not switch them on.
        if (comp->enabled()) rested.emplace_back(comp);
        comp->set_enabled(false);
    }
    return rested;
}

void wake_drive_camera(std::vector<Ref<Component>>& rested) {
    for (const Ref<Component>& c : rested)
        if (Component* comp = c.get()) comp->set_enabled(true);
    rested.clear();
}

}  // namespace rm::game
