#pragma once
// What every driven car shares, whoever drives it: the CarPhysics on the RigidBody of its own
// object, built when the car starts, taking part in physics while the component is active, and
// wheel objects that follow the simulation every frame. A driver derives from it and answers
// controls() in every physics step.
#include <string>

#include "engine/core/component.h"
#include "platform/vehicle/car_physics.h"

namespace rm {
class RigidBody;
}

namespace rm::platform {

class DrivenCar : public Component, public CarSetup, private CarStepListener {
public:
    // The car could be built and is in the physics steps.
    bool ready() const { return car_.attached(); }
    float speed_kmh() const { return car_.speed_mps() * 3.6f; }
    float forward_speed_mps() const { return car_.forward_speed_mps(); }
    int gear() const { return car_.gear(); }
    float revs01() const { return car_.revs01(); }
    // For the car's sounds and its damage: how hard the tyres slide (0..1, the wheel that slides
    // most) and the last blow the body took (see CarPhysics::Hit).
    float slip01() const { return car_.slip01(); }
    const CarPhysics::Hit& last_hit() const { return car_.last_hit(); }
    const CarPhysics& physics() const { return car_; }
    RigidBody* body() const { return body_; }
    // The road grip of the scene, read once when the car started (1 when the scene has none).
    float surface_grip() const { return surface_grip_; }
    // What the driver asked for in the last physics step.
    const DriveControls& last_controls() const { return last_; }

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

protected:
    // In each physics step, what the driver does now.
    virtual DriveControls controls(float dt_s) = 0;
    // In each physics step, after the wheels were worked out.
    virtual void after_step(float /*dt_s*/) {}

    // Steering share (-1..1) that points the nose at POINT (world), for the car's drivers.
    float steer_towards(const Vec3& point) const;
    // Puts the car at POSITION with ROTATION, standing still (a traffic car back on its lane, a
    // police car set back on its wheels).
    void place(const Vec3& position, const Quat& rotation);

private:
    void physics_step(float dt_s) override;

    void show_lamps();
    void light_indicator(int side, bool on);

    CarPhysics car_;
    DriveControls last_;
    ObjectRef brake_lamps_, reverse_lamps_;
    // The indicators (left, right): their lenses are lit by their own copy of the material while
    // they blink.
    ObjectRef indicators_[2];
    bool indicator_lit_[2] = {false, false};
    int signalling_ = 0;          // -1 left, +1 right, 0 none
    float signal_left_s_ = 0;     // how long it keeps blinking after the turn
    float signal_s_ = 0;          // since it began, for the rhythm
    RigidBody* body_ = nullptr;  // on our own object, so it lives as long as we do
    float surface_grip_ = 1;
};

// The scene's road grip: snow and rain scenes carry one with a grip below 1, and every car that
// starts in the scene scales its tyres' grip by it.
class SurfaceGrip : public Component {
public:
    float grip = 1;  // share of the dry road's grip
    static void describe(TypeBuilder<SurfaceGrip>& t) { t.field("grip", &SurfaceGrip::grip); }
};

}  // namespace rm::platform
