#include "game/garage/showroom_framing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace rm::game {

void ShowroomFraming::describe(TypeBuilder<ShowroomFraming>& t) {
    t.field("platform", &ShowroomFraming::platform);
    t.field("fill", &ShowroomFraming::fill);
    t.field("aspect", &ShowroomFraming::aspect);
    t.field("ease_s", &ShowroomFraming::ease_s);
}

float ShowroomFraming::distance_for(float length_m, float width_m, float height_m) const {
    const Camera* cam = object().get_component<Camera>();
    // The window's own shape where it is known, so that an upright phone sees the whole car too
    // (its narrow view takes the car from further away); else the shape the framing was made for.
    const Vec2 px = world().input().screen_px;
    const float shape = std::max(px.x > 0 && px.y > 0 ? px.x / px.y : aspect, 0.3f);
    const float fov = cam ? cam->vertical_fov_deg(shape) : 50.0f;
    const float half_v = glm::radians(std::clamp(fov, 10.0f, 120.0f)) * 0.5f;
    const float tan_h = std::tan(half_v) * shape;
    // Seen from a front quarter the car is about this wide on screen; it must not be taller than
    // the view either.
    const float across = length_m * 0.8f + width_m * 0.6f;
    const float wide = across / (2 * tan_h * std::clamp(fill, 0.1f, 1.0f));
    // The garage's buttons take the top and the bottom of the screen: the car stays in the middle.
    const float tall = height_m / (2 * std::tan(half_v) * 0.42f);
    return std::max(wide, tall);
}

bool ShowroomFraming::car_size(float& length_m, float& width_m, float& height_m) const {
    const SceneObject* p = platform.get();
    if (!p) return false;
    for (const SceneObject* c : p->children()) {
        if (!c->shown()) continue;
        if (const auto* box = c->get_component<BoxCollider>()) {
            length_m = box->size.z;
            width_m = box->size.x;
            height_m = box->center.y + box->size.y * 0.5f;
            return true;
        }
    }
    return false;
}

void ShowroomFraming::on_start() {
    float l = 0, w = 0, h = 0;
    if (car_size(l, w, h)) distance_m_ = distance_for(l, w, h);
}

void ShowroomFraming::on_frame() {
    float l = 0, w = 0, h = 0;
    if (!car_size(l, w, h)) return;
    const float want = distance_for(l, w, h);
    if (distance_m_ <= 0) distance_m_ = want;
    const float dt = world().time().real_frame_s;
    distance_m_ += (want - distance_m_) * std::min(1.0f, dt / std::max(ease_s, 0.01f));
    // Along the camera's own line of sight, aimed at the car's middle, a little below its roof.
    SceneObject& o = object();
    const Vec3 forward = o.local_rotation() * Vec3(0, 0, 1);
    const Vec3 target(0, h * 0.42f, 0);
    o.set_local_position(target - forward * distance_m_);
}

}  // namespace rm::game
