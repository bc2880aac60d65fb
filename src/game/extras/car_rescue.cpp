#include "game/extras/car_rescue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"
#include "game/extras/control_hints.h"
#include "platform/vehicle/player_car.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::game {

namespace {

// On its side or roof: the car's up axis leans more than 60 degrees from the vertical.
constexpr float kTippedUpY = 0.5f;
// Stuck: the throttle is down and the car moves slower than this.
constexpr float kStuckMps = 0.5f;
constexpr float kStuckThrottle = 0.1f;
// The rescued car is set down this far above the road (or where it lay), and drops onto its wheels.
constexpr float kLiftM = 0.6f;
// A car put back on a road from off it stands this far in from the road's side (the middle of
// the near lane of a two-lane road) and from the end of a road that ends.
constexpr float kLaneInsetM = 2.5f;
constexpr float kEndInsetM = 3.0f;

Vec3 flat_unit(const Vec3& v, const Vec3& fallback) {
    const Vec3 f(v.x, 0, v.z);
    const float len = glm::length(f);
    return len > 1e-3f ? f / len : fallback;
}

}  // namespace

RoadFootprint road_footprint(const SceneObject& piece) {
    // The asphalt of a road tile is a unit box scaled to the road's width and length; a piece
    // without one (a lane across a lot) is its own footprint.
    const SceneObject* surface = piece.find_child("Asphalt");
    const Mat4& m = (surface ? *surface : piece).world_matrix();
    RoadFootprint f;
    f.centre = Vec3(m[3]);
    f.along = flat_unit(Vec3(m[2]), Vec3(0, 0, 1));
    f.half_width = glm::length(Vec3(m[0])) / 2;
    f.half_length = glm::length(Vec3(m[2])) / 2;
    const auto* drawn = surface ? surface->get_component<MeshRenderer>() : nullptr;
    f.round = drawn && drawn->shape() == MeshShape::cylinder;
    return f;
}

Vec3 closest_on_road(const RoadFootprint& f, const Vec3& at, float inset_side, float inset_end) {
    const Vec3 across(f.along.z, 0, -f.along.x);
    const Vec3 d = at - f.centre;
    if (f.round) {
        const float r = std::max(0.0f, f.half_width - inset_side);
        const Vec3 flat(d.x, 0, d.z);
        const float len = glm::length(flat);
        return f.centre + (len > r ? flat * (r / len) : flat);
    }
    const float w = std::max(0.0f, f.half_width - inset_side);
    const float l = std::max(0.0f, f.half_length - inset_end);
    const float a = std::clamp(glm::dot(d, f.along), -l, l);
    const float c = std::clamp(glm::dot(d, across), -w, w);
    return Vec3(f.centre.x, f.centre.y, f.centre.z) + f.along * a + across * c;
}

SceneObject* nearest_road(SceneObject* roads, const Vec3& at, bool with_round) {
    if (!roads) return nullptr;
    SceneObject* best = nullptr;
    float best_d = 0;
    for (SceneObject* piece : roads->children()) {
        const RoadFootprint f = road_footprint(*piece);
        if (f.round && !with_round) continue;
        const Vec3 p = closest_on_road(f, at, 0, 0);
        // A car over a round tile is over the roads running into it too: they give it a heading.
        const float flat = std::hypot(p.x - at.x, p.z - at.z) + (f.round ? 1e-3f : 0.0f);
        if (!best || flat < best_d) {
            best_d = flat;
            best = piece;
        }
    }
    return best;
}


Vec3 rescue_heading(const SceneObject& road, const Vec3& heading) {
    const Vec3 along = flat_unit(road.forward(), Vec3(0, 0, 1));
    const Vec3 across(along.z, 0, -along.x);
    const bool junction = road.name() == "Junction";
    Vec3 best = along;
    float best_dot = -2;
    for (const Vec3& d : {along, -along, across, -across}) {
        if (!junction && std::abs(glm::dot(d, across)) > 0.5f) continue;
        const float dot = glm::dot(d, heading);
        if (dot > best_dot) {
            best_dot = dot;
            best = d;
        }
    }
    return best;
}

