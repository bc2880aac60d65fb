#pragma once
// A camera that circles a point: the replay's free view and the photo mode's. A drag (mouse or a
// finger) turns it round and up and down, so do the pad's stick and the arrow keys.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/refs.h"

namespace rm {
class SceneObject;
}

namespace rm::game {

struct OrbitCamera {
    float yaw_rad = 0;        // from the point towards the camera, clockwise from +Z seen from above
    float pitch_rad = 0.35f;  // above the level
    float distance_m = 8;
    static constexpr float kTurnPerS = 2.0f;    // rad/s for a full stick or a held arrow key
    static constexpr float kDragPerPx = 0.008f; // rad a pixel dragged
    static constexpr float kMinPitch = 0.05f, kMaxPitch = 1.4f;

    // Behind a car that faces HEADING.
    void behind(float heading_rad);
    // This frame's drag, stick and keys; REAL_DT_S is real time, the game may be frozen.
    void steer(const Input& in, float real_dt_s);
    // Puts CAMERA on the circle round LOOK, facing it.
    void place(SceneObject& camera, const Vec3& look) const;

private:
    Vec2 last_pointer_{0};
    PointerId dragged_by_;
    bool dragging_ = false;
};

// The drive's camera steps on CAMERA (its chase camera and its views) rest while something else
// places the camera; the ones that were running, for wake_drive_camera.
std::vector<Ref<Component>> rest_drive_camera(SceneObject& camera);
void wake_drive_camera(std::vector<Ref<Component>>& rested);

}  // namespace rm::game
