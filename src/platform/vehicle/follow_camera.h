#pragma once
// Keeps its own object (the scene's camera) behind and above the player's car, looking at it. The
// camera swings round after the car's heading with a little lag, so that bends are felt. Where a
// wall or a building stands between it and the car it comes in along the line to the car at once,
// and eases back out when the way is clear; it never goes inside the car: too close in, it rises
// over the car and looks down on it.
//
// Without a configured target it follows the player's car: the first VehicleController of the
// scene or, failing that, the root of the first object tagged "Player". The car loader makes the
// car after the scene has started, so the camera keeps looking each frame until it has one.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

class FollowCamera : public Component {
public:
    ObjectRef target;         // optional: the object to follow
    float distance = 6.5f;    // m behind the car
    float height = 2.4f;      // m above the car's origin
    float lookHeight = 1.0f;  // m above the car's origin, where the camera looks
    float smoothing = 4.0f;   // 1/s: how fast the camera swings round after the car; 0 rigid
    static void describe(TypeBuilder<FollowCamera>& t);

    // The object followed now, or nullptr while there is none.
    SceneObject* following() const { return followed_.get(); }
    void on_frame() override;

private:
    SceneObject* find_target();
    void place(SceneObject& car, float dt_s);
    float outside_car_m(SceneObject& car);

    ObjectRef followed_;
    bool placed_ = false;  // the first frame with a car puts the camera in place at once
    float yaw_rad_ = 0;    // the heading the camera looks along
    float height_m_ = 0;   // smoothed height of the car
    float distance_m_ = -1;  // from the look point along the line to the camera; −1: not yet
    ObjectRef sized_for_;    // the car outside_m_ was measured for
    float outside_m_ = 3.0f; // m from the look point that is outside the car
};

}  // namespace rm::platform
