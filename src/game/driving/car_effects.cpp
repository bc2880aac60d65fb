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
    t.field("otherMarks", &CarEffects::otherMarks).optional();
    t.field("othersWithin_m", &CarEffects::othersWithin_m).optional();
    t.field("othersAtOnce", &CarEffects::othersAtOnce).optional();
    t.field("othersSprayWithin_m", &CarEffects::othersSprayWithin_m).optional();
}

void CarEffects::on_start() {
    environment_ = Ref<Environment>(world().find_first<Environment>());
    // Tracks in snow have their own colour; the scene's colour is the rubber's on a bare road.
    if (environment_ && snowy(environment_->look()))
        for (GroundMarks* m : {marks.get(), otherMarks.get()})
            if (m) m->color = snowMarkColor;
}

void CarEffects::stop_all() {
    if (ParticleSystem* s = smoke.get(); s && s->emitting()) s->stop();
    if (ParticleSystem* e = exhaust.get(); e && e->emitting()) e->stop();
    if (GroundMarks* m = marks.get()) m->lift_all();
    for (int slot = 0; slot < static_cast<int>(others_.size()); ++slot) lift_car(slot);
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
    if (GroundMarks* m = marks.get()) lay_marks(*m, 0, *driven, player_);
    throw_spray(*car, *driven, dt, player_.spray_owed, 1.0f);
    other_cars(*car, dt);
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
void CarEffects::lay_marks(GroundMarks& m, int first_trail, const platform::DrivenCar& driven, Marker& state) {
    const bool snow = environment_ && snowy(environment_->look());
    const float kmh = std::abs(driven.speed_kmh());
    // A stop from speed marks the road all the way to where the car stands: faintly with anti-lock
    // brakes, which keep the wheels turning, black with locked wheels, and fainter as it slows.
    const platform::DriveControls& c = driven.last_controls();
    if (c.brake < 0.8f || kmh < 3.0f) state.braking_hard = false;
    else if (kmh >= brakeMarksFromKmh) state.braking_hard = true;
    const float brake_mark =
        state.braking_hard ? (c.anti_lock ? 0.45f : 0.85f) * (0.5f + 0.5f * clamp01(kmh / brakeMarksFromKmh)) : 0.0f;
    const auto& wheels = driven.physics().wheels();
    for (std::size_t i = 0; i < wheels.size() && i < static_cast<std::size_t>(kTrailsPerCar); ++i) {
        const platform::CarPhysics::Wheel& w = wheels[i];
        const int trail = first_trail + static_cast<int>(i);
        float strength = 0;
        if (w.on_ground && kmh > 1.0f) {
            if (w.skid >= marksFrom) strength = 0.45f + 0.55f * clamp01((w.skid - marksFrom) / (1 - marksFrom));
            strength = std::max(strength, brake_mark);
            if (snow) strength = std::max(strength, snowTracks);
        }
        if (strength > 0) m.lay(trail, w.contact_point, w.contact_normal, strength);
        else if (m.field().open(trail)) m.lift(trail);
    }
}

int CarEffects::others_marking() const {
    int n = 0;
    for (const Marker& o : others_) n += o.car.set() ? 1 : 0;
    return n;
}

void CarEffects::lift_car(int slot) {
    Marker& o = others_[static_cast<std::size_t>(slot)];
    if (GroundMarks* m = otherMarks.get())
        for (int i = 0; i < kTrailsPerCar; ++i) m->lift(slot * kTrailsPerCar + i);
    o = Marker{};
}

// The traffic and the police near the player's car: the nearest few keep a slot (and their
// trails) for as long as they stay among them, so that a car's ribbon runs on unbroken.
void CarEffects::other_cars(const SceneObject& player, float dt_s) {
    GroundMarks* m = otherMarks.get();
    const float mark_reach = m ? othersWithin_m : 0.0f;
    const float spray_reach = spray.get() ? othersSprayWithin_m : 0.0f;
    const float reach = std::max(mark_reach, spray_reach);
    const int at_once = std::clamp(othersAtOnce, 0, 64);
    near_.clear();
    if (at_once > 0 && reach > 0) {
        for (const char* tag : {"Traffic", "police"}) {
            world().collect_with_tag(tag, found_);
            for (SceneObject* car : found_) {
                if (car == &player) continue;
                const Vec3 d = car->position() - player.position();
                const float d2 = glm::dot(d, d);
                if (d2 > reach * reach) continue;
                const auto* driven = car->get_component<platform::DrivenCar>();
                if (driven && driven->ready() && driven->active()) near_.push_back({d2, car, driven});
            }
        }
        std::sort(near_.begin(), near_.end(), [](const Near& a, const Near& b) { return a.d2 < b.d2; });
        if (near_.size() > static_cast<std::size_t>(at_once)) near_.resize(static_cast<std::size_t>(at_once));
    }
    if (static_cast<int>(others_.size()) != at_once) {
        for (int slot = 0; slot < static_cast<int>(others_.size()); ++slot) lift_car(slot);
        others_.assign(static_cast<std::size_t>(at_once), Marker{});
    }
    // A car that is no longer among the nearest gives its slot back; its ribbons end where it was.
    for (int slot = 0; slot < at_once; ++slot) {
        const Marker& o = others_[static_cast<std::size_t>(slot)];
        if (!o.car.set()) continue;
        const SceneObject* held = o.car.get();
        bool still = false;
        for (std::size_t k = 0; k < near_.size() && !still; ++k) still = near_[k].car == held;
        if (!still) lift_car(slot);
    }
    for (const Near& n : near_) {
        // Its slot, or a free one (there are as many slots as cars kept).
        int slot = -1, free = -1;
        for (int s = 0; s < at_once && slot < 0; ++s) {
            const Marker& o = others_[static_cast<std::size_t>(s)];
            if (o.car.set() && o.car.id == n.car->id()) slot = s;
            else if (!o.car.set() && free < 0) free = s;
        }
        if (slot < 0) {
            if (free < 0) continue;
            slot = free;
            others_[static_cast<std::size_t>(slot)].car = ObjectRef(n.car);
        }
        Marker& o = others_[static_cast<std::size_t>(slot)];
        if (m && n.d2 <= mark_reach * mark_reach) {
            lay_marks(*m, slot * kTrailsPerCar, *n.driven, o);
        } else if (m) {
            for (int i = 0; i < kTrailsPerCar; ++i)
                if (m->field().open(slot * kTrailsPerCar + i)) m->lift(slot * kTrailsPerCar + i);
        }
        // The spray is one particle system for every car: the others throw half as much, and only
        // while it has half its room free, so that the player's own spray is never starved.
        const ParticleSystem* s = spray.get();
        if (s && n.d2 <= spray_reach * spray_reach && static_cast<int>(s->field().size()) * 2 < s->cap())
            throw_spray(*n.car, *n.driven, dt_s, o.spray_owed, 0.5f);
        else
            o.spray_owed = 0;
    }
}

// Water thrown up behind the rear wheels (powder in snow, less of it), more the faster the car goes.
void CarEffects::throw_spray(const SceneObject& car, const platform::DrivenCar& driven, float dt_s, float& owed,
                             float share) {
    ParticleSystem* s = spray.get();
    if (!s) return;
    const EnvironmentLook* look = environment_ ? &environment_->look() : nullptr;
    const float amount = look ? std::max(look->wetness, snowy(*look) ? 0.5f : 0.0f) : 0.0f;
    const float kmh = std::abs(driven.speed_kmh());
    if (amount < 0.2f || kmh < sprayFromKmh) {
        owed = 0;
        return;
    }
    owed += sprayPerS * share * amount * std::min(1.6f, kmh / 100.0f) * dt_s;
    const int each = static_cast<int>(owed);
    if (each <= 0) return;
    owed -= static_cast<float>(each);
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
