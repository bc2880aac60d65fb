#pragma once
// The physical car under every driven car of the game (the player's, traffic, police): a Bullet
// raycast vehicle on the car's RigidBody, with an automatic gearbox, a power curve, brakes, a
// handbrake that lets the rear wheels go, engine braking, air drag and rolling resistance,
// steering whose lock shrinks with speed (and opens up into a slide, so that a drift can be
// caught), per-wheel skid amounts for tyre sounds, and the hits its body takes. Drivers (a
// person's input, a traffic or police brain) only hand it DriveControls once per physics step.
//
// Axes: a car's own +Z is forward, +X right, +Y up, like every scene object. The wheels are the
// car's named wheel objects; they are steered and sprung visually from the simulation each frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/refs.h"
#include "engine/scene/type_registry.h"

class btDiscreteDynamicsWorld;
class btRaycastVehicle;
class btVehicleRaycaster;
class btActionInterface;

namespace rm {
class RigidBody;
class PhysicsWorld;
class SceneObject;
}  // namespace rm

namespace rm::platform {

// How a car is built and how strong it is; configured on the car's root in its template.
struct CarSetup {
    float mass = 1200;                  // kg; written into the car's RigidBody when it starts
    float engineForce_N = 7000;         // pull at the driven wheels at low speed, all together
    float brakeForce_N = 12000;         // foot brake, all wheels together (60 % front)
    float handbrakeForce_N = 9000;      // on the rear wheels
    float handbrakeGrip = 0.45f;        // share of the rear tyres' grip left while the handbrake is on
    float maxSteerAngle_deg = 35;       // front wheels, at low speed
    // Share of the tyres' grip that a full lock asks for at speed (100 km/h and more); at walking
    // pace it is kLowSpeedLockGrip. The lock shrinks with speed so that this is what a full lock
    // turns: quick in town, calm on the motorway.
    float highSpeedSteer = 0.35f;
    float maxSpeed_kmh = 180;           // design top speed: the pull fades out towards it
    float reverseSpeed_kmh = 27;
    int gears = 5;
    std::string drivenWheels = "rear";  // "rear", "front" or "all"
    // Wheel objects by path below the car's root; those ahead of the middle steer.
    std::vector<std::string> wheels{"Wheels/FL", "Wheels/FR", "Wheels/RL", "Wheels/RR"};
    float wheelRadius_m = 0;            // 0: half the wheel object's diameter (its x scale)
    float suspensionRestLength_m = 0.3f;
    float suspensionTravel_m = 0.25f;
    float suspensionStiffness = 30;     // N/m per kg of car; the car sits g / (wheels × this) low
    float suspensionDamping = 0.6f;     // share of critical damping
    float grip = 1.5f;                  // tyre friction on a dry road; scenes scale it (snow, rain)
    float airDrag = 0.42f;              // N per (m/s)²
    float rollingResistance = 0.015f;   // share of the car's weight
    // Lifting off the pedal in gear: the engine holds the car back by this share of its weight
    // at the top of the revs, and by a third of it near idle.
    float engineBraking = 0.18f;
    // Lamp objects by path below the car's root, shown while the car brakes or drives backwards
    // (absent ones are simply not there to light).
    std::string brakeLamps = "lamp_brake";
    std::string reverseLamps = "lamp_reverse";
    // The indicator lamps (left, right): the car has no switch for them, so they blink as a driver
    // would signal, while the car turns hard at low speed (a junction, a car park), and a moment
    // after.
    std::string indicatorLeft = "lamp_indicator_l";
    std::string indicatorRight = "lamp_indicator_r";

