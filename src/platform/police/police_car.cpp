#include "platform/police/police_car.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "engine/physics/physics_world.h"
#include "platform/traffic/traffic_path.h"
#include "platform/vehicle/bullet_math.h"
#include "platform/vehicle/car_sounds.h"
#include "platform/vehicle/player_car.h"
#include "platform/vehicle/road_ray.h"

namespace rm::platform {

namespace {
constexpr float kStuck_s = 1.5f;       // pushing without moving this long: reverse out
constexpr float kUnstick_s = 1.2f;
constexpr float kUpright_s = 3.0f;     // on its roof this long: back on its wheels
constexpr float kNoProgress_s = 8.0f;  // hunting without getting anywhere this long: start again
}  // namespace

void PoliceCar::describe(TypeBuilder<PoliceCar>& t) {
    describe_setup(t);
    t.field("target", &PoliceCar::target).optional();
    t.field("patrolPath", &PoliceCar::patrolPath).optional();
    t.field("detectRange_m", &PoliceCar::detectRange_m);
    t.field("loseRange_m", &PoliceCar::loseRange_m);
    t.field("chaseSpeed_kmh", &PoliceCar::chaseSpeed_kmh);
    t.field("patrolSpeed_kmh", &PoliceCar::patrolSpeed_kmh);
    t.field("backOff_s", &PoliceCar::backOff_s);
    t.field("sirenClip", &PoliceCar::sirenClip);
}

void PoliceCar::on_create() {
    car_sound_at_creation_ = world().store().get_int("CarSoundOn");
    auto& s = object().add_component<SoundSource>();
    s.clip = sirenClip;
    // Heard from where the car is: louder as it closes in, higher while it comes, lower once past.
    s.spatial = true;
    s.reach_m = 15;
    s.loop = true;
    s.set_volume(static_cast<float>(car_sound_at_creation_));
    siren_ = Ref<SoundSource>(&s);
    // Its engine, by the same rule (platform/vehicle/car_sounds.h).
    object().add_component<CarSounds>().fit_engine(*this, car_sound_at_creation_);
}

void PoliceCar::set_siren(bool on) {
    SoundSource* s = siren_.get();
    if (!s) return;
    if (on && car_sound_at_creation_ == 1 && !s->playing()) s->play();
    if (!on && s->playing()) s->stop();
}

SceneObject* PoliceCar::quarry() {
    if (SceneObject* t = target.get()) return t;
    if (SceneObject* q = quarry_.get()) return q;
    SceneObject* found = find_player_car(world());
    if (found) quarry_ = ObjectRef(found);
    return found;
}

void PoliceCar::on_collision_enter(const Contact& c) {
    if (c.other_tag != "Player" || mode_ == Mode::patrol) return;
    ++hits_;
    // Back off and come again: a police car that only leans on the player's car would hit it once.
    mode_ = Mode::back_off;
    mode_left_s_ = backOff_s;
    escape_steer_ = 0;
}

DriveControls PoliceCar::chase(const SceneObject& car, float dt_s) {
    DriveControls c;
    Vec3 aim = car.position();
    const Vec3 to = aim - object().position();
    const float dist = glm::length(to);
    // Lead the target: where it will be by the time we could be there, within reason.
    if (const auto* body = car.get_component<RigidBody>()) {
        const Vec3 v = body->velocity();
        const float closing = std::max(forward_speed_mps(), 8.0f);
        aim += v * std::clamp(dist / closing, 0.0f, 1.2f);
    }
    const float v = forward_speed_mps();
    c.steer = std::clamp(steer_towards(aim) + avoid_scenery(v, dist), -1.0f, 1.0f);
    const float top = chaseSpeed_kmh / 3.6f;
    // Ease off for sharp turns at speed so that the car does not spin away from the target.
    const float turn = std::abs(c.steer);
    const float wanted = turn > 0.8f && v > 15 ? 15.0f : top;
    if (v < wanted) c.drive = 1;
    else if (v > wanted + 3) c.brake = 0.4f;

    // Pushing without getting anywhere (a wall, a kerb): reverse out, steering the other way.
    if (c.drive > 0 && std::abs(v) < 0.8f) stuck_s_ += dt_s;
    else stuck_s_ = 0;
    if (stuck_s_ > kStuck_s) {
        mode_ = Mode::unstick;
        mode_left_s_ = kUnstick_s;
        // Backing out with the wheels turned one way swings the nose the other way: towards the
        // side with more room.
        escape_steer_ = free_left_ > free_right_ ? 1.0f : -1.0f;
        stuck_s_ = 0;
    }
    return c;
}

// Two feelers ahead, to either side of the nose: a wall or a building on one side turns the car
// away from it, so that it drives round what stands between it and its quarry. Only scenery
// counts; cars, the quarry first of all, are there to be hit.
float PoliceCar::avoid_scenery(float v, float quarry_m) {
    const RigidBody* own = body();
    if (!own) return 0;
    const float reach = std::min(6.0f + 0.6f * std::abs(v), std::max(quarry_m - 2.0f, 3.0f));
    const Vec3 fwd = object().forward();
    const Vec3 nose = object().position() + fwd * 2.4f;
    // At bumper and at roof height: a kerb-high wall and the overhang of a ramp both stop a car.
    auto free_share = [&](float angle_rad) {
        const Vec3 dir = glm::angleAxis(angle_rad, Vec3(0, 1, 0)) * fwd;
        float share = 1.0f;
        for (float height : {0.5f, 1.2f}) {
            const Vec3 from = nose + Vec3(0, height, 0);
            RoadHit hit;
            if (cast_road_ray(*world().physics().bullet_world(), bt(from), bt(from + dir * reach), own->bullet_body(), hit) &&
                hit.object->isStaticObject())
                share = std::min(share, static_cast<float>(hit.fraction));
        }
        return share;
    };
    free_left_ = free_share(-0.5f);
    free_right_ = free_share(0.5f);
    return 1.5f * (free_right_ - free_left_);
}

DriveControls PoliceCar::patrol(TrafficPath& lane) {
    DriveControls c;
    const float s = lane.project(object().position(), hint_);
    const float v = forward_speed_mps();
    c.steer = steer_towards(lane.point_at(s + std::clamp(4.0f + 0.45f * std::abs(v), 5.0f, 14.0f)));
    const float want = patrolSpeed_kmh / 3.6f;
    if (v < want - 0.5f) c.drive = std::clamp(0.1f + (want - v) * 0.35f, 0.0f, 1.0f);
    else if (v > want + 1) c.brake = 0.3f;
    return c;
}

DriveControls PoliceCar::controls(float dt_s) {
    SceneObject* car = quarry();
    TrafficPath* lane = patrolPath.get();
    const float dist = car ? glm::length(car->position() - object().position()) : 1e9f;

    if (mode_ == Mode::back_off || mode_ == Mode::unstick) {
        mode_left_s_ -= dt_s;
        if (mode_left_s_ <= 0) mode_ = Mode::chase;
    }
    if (lane && (mode_ == Mode::chase || mode_ == Mode::patrol)) {
        if (mode_ == Mode::patrol && dist < detectRange_m) mode_ = Mode::chase;
        else if (mode_ == Mode::chase && dist > loseRange_m) mode_ = Mode::patrol;
    }
    if (!car && mode_ != Mode::patrol) mode_ = lane ? Mode::patrol : Mode::chase;

    DriveControls c;
    switch (mode_) {
    case Mode::patrol:
        if (lane) c = patrol(*lane);
        else c.brake = 1;
        break;
    case Mode::chase:
        if (car) c = chase(*car, dt_s);
        else c.brake = 1;
        break;
    case Mode::back_off:
    case Mode::unstick:
        c.drive = -1;
        c.steer = escape_steer_;
        if (forward_speed_mps() > 2) {  // still rolling into it: brake first
            c.drive = 0;
            c.brake = 1;
        }
        break;
    }
    return c;
}

void PoliceCar::on_start() {
    DrivenCar::on_start();
    home_position_ = object().position();
    home_rotation_ = object().rotation();
    progress_from_ = home_position_;
}

void PoliceCar::on_frame() {
    DrivenCar::on_frame();
    set_siren(mode_ != Mode::patrol);
    if (!ready()) return;
    const float dt = world().time().frame_s;

    // Wedged somewhere reversing does not get it out of (under an overhang, between two walls):
    // it starts again where it came into the scene.
    const SceneObject* car = quarry();
    const bool hunting = mode_ != Mode::patrol && car && glm::length(car->position() - object().position()) > 15;
    if (hunting && glm::length(object().position() - progress_from_) < 3) {
        no_progress_s_ += dt;
    } else {
        no_progress_s_ = 0;
        progress_from_ = object().position();
    }
    if (no_progress_s_ > kNoProgress_s) {
        place(home_position_, home_rotation_);
        mode_ = Mode::chase;
        no_progress_s_ = 0;
        progress_from_ = home_position_;
        return;
    }

    if (physics().upside_down()) upside_down_s_ += dt;
    else upside_down_s_ = 0;
    if (upside_down_s_ > kUpright_s) {
        const Vec3 f = object().forward();
        const Vec3 flat = glm::length(Vec3(f.x, 0, f.z)) > 1e-3f ? glm::normalize(Vec3(f.x, 0, f.z)) : Vec3(0, 0, 1);
        place(object().position() + Vec3(0, 1.0f, 0), glm::quatLookAtLH(flat, Vec3(0, 1, 0)));
        upside_down_s_ = 0;
    }
}

void PoliceCar::on_disable() {
    DrivenCar::on_disable();
    set_siren(false);
}

}  // namespace rm::platform
