#include "game/driving/car_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Snow lying on the road: the scene's look says so by its snow cover or its falling snow.
bool snowy(const EnvironmentLook& l) { return l.snow_cover > 0.01f || l.precipitation == "snow"; }

}  // namespace

void CarEffects::describe(TypeBuilder<CarEffects>& t) {
    t.field("smoke", &CarEffects::smoke);
    t.field("sparks", &CarEffects::sparks);
    t.field("marks", &CarEffects::marks).optional();
    t.field("spray", &CarEffects::spray).optional();
    t.field("exhaust", &CarEffects::exhaust).optional();
    t.field("slipStarts", &CarEffects::slipStarts).optional();
    t.field("smokeFromKmh", &CarEffects::smokeFromKmh).optional();
    t.field("sparksFromMps", &CarEffects::sparksFromMps).optional();
    t.field("marksFrom", &CarEffects::marksFrom).optional();
    t.field("brakeMarksFromKmh", &CarEffects::brakeMarksFromKmh).optional();
    t.field("snowTracks", &CarEffects::snowTracks).optional();
    t.field("snowMarkColor", &CarEffects::snowMarkColor).optional();
    t.field("sprayFromKmh", &CarEffects::sprayFromKmh).optional();
    t.field("sprayPerS", &CarEffects::sprayPerS).optional();
    t.field("exhaustBelowKmh", &CarEffects::exhaustBelowKmh).optional();
}

void CarEffects::on_start() {
    environment_ = Ref<Environment>(world().find_first<Environment>());
    // Tracks in snow have their own colour; the scene's colour is the rubber's on a bare road.
    if (GroundMarks* m = marks.get(); m && environment_ && snowy(environment_->look())) m->color = snowMarkColor;
}

void CarEffects::stop_all() {
    if (ParticleSystem* s = smoke.get(); s && s->emitting()) s->stop();
    if (ParticleSystem* e = exhaust.get(); e && e->emitting()) e->stop();
    if (GroundMarks* m = marks.get()) m->lift_all();
}

void CarEffects::on_frame() {
    const float dt = world().time().frame_s;
    if (dt <= 0) return;  // a frozen game leaves its smoke hanging
    SceneObject* car = platform::find_player_car(world());
    const auto* driven = car ? car->get_component<platform::DrivenCar>() : nullptr;
    if (!driven || !driven->ready()) {
        stop_all();
        return;
    }
    if (ParticleSystem* s = smoke.get()) {
        // Between the rear wheels, just above the road.
        s->object().set_position(car->position() - car->forward() * 1.4f + Vec3(0, 0.25f, 0));
        const bool sliding = driven->slip01() >= slipStarts && std::abs(driven->speed_kmh()) >= smokeFromKmh;
        if (sliding != s->emitting()) sliding ? s->play() : s->stop();
    }
    lay_marks(*driven);
    throw_spray(*car, *driven, dt);
    puff_exhaust(*car, *driven);
    const platform::CarPhysics::Hit& hit = driven->last_hit();
    if (hit.serial == hit_seen_) return;
    hit_seen_ = hit.serial;
    ParticleSystem* p = sparks.get();
    if (!p || hit.strength_mps < sparksFromMps) return;
    // Thrown off the struck surface, more of them the harder the blow.
    p->object().set_position(hit.point);
    const Vec3 n = glm::length(hit.normal) > 1e-3f ? glm::normalize(hit.normal) : Vec3(0, 1, 0);
    p->object().set_rotation(Quat(Vec3(0, 1, 0), n));
    p->emit(std::min(80.0f, 10.0f + hit.strength_mps * 4.0f));
}