    // Adds these fields to the type description of a car component T (which derives from this).
    template <class T>
    static void describe_setup(TypeBuilder<T>& t) {
        t.field("mass", static_cast<float T::*>(&CarSetup::mass));
        t.field("engineForce_N", static_cast<float T::*>(&CarSetup::engineForce_N));
        t.field("brakeForce_N", static_cast<float T::*>(&CarSetup::brakeForce_N));
        t.field("handbrakeForce_N", static_cast<float T::*>(&CarSetup::handbrakeForce_N));
        t.field("handbrakeGrip", static_cast<float T::*>(&CarSetup::handbrakeGrip));
        t.field("maxSteerAngle_deg", static_cast<float T::*>(&CarSetup::maxSteerAngle_deg));
        t.field("highSpeedSteer", static_cast<float T::*>(&CarSetup::highSpeedSteer));
        t.field("maxSpeed_kmh", static_cast<float T::*>(&CarSetup::maxSpeed_kmh));
        t.field("reverseSpeed_kmh", static_cast<float T::*>(&CarSetup::reverseSpeed_kmh));
        t.field("gears", static_cast<int T::*>(&CarSetup::gears));
        t.field("drivenWheels", static_cast<std::string T::*>(&CarSetup::drivenWheels));
        t.field("wheels", static_cast<std::vector<std::string> T::*>(&CarSetup::wheels));
        t.field("wheelRadius_m", static_cast<float T::*>(&CarSetup::wheelRadius_m));
        t.field("suspensionRestLength_m", static_cast<float T::*>(&CarSetup::suspensionRestLength_m));
        t.field("suspensionTravel_m", static_cast<float T::*>(&CarSetup::suspensionTravel_m));
        t.field("suspensionStiffness", static_cast<float T::*>(&CarSetup::suspensionStiffness));
        t.field("suspensionDamping", static_cast<float T::*>(&CarSetup::suspensionDamping));
        t.field("grip", static_cast<float T::*>(&CarSetup::grip));
        t.field("airDrag", static_cast<float T::*>(&CarSetup::airDrag));
        t.field("rollingResistance", static_cast<float T::*>(&CarSetup::rollingResistance));
        t.field("engineBraking", static_cast<float T::*>(&CarSetup::engineBraking));
        t.field("brakeLamps", static_cast<std::string T::*>(&CarSetup::brakeLamps));
        t.field("reverseLamps", static_cast<std::string T::*>(&CarSetup::reverseLamps));
        t.field("indicatorLeft", static_cast<std::string T::*>(&CarSetup::indicatorLeft));
        t.field("indicatorRight", static_cast<std::string T::*>(&CarSetup::indicatorRight));
    }
};

// What a driver asks of the car for one physics step.
struct DriveControls {
    float drive = 0;         // -1..1: share of full pull forwards (+) or in reverse (−)
    float brake = 0;         // 0..1 foot brake
    float steer = 0;         // -1..1, + to the right: share of the angle allowed at this speed
    bool handbrake = false;
    bool engine_on = true;   // off: no pull, no engine braking, revs at 0
    // Driving aids. Anti-lock brakes and traction control keep brake and pull within the tyres'
    // grip; without them a wheel can lock or spin. A manual gear (1..gears) replaces the automatic
    // gearbox going forwards: the engine pulls weakly far below the gear's speed and not at all
    // past it.
    bool anti_lock = true;
    bool traction_control = true;
    int manual_gear = 0;     // 0: the automatic gearbox
};

// Called from inside the physics step, once per car, before the car's wheels are worked out.
class CarStepListener {
public:
    virtual void physics_step(float dt_s) = 0;

protected:
    ~CarStepListener() = default;
};

class CarPhysics {
public:
    CarPhysics();
    ~CarPhysics();
    CarPhysics(const CarPhysics&) = delete;
    CarPhysics& operator=(const CarPhysics&) = delete;

    // Builds the vehicle on BODY (on ROOT, the car's root object) from the wheel objects SETUP
    // names, in the car's current pose. False with WHY when there is nothing to drive on.
    bool build(SceneObject& root, RigidBody& body, const CarSetup& setup, std::string& why);
    bool built() const { return vehicle_ != nullptr; }
    // Takes part in the physics steps of WORLD, calling LISTENER in each; detach() ends it.
    void attach(PhysicsWorld& world, CarStepListener& listener);
    void detach();
    bool attached() const { return world_ != nullptr; }
    // The car's body is simulated right now (a body out of the world, or kinematic, is not).
    bool simulated() const;

