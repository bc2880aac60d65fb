#include "platform/vehicle/follow_camera.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/type_registry.h"
#include "platform/vehicle/bullet_math.h"
#include "platform/vehicle/player_car.h"
#include "platform/vehicle/road_ray.h"

namespace rm::platform {

namespace {

constexpr float kPi = 3.14159265f;

float wrap_angle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

void FollowCamera::describe(TypeBuilder<FollowCamera>& t) {
    t.field("target", &FollowCamera::target).optional();
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("lookHeight", &FollowCamera::lookHeight);
    t.field("smoothing", &FollowCamera::smoothing);
}

SceneObject* FollowCamera::find_target() {
    if (SceneObject* t = target.get()) return t;
    if (SceneObject* f = followed_.get()) return f;
    SceneObject* found = find_player_car(world());
    if (found) {
        followed_ = ObjectRef(found);
        placed_ = false;
    }
    return found;
}

void FollowCamera::on_frame() {
    SceneObject* car = find_target();
    if (!car) return;
    place(*car, world().time().frame_s);
}

void FollowCamera::place(const SceneObject& car, float dt_s) {
    if (placed_ && dt_s <= 0) return;  // frozen game: the camera holds still too
    const Vec3 fwd = car.forward();
    const float flat = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    const float car_yaw = flat > 0.1f ? std::atan2(fwd.x, fwd.z) : yaw_rad_;
    const Vec3 car_pos = car.position();
    if (!placed_) {
        yaw_rad_ = car_yaw;
        height_m_ = car_pos.y;
        placed_ = true;
    } else {
        const float follow = smoothing > 0 ? 1.0f - std::exp(-smoothing * dt_s) : 1.0f;
        yaw_rad_ = wrap_angle(yaw_rad_ + wrap_angle(car_yaw - yaw_rad_) * follow);
        const float rise = smoothing > 0 ? 1.0f - std::exp(-smoothing * 2 * dt_s) : 1.0f;
        height_m_ += (car_pos.y - height_m_) * rise;
    }

    const Vec3 look(car_pos.x, height_m_ + lookHeight, car_pos.z);
    const Vec3 back(-std::sin(yaw_rad_), 0, -std::cos(yaw_rad_));
    Vec3 eye = Vec3(car_pos.x, height_m_ + height, car_pos.z) + back * distance;

    // Scenery between the car and the camera: come in to just in front of it. Other cars passing
    // behind do not push the camera about.
    const RigidBody* own = car.get_component<RigidBody>();
    RoadHit hit;
    if (cast_road_ray(*world().physics().bullet_world(), bt(look), bt(eye), own ? own->bullet_body() : nullptr, hit) &&
        hit.object->isStaticObject()) {
        const Vec3 along = eye - look;
        const float len = glm::length(along);
        if (len > 1e-3f) eye = look + along * std::max(static_cast<float>(hit.fraction) - 0.3f / len, 0.5f / len);
    }
    object().set_position(eye);
    const Vec3 dir = look - eye;
    if (glm::length(dir) > 1e-4f) object().set_rotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace rm::platform
