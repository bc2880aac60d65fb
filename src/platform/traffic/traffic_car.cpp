#include "platform/traffic/traffic_car.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_path.h"
#include "platform/vehicle/bullet_math.h"
#include "platform/vehicle/player_car.h"
#include "platform/vehicle/road_ray.h"

namespace rm::platform {

namespace {

constexpr float kComfortBrake = 3.5f;  // m/s², how hard traffic plans to brake
constexpr float kFirmBrake = 6.0f;     // m/s², still fine for stopping at amber
constexpr float kLateralGrip = 3.0f;   // m/s², how fast traffic takes bends
constexpr float kBackOnLane_s = 4.0f;  // off its lane this long, a car is put back

float stopping_speed(float distance_m) { return std::sqrt(2 * kComfortBrake * std::max(distance_m, 0.0f)); }

Quat facing(const Vec3& dir) {
    Vec3 flat(dir.x, 0, dir.z);
    if (glm::length(flat) < 1e-4f) flat = Vec3(0, 0, 1);
    return glm::quatLookAtLH(glm::normalize(flat), Vec3(0, 1, 0));
}

}  // namespace

void TrafficCar::describe(TypeBuilder<TrafficCar>& t) {
    describe_setup(t);
    t.field("path", &TrafficCar::path).optional();
    t.field("cruiseSpeed_kmh", &TrafficCar::cruiseSpeed_kmh);
    t.field("gap_m", &TrafficCar::gap_m);
    t.field("length_m", &TrafficCar::length_m);
    t.field("lookAhead_m", &TrafficCar::lookAhead_m);
}

TrafficPath* TrafficCar::lane() { return path.get(); }

void TrafficCar::on_start() {
    DrivenCar::on_start();
    if (!path.get()) {
        // The nearest lane of the scene.
        float best = std::numeric_limits<float>::max();
        for (TrafficPath* p : world().find_all<TrafficPath>()) {
            int hint = -1;
            const float d = glm::length(p->point_at(p->project(object().position(), hint)) - object().position());
            if (d < best) {
                best = d;
                path = Ref<TrafficPath>(p);
            }
        }
    }
    if (TrafficPath* l = lane()) {
        s_m_ = l->project(object().position(), hint_);
        l->join(*this);
        joined_path_ = path;
        joined_ = true;
    }
}

void TrafficCar::on_enable() {
    DrivenCar::on_enable();
    if (started() && !joined_)
        if (TrafficPath* l = lane()) {
            l->join(*this);
            joined_path_ = path;
            joined_ = true;
        }
}

void TrafficCar::on_disable() {
    DrivenCar::on_disable();
    if (TrafficPath* l = joined_path_.get()) l->leave(*this);
    joined_ = false;
}

float TrafficCar::aim_speed(TrafficPath& l, float v) {
    const float cruise = (cruiseSpeed_kmh > 0 ? cruiseSpeed_kmh : l.speedLimit_kmh) / 3.6f;
    float target = cruise;
    holding_ = Holding::nothing;
    auto limit = [&](float speed, Holding why) {
        if (speed < target) {
            target = speed;
            holding_ = why;
        }
    };

    // Bends: the sharpest turn in the next stretch of lane, taken at a gentle sideways pull.
    const Vec3 here = l.direction_at(s_m_);
    for (float d : {8.0f, 16.0f, 24.0f}) {
        const float cos_turn = std::clamp(glm::dot(here, l.direction_at(s_m_ + d)), -1.0f, 1.0f);
        const float turn = std::acos(cos_turn);
        if (turn > 0.05f) limit(std::sqrt(kLateralGrip * d / turn), Holding::bend);
    }

    // The car ahead on the lane.
    float lead_d = 0;
    const TrafficCar* lead = l.car_ahead(*this, lead_d);
    if (lead) {
        const float gap = lead_d - 0.5f * (length_m + lead->length_m);
        limit(stopping_speed(gap - gap_m) + std::max(lead->forward_speed_mps(), 0.0f) * 0.5f *
                                                 std::clamp((gap - gap_m) / 10.0f, 0.0f, 1.0f),
              Holding::car_ahead);
    }

    // The next light: red stops the car before it, amber too if it can still stop in time.
    if (const TrafficPath::Stop* stop = l.next_stop(s_m_, 80)) {
        const TrafficLight& light = *stop->light.get();
        const float to_line = l.ahead_m(s_m_, stop->s_m) - 0.5f * length_m;
        const LightState state = light.state();
        const bool can_stop = v * v / (2 * kFirmBrake) <= to_line;
        if (to_line > -0.5f && (state == LightState::red || (state == LightState::amber && can_stop)))
            limit(stopping_speed(to_line - 1.0f), Holding::light);
    }

    // Anything with a body in the way: the player's car, a car crossing, something pushed onto
    // the road. The ray looks where the car is steering.
    if (RigidBody* own = body()) {
        const Vec3 fwd = object().forward();
        const Vec3 nose = object().position() + fwd * (0.5f * length_m + 0.2f) + Vec3(0, 0.6f, 0);
        Vec3 aim = l.point_at(s_m_ + 0.5f * length_m + std::min(lookAhead_m, 12.0f)) + Vec3(0, 0.6f, 0);
        Vec3 dir = aim - nose;
        dir.y = 0;
        dir = glm::length(dir) > 1e-3f ? glm::normalize(dir) : fwd;
        const float reach = std::max(lookAhead_m, 1.0f);
        RoadHit hit;
        if (cast_road_ray(*world().physics().bullet_world(), bt(nose), bt(nose + dir * reach), own->bullet_body(), hit) &&
            !hit.object->isStaticObject())
            limit(stopping_speed(static_cast<float>(hit.fraction) * reach - gap_m), Holding::obstacle);
    }
    return target;
}

DriveControls TrafficCar::controls(float) {
    DriveControls c;
    TrafficPath* l = lane();
    if (!l || l->length_m() <= 0) {
        c.brake = 1;
        target_mps_ = 0;
        return c;
    }
    s_m_ = l->project(object().position(), hint_);
    const float v = forward_speed_mps();

    // Steer for a point on the lane a little ahead, further at speed for a calm line.
    const float look = std::clamp(4.0f + 0.45f * std::abs(v), 5.0f, 14.0f);
    c.steer = steer_towards(l->point_at(s_m_ + look));

    target_mps_ = aim_speed(*l, v);
    const float err = target_mps_ - v;
    if (target_mps_ < 0.3f && v < 1.0f) c.brake = 1;  // stand on the brakes
    else if (err > 0.2f) c.drive = std::clamp(0.1f + err * 0.35f, 0.0f, 1.0f);
    else if (err < -0.5f) c.brake = std::clamp(-err * 0.3f, 0.05f, 1.0f);
    return c;
}

void TrafficCar::put_back(TrafficPath& l, float s) {
    place(l.point_at(s) + Vec3(0, 0.05f, 0), facing(l.direction_at(s)));
    hint_ = -1;
    s_m_ = l.project(l.point_at(s), hint_);
    off_lane_s_ = 0;
}

void TrafficCar::on_frame() {
    DrivenCar::on_frame();
    TrafficPath* l = lane();
    if (!l || !ready() || l->length_m() <= 0) return;
    const float dt = world().time().frame_s;

    // Knocked off the lane or over: back on it after a while, where it left it.
    const float off = glm::length(l->point_at(s_m_) - object().position());
    if (physics().upside_down() || off > 6.0f) off_lane_s_ += dt;
    else off_lane_s_ = 0;
    if (off_lane_s_ > kBackOnLane_s) put_back(*l, s_m_);

    // The end of an open lane: start again at its beginning once nobody stands there.
    if (!l->loop && s_m_ >= l->length_m() - 1.5f) {
        const Vec3 start = l->point_at(0);
        bool clear = true;
        for (const TrafficCar* o : l->cars())
            if (o != this && glm::length(o->object().position() - start) < 2 * length_m) clear = false;
        if (const SceneObject* player = find_player_car(world()))
            if (glm::length(player->position() - start) < 2 * length_m) clear = false;
        if (clear) put_back(*l, 0.5f);
    }
}

}  // namespace rm::platform
