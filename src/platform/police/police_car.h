#pragma once
// A police car: a DrivenCar that hunts the player's car. It drives for where the car will be a
// moment from now, steering round walls and buildings in the way, rams it, backs off and comes
// again, so that every hit is a contact of its own (the game counts them). A car stuck against a
// wall reverses out towards the side with more room; one on its roof is set back on its wheels
// after a while, and one wedged for good starts again where it came into the scene.
//
// With a patrol lane it drives the lane like traffic until the player comes within detectRange_m,
// and goes back to the lane once the player is further than loseRange_m. Without one it hunts from
// the start. Its colliders carry the tag "police".
//
// The siren and the engine are sounds the car makes itself, so they follow the car-sound setting as
// the player's car does: made with the stored number as their volume, and heard only if that was 1.
#include <string>

#include "engine/scene/refs.h"
#include "platform/vehicle/driven_car.h"

namespace rm {
class SoundSource;
}

namespace rm::platform {

class TrafficPath;

class PoliceCar : public DrivenCar {
public:
    ObjectRef target;               // optional: the car to hunt; empty: the player's car
    Ref<TrafficPath> patrolPath;    // optional
    float detectRange_m = 60;       // with a patrol lane: starts the chase
    float loseRange_m = 120;        // with a patrol lane: gives it up
    float chaseSpeed_kmh = 120;
    float patrolSpeed_kmh = 40;
    float backOff_s = 1.5f;         // reversing after a hit
    std::string sirenClip = "alarm";
    static void describe(TypeBuilder<PoliceCar>& t);

    enum class Mode { patrol, chase, back_off, unstick };
    Mode mode() const { return mode_; }
    // Hits on the player's car so far.
    int hits() const { return hits_; }

    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void on_disable() override;
    void on_collision_enter(const Contact& c) override;

protected:
    DriveControls controls(float dt_s) override;

private:
    SceneObject* quarry();
    DriveControls chase(const SceneObject& car, float dt_s);
    DriveControls patrol(TrafficPath& lane);
    float avoid_scenery(float v, float quarry_m);
    void set_siren(bool on);

    Mode mode_ = Mode::chase;
    float mode_left_s_ = 0;   // time left in back_off or unstick
    float stuck_s_ = 0;
    float upside_down_s_ = 0;
    float escape_steer_ = 0;
    float free_left_ = 1, free_right_ = 1;  // share of each feeler that is clear, last step
    int hits_ = 0;
    int hint_ = -1;
    int car_sound_at_creation_ = 0;
    float no_progress_s_ = 0;
    Vec3 progress_from_{0, 0, 0};  // where it was when it last got somewhere
    Vec3 home_position_{0, 0, 0};  // where it came into the scene
    Quat home_rotation_{1, 0, 0, 0};
    ObjectRef quarry_;
    Ref<SoundSource> siren_;
};

}  // namespace rm::platform