// Each wheel is one trail: it marks the road while it slides (or, in snow, whenever it rolls),
// and lifts off the moment it grips again or leaves the ground.
void CarEffects::lay_marks(const platform::DrivenCar& driven) {
    GroundMarks* m = marks.get();
    if (!m) return;
    const bool snow = environment_ && snowy(environment_->look());
    const float kmh = std::abs(driven.speed_kmh());
    // A stop from speed marks the road all the way to where the car stands: faintly with anti-lock
    // brakes, which keep the wheels turning, black with locked wheels, and fainter as it slows.
    const platform::DriveControls& c = driven.last_controls();
    if (c.brake < 0.8f || kmh < 3.0f) braking_hard_ = false;
    else if (kmh >= brakeMarksFromKmh) braking_hard_ = true;
    const float brake_mark = braking_hard_ ? (c.anti_lock ? 0.45f : 0.85f) * (0.5f + 0.5f * clamp01(kmh / brakeMarksFromKmh)) : 0.0f;
    const auto& wheels = driven.physics().wheels();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const platform::CarPhysics::Wheel& w = wheels[i];
        const int trail = static_cast<int>(i);
        float strength = 0;
        if (w.on_ground && kmh > 1.0f) {
            if (w.skid >= marksFrom) strength = 0.45f + 0.55f * clamp01((w.skid - marksFrom) / (1 - marksFrom));
            strength = std::max(strength, brake_mark);
            if (snow) strength = std::max(strength, snowTracks);
        }
        if (strength > 0) m->lay(trail, w.contact_point, w.contact_normal, strength);
        else if (m->field().open(trail)) m->lift(trail);
    }
}

// Water thrown up behind the rear wheels (powder in snow, less of it), more the faster the car goes.
void CarEffects::throw_spray(const SceneObject& car, const platform::DrivenCar& driven, float dt_s) {
    ParticleSystem* s = spray.get();
    if (!s) return;
    const EnvironmentLook* look = environment_ ? &environment_->look() : nullptr;
    const float amount = look ? std::max(look->wetness, snowy(*look) ? 0.5f : 0.0f) : 0.0f;
    const float kmh = std::abs(driven.speed_kmh());
    if (amount < 0.2f || kmh < sprayFromKmh) {
        spray_owed_ = 0;
        return;
    }
    spray_owed_ += sprayPerS * amount * std::min(1.6f, kmh / 100.0f) * dt_s;
    const int each = static_cast<int>(spray_owed_);
    if (each <= 0) return;
    spray_owed_ -= static_cast<float>(each);
    // Up and back from where the tyre meets the road, away from the way the car goes.
    Vec3 back = -car.forward();
    if (driven.forward_speed_mps() < 0) back = -back;
    s->object().set_rotation(Quat(Vec3(0, 1, 0), glm::normalize(back + Vec3(0, 0.7f, 0))));
    for (const platform::CarPhysics::Wheel& w : driven.physics().wheels()) {
        if (w.front || !w.on_ground) continue;
        s->object().set_position(w.contact_point + back * 0.35f + Vec3(0, 0.12f, 0));
        s->emit(static_cast<float>(each));
    }
}

// A puff from the exhaust at idle: beside the rear number plate, low under the bumper.
void CarEffects::puff_exhaust(const SceneObject& car, const platform::DrivenCar& driven) {
    ParticleSystem* e = exhaust.get();
    if (!e) return;
    const bool idling = driven.revs01() > 0.01f && std::abs(driven.speed_kmh()) < exhaustBelowKmh;
    if (idling) {
        if (exhaust_car_.id != car.id()) {
            // Looked up once for each car the player drives.
            exhaust_car_ = ObjectRef(const_cast<SceneObject*>(&car));
            plate_ = ObjectRef(car.find_child("plate_rear"));
        }
        const SceneObject* plate = plate_.get();
        const float rear_z = plate ? plate->local_position().z : -2.1f;
        const Vec3 local(0.45f, 0.32f, rear_z - 0.04f);
        e->object().set_position(car.position() + car.rotation() * local);
        e->object().set_rotation(Quat(Vec3(0, 1, 0), glm::normalize(-car.forward() + Vec3(0, 0.35f, 0))));
    }
    if (idling != e->emitting()) idling ? e->play() : e->stop();
}

}  // namespace rm::game
