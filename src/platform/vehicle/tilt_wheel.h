#pragma once
// Tilt steering for phones: the phone held like a steering wheel, turned about the axis out of
// its screen. Calibrated to how the phone is held when the drive starts (or when tilt steering
// comes on), so that any comfortable angle is straight ahead. The player's car reads every shown
// TiltWheel of the scene, as it does the TouchWheels. KNOB (optional) is a child that slides with
// the steering, so the player sees how far the car is turning.
#include "engine/core/component.h"
#include "engine/input/tilt.h"
#include "engine/scene/refs.h"
#include "platform/vehicle/sliding_knob.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

// The arithmetic of tilt steering, apart from any scene: readings in, steering out.
class TiltSteering {
public:
    static constexpr float kFullLockDeg = 30.0f;  // a turn this far from straight ahead is full lock, at sensitivity 1
    static constexpr float kDeadZoneDeg = 2.0f;   // a hand's tremor is no steering
    // With less of gravity than this in the screen's plane the phone lies too flat to tell a turn.
    static constexpr float kFlat = 0.35f;

    // The next usable reading becomes straight ahead.
    void recalibrate() { calibrated_ = false; }
    bool calibrated() const { return calibrated_; }
    // Steering for this reading, -1 (full left) .. 1 (full right); SENSITIVITY 0.5 .. 2 scales
    // how far a turn of the phone goes.
    float update(const TiltReading& reading, float sensitivity);
    float steer() const { return steer_; }
    float reference_deg() const { return reference_deg_; }

private:
    bool calibrated_ = false;
    float reference_deg_ = 0;
    float steer_ = 0;
};

class TiltWheel : public Component {
public:
    ObjectRef knob;
    float sensitivity = 1.0f;  // set from the player's setting (game/extras/touch_scheme)
    static void describe(TypeBuilder<TiltWheel>& t);

    // -1 .. 1; 0 while hidden or before a usable reading.
    float steer() const { return active() ? tilt_.steer() : 0.0f; }
    const TiltSteering& steering() const { return tilt_; }

    void on_enable() override { tilt_.recalibrate(); }
    void on_frame() override;

private:
    TiltSteering tilt_;
    SlidingKnob knob_;
};

}  // namespace rm::platform