const SceneObject& piece_to_face(SceneObject* roads, const SceneObject& nearest, const Vec3& at) {
    if (!road_footprint(nearest).round) return nearest;
    const SceneObject* along = nearest_road(roads, at, false);
    return along ? *along : nearest;
}

RescuePlace rescue_place(SceneObject* roads, const Vec3& pos, const Vec3& heading) {
    RescuePlace place{pos, heading};
    SceneObject* road = nearest_road(roads, pos);
    if (!road) return place;
    const RoadFootprint f = road_footprint(*road);
    place.heading = rescue_heading(piece_to_face(roads, *road, pos), heading);
    const Vec3 on = closest_on_road(f, pos, 0, 0);
    if (std::hypot(on.x - pos.x, on.z - pos.z) < 1e-3f) {
        // Already on the road (over it, on a ramp beside it, or on its roof on it): stood up
        // where it lies, never below the road.
        place.spot.y = std::max(pos.y, f.centre.y);
    } else {
        // Off the road (in a field, against the boundary wall): onto the road's near lane.
        place.spot = closest_on_road(f, pos, kLaneInsetM, kEndInsetM);
    }
    return place;
}

void CarRescue::describe(TypeBuilder<CarRescue>& t) {
    t.field("prompt", &CarRescue::prompt);
    t.field("roads", &CarRescue::roads).optional();
    t.field("promptText", &CarRescue::promptText).optional();
    t.op("Rescue", &CarRescue::Rescue);
}

void CarRescue::on_start() {
    show_prompt(false);
    write_prompt();
}

void CarRescue::write_prompt() {
    // The prompt names the key that rescues (R unless the player bound another, or only a pad
    // button), or on a touch screen says to tap it.
    prompt_for_touch_ = world().input().plays_by_touch() ? 1 : 0;
    if (Label* l = promptText.get()) l->set_text(hint_text(world(), Hint::rescue));
}

bool CarRescue::in_trouble(const SceneObject& car) const {
    const auto* controller = car.get_component<platform::VehicleController>();
    // A wrecked car or one whose controls are taken away is not the player's to rescue.
    if (!controller || !controller->controller_enabled()) return false;
    if (car.up().y < kTippedUpY) return true;
    return controller->fuel_input() > kStuckThrottle && std::abs(controller->forward_speed_mps()) < kStuckMps;
}

void CarRescue::on_frame() {
    if ((world().input().plays_by_touch() ? 1 : 0) != prompt_for_touch_) write_prompt();
    const float dt = world().time().frame_s;
    if (dt <= 0) return;  // a frozen game neither counts nor rescues
    const SceneObject* car = platform::find_player_car(world());
    if (car && in_trouble(*car)) trouble_s_ += dt;
    else trouble_s_ = 0;
    if ((trouble_s_ >= kRescueAfterS) != offered_) show_prompt(!offered_);
    const Input& in = world().input();
    if (offered_ && in.action_went_down("rescue")) Rescue();
}

void CarRescue::Rescue() {
    if (!offered_) return;
    SceneObject* car = platform::find_player_car(world());
    if (!car) return;
    const Vec3 pos = car->position();
    // A car on its roof points its nose anywhere; its belly-up forward still says where it went.
    const Vec3 heading = flat_unit(car->forward(), flat_unit(-car->up(), Vec3(0, 0, 1)));
    const RescuePlace place = rescue_place(roads.get(), pos, heading);
    car->set_position(place.spot + Vec3(0, kLiftM, 0));
    car->set_rotation(glm::angleAxis(std::atan2(place.heading.x, place.heading.z), Vec3(0, 1, 0)));
    if (auto* body = car->get_component<RigidBody>()) {
        body->set_velocity(Vec3(0));
        body->set_angular_velocity(Vec3(0));
    }
    trouble_s_ = 0;
    show_prompt(false);
}

void CarRescue::show_prompt(bool on) {
    offered_ = on;
    if (SceneObject* p = prompt.get(); p && p->shown_self() != on) p->set_shown(on);
}

}  // namespace rm::game
