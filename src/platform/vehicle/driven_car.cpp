#include "platform/vehicle/driven_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace rm::platform {

void DrivenCar::on_start() {
    body_ = object().get_component<RigidBody>();
    if (!body_) {
        world().log().warning("VEHICLE: '" + object().path() + "' has no RigidBody; it cannot drive");
        return;
    }
    if (auto* g = world().find_first<SurfaceGrip>()) surface_grip_ = g->grip;
    brake_lamps_ = ObjectRef(brakeLamps.empty() ? nullptr : object().find_child(brakeLamps));
    reverse_lamps_ = ObjectRef(reverseLamps.empty() ? nullptr : object().find_child(reverseLamps));
    show_lamps();
    std::string why;
    if (!car_.build(object(), *body_, *this, why)) {
        world().log().warning("VEHICLE: '" + object().path() + "' cannot drive: " + why);
        return;
    }
    if (active()) car_.attach(world().physics(), *this);
}

void DrivenCar::on_enable() {
    if (started() && car_.built()) car_.attach(world().physics(), *this);
}

void DrivenCar::on_disable() { car_.detach(); }

void DrivenCar::on_frame() {
    car_.update_visuals();
    show_lamps();
}

void DrivenCar::show_lamps() {
    // Brake lamps light with the pedal (a car held on its brakes at a standstill too); the
    // reversing lamps while it pulls backwards.
    if (SceneObject* b = brake_lamps_.get()) b->set_shown(last_.brake > 0.05f);
    if (SceneObject* r = reverse_lamps_.get()) r->set_shown(last_.drive < -0.01f);
}

void DrivenCar::physics_step(float dt_s) {
    if (!car_.simulated()) return;
    const DriveControls c = controls(dt_s);
    last_ = c;
    car_.drive(dt_s, c, surface_grip_);
    after_step(dt_s);
}

float DrivenCar::steer_towards(const Vec3& point) const {
    const Vec3 local = glm::inverse(object().rotation()) * (point - object().position());
    if (std::abs(local.x) < 1e-4f && std::abs(local.z) < 1e-4f) return 0;
    const float angle = std::atan2(local.x, local.z);
    // The lock of this speed: the share that turns the wheels by ANGLE (or all the way).
    const float full = std::max(maxSteerAngle_deg, 1.0f) * 3.14159265f / 180.0f;
    const float lock = car_.built() ? std::clamp(car_.steer_lock_rad(), 0.01f, full) : full;
    return std::clamp(angle / lock, -1.0f, 1.0f);
}

void DrivenCar::place(const Vec3& position, const Quat& rotation) {
    object().set_position(position);
    object().set_rotation(rotation);
    if (body_) {
        body_->set_velocity(Vec3(0));
        body_->set_angular_velocity(Vec3(0));
    }
}

}  // namespace rm::platform
