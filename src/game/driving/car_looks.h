#pragma once
// A copy of a car that only draws: its objects with their poses and shown flags, and copies of its
// mesh renderers with copies of their materials. Colliders, bodies, controllers, sounds and lights
// stay behind, so the copy touches nothing and drives nothing. The ghost is such a copy made
// see-through and washed pale; the replay's car is a plain one.
#include <optional>

#include "engine/core/math.h"
#include "game/driving/recorder.h"

namespace rm {
class SceneObject;
class World;
}

namespace rm::game {

struct CarLooks {
    float alpha = 1;             // at most this much of every material shows
    float wash = 0;              // 0..1: how far every colour goes towards a pale blue
    std::optional<Vec3> paint;   // the body paint: the colour of the "Body" part's material
};

// The copy, made unattached under no parent and named as CAR; the caller attaches it.
SceneObject& copy_car_looks(World& world, const SceneObject& car, const CarLooks& looks);

// Puts a copy at POSE: the car, its wheels' turn and spin, its lights.
void pose_car(SceneObject& copy, const CarPose& pose);

// The body paint of CAR: the colour of its "Body" part's material (white without one).
Vec3 paint_of(const SceneObject& car);

}  // namespace rm::game
