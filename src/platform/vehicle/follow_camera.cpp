#include "platform/vehicle/follow_camera.h"

#include <algorithm>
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
constexpr float kWallGap_m = 0.4f;      // kept between the camera and a wall in the way
constexpr float kEaseOut_per_s = 1.5f;  // how fast the camera goes back out once the way is clear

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

// How far from the car's middle the camera must stay to be outside its body: half the body's
// diagonal and a little more, taken from the car's colliders.
float FollowCamera::outside_car_m(SceneObject& car) {
    if (sized_for_.get() == &car) return outside_m_;
    sized_for_ = ObjectRef(&car);
    outside_m_ = 3.0f;
    if (const RigidBody* b = car.get_component<RigidBody>(); b && b->bullet_body() && b->bullet_body()->getCollisionShape()) {
        btTransform at_rest;
        at_rest.setIdentity();
        btVector3 lo, hi;
        b->bullet_body()->getCollisionShape()->getAabb(at_rest, lo, hi);
        outside_m_ = std::max(static_cast<float>((hi - lo).length()) * 0.5f + 0.5f, 2.0f);
    }
    return outside_m_;
}

void FollowCamera::place(SceneObject& car, float dt_s) {
    if (placed_ && dt_s <= 0) return;  // frozen game: the camera holds still too
    const Vec3 fwd = car.forward();
    const float flat = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    const float car_yaw = flat > 0.1f ? std::atan2(fwd.x, fwd.z) : yaw_rad_;
    const Vec3 car_pos = car.position();
    if (!placed_) {
        yaw_rad_ = car_yaw;
        height_m_ = car_pos.y;
        distance_m_ = -1;
        placed_ = true;
    } else {
        const float follow = smoothing > 0 ? 1.0f - std::exp(-smoothing * dt_s) : 1.0f;
        yaw_rad_ = wrap_angle(yaw_rad_ + wrap_angle(car_yaw - yaw_rad_) * follow);
        const float rise = smoothing > 0 ? 1.0f - std::exp(-smoothing * 2 * dt_s) : 1.0f;
        height_m_ += (car_pos.y - height_m_) * rise;
    }

    const Vec3 look(car_pos.x, height_m_ + lookHeight, car_pos.z);
    const Vec3 back(-std::sin(yaw_rad_), 0, -std::cos(yaw_rad_));
    const Vec3 wanted = Vec3(car_pos.x, height_m_ + height, car_pos.z) + back * distance;
    const Vec3 along = wanted - look;
    const float full = glm::length(along);
    if (full < 1e-3f) return;
    const Vec3 unit = along / full;

    // Scenery between the car and the camera: the camera comes in along the line to the car, to
    // just in front of it, at once; once the way is clear it eases back out. Other cars passing
    // behind do not push the camera about, nor hide a wall beyond them: the ray looks at the
    // scenery alone (the static colliders' own tree), not at every car of the world.
    const btDbvt& scenery = world().physics().static_tree();
    float clear = full;
    RoadHit hit;
    if (cast_static_ray(scenery, bt(look), bt(wanted), hit))
        clear = std::max(static_cast<float>(hit.fraction) * full - kWallGap_m, 0.0f);
    if (distance_m_ < 0 || clear < distance_m_) distance_m_ = clear;
    else distance_m_ += (clear - distance_m_) * (1.0f - std::exp(-kEaseOut_per_s * dt_s));

    // Never inside the car: closer in than its own size, the camera rises over it instead and
    // looks down, keeping that far from the point it looks at.
    const float outside = outside_car_m(car);
    Vec3 eye = look + unit * distance_m_;
    if (distance_m_ < outside) {
        const Vec3 level = glm::normalize(Vec3(unit.x, 0, unit.z) + Vec3(0, 1e-4f, 0));
        const float d = std::max(distance_m_, 0.6f);  // never straight overhead: it still looks ahead
        const float up = std::sqrt(std::max(outside * outside - d * d, 0.0f));
        eye = look + glm::normalize(level * d + Vec3(0, up, 0)) * outside;
        // Under a roof or a bridge: as high as it goes.
        if (cast_static_ray(scenery, bt(look), bt(eye), hit))
            eye = look + (eye - look) * std::max(static_cast<float>(hit.fraction) - kWallGap_m / outside, 0.0f);
    }
    object().set_position(eye);
    const Vec3 dir = look - eye;
    if (glm::length(dir) > 1e-4f) object().set_rotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace rm::platform