    // One step: applies CONTROLS on a road of SURFACE_GRIP (1 dry) and moves the wheels.
    void drive(float dt_s, const DriveControls& controls, float surface_grip);
    // Wheel objects follow suspension, steering and rolling; once per frame is enough.
    void update_visuals();

    float forward_speed_mps() const;  // along the car's nose, − when rolling backwards
    float speed_mps() const;          // over the ground, whatever the direction
    int gear() const { return gear_; }        // −1 reverse, 0 neutral (engine off), 1.. forward
    float revs01() const { return revs01_; }  // 0 engine off, about 0.12 idling, 1 at the limit
    float steer_angle_rad() const { return steer_rad_; }
    // The largest front-wheel angle a full lock gives now, to either side (speed-sensitive).
    float steer_lock_rad() const { return lock_rad_; }
    float wheelbase_m() const { return wheelbase_m_; }

    // A hit: the car's body struck something solid (a tree, a wall, another car). Its strength is
    // the speed the blow took out of the car, in m/s; a scrape along a wall is a few tenths, a
    // tree at 50 km/h more than ten. One hit lasts while the blows go on, step after step, and its
    // strength is the hardest of them; SERIAL grows by one with every new hit, so that damage and
    // sounds that look once a frame notice each one.
    struct Hit {
        float strength_mps = 0;
        std::uint32_t serial = 0;
        Vec3 point{0, 0, 0};   // world, where the hardest blow landed
        Vec3 normal{0, 1, 0};  // world, pushing the car away from what it hit
    };
    const Hit& last_hit() const { return hit_; }
    // The blow in the last physics step alone, m/s (0 when nothing was struck).
    float hit_this_step_mps() const { return step_hit_mps_; }
    // The tyres' sliding (0..1) of the wheel that slides most, after the last step.
    float slip01() const;
    static constexpr float kHitStarts = 0.4f;  // m/s in one step: a blow begins a hit
    bool upside_down() const;  // tipped further than it can come back from by itself
    int wheels_on_ground() const;

    struct Wheel {
        ObjectRef object;
        Vec3 centre_local{0, 0, 0};  // wheel centre at rest, in the car's own space
        Quat base_rotation{1, 0, 0, 0};  // the wheel object's rotation relative to the car
        float radius_m = 0.35f;
        bool front = false;
        bool driven = false;
        float spin_rad = 0;
        float skid = 0;  // 0 gripping .. 1 sliding hard, after the last step
        bool wheelspin = false;  // asked for more pull than the tyre grips, without traction control
        // Where the tyre touches the ground after the last step (world); ON_GROUND false when the
        // wheel hangs in the air, and then the point is where it last touched.
        bool on_ground = false;
        Vec3 contact_point{0, 0, 0};
        Vec3 contact_normal{0, 1, 0};
    };
    const std::vector<Wheel>& wheels() const { return wheels_; }
    // A wheel slides enough to be heard.
    bool skidding(std::size_t wheel) const { return wheels_[wheel].skid > kSkidHeard; }
    static constexpr float kSkidHeard = 0.15f;

private:
    void update_gear(float dt_s, const DriveControls& c, float v_fwd);
    float pull_N(const DriveControls& c, float v_fwd) const;
    void measure_skids(const DriveControls& c, float speed);
    float steer_for(float input, float v_fwd, float v_right, float grip, bool handbrake);
    void measure_hit();
    void catch_slide(float dt_s, const DriveControls& c, float v_fwd, float v_right);

    class Action;
    class GroundRays;
    CarSetup setup_;
    SceneObject* root_ = nullptr;
    RigidBody* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<GroundRays> rays_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    std::unique_ptr<Action> action_;
    std::vector<Wheel> wheels_;
    int rear_count_ = 0, front_count_ = 0, driven_count_ = 0;
    int gear_ = 1;
    float revs01_ = 0;
    float steer_rad_ = 0;
    float rear_grip_ = 1;  // share of the rear tyres' grip, down after the handbrake
    float lock_rad_ = 0;
    float wheelbase_m_ = 2.5f;
    Hit hit_;
    float step_hit_mps_ = 0;
    bool in_hit_ = false;  // blows landed in the steps just before
};

}  // namespace rm::platform
