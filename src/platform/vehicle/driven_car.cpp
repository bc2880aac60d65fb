#include "platform/vehicle/driven_car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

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
    indicators_[0] = ObjectRef(indicatorLeft.empty() ? nullptr : object().find_child(indicatorLeft));
    indicators_[1] = ObjectRef(indicatorRight.empty() ? nullptr : object().find_child(indicatorRight));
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

    // The indicators: turning hard below town pace signals that way, and keeps on for a moment
    // after the wheel comes back, blinking about one and a half times a second.
    const float dt = world().time().frame_s;
    const int turning = speed_kmh() < 35 && std::abs(last_.steer) > 0.5f && car_.simulated() ? (last_.steer > 0 ? 1 : -1) : 0;
    if (turning != 0) {
        if (turning != signalling_) signal_s_ = 0;
        signalling_ = turning;
        signal_left_s_ = 1.2f;
    } else if (signalling_ != 0 && (signal_left_s_ -= dt) <= 0) {
        signalling_ = 0;
    }
    signal_s_ += dt;
    const bool blink_on = signalling_ != 0 && std::fmod(signal_s_, 0.66f) < 0.36f;
    light_indicator(0, blink_on && signalling_ < 0);
    light_indicator(1, blink_on && signalling_ > 0);
}

void DrivenCar::light_indicator(int side, bool on) {
    if (indicator_lit_[side] == on) return;
    indicator_lit_[side] = on;
    // Every level of detail of the lens, which the model keeps below the lamp's node.
    std::vector<SceneObject*> todo;
    if (SceneObject* lamp = indicators_[side].get()) todo.push_back(lamp);
    while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        for (const auto& c : o->components())
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
                Material& m = r->own_material();
                m.set_color("_EmissionColor", on ? Color{1.0f, 0.55f, 0.08f, 1} : Color{0, 0, 0, 1});
                m.set_float("_EmissionStrength", on ? 5.0f : 0.0f);
            }
        for (SceneObject* ch : o->children()) todo.push_back(ch);
    }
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
