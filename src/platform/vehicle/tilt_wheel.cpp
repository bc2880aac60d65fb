/*
 * Turns gravity's direction in the screen's plane into a steering value each frame, measured from
 * the angle of the first usable reading, and slides the knob by the result.
 */
#include "platform/vehicle/tilt_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"

namespace rm::platform {

float TiltSteering::update(const TiltReading& reading, float sensitivity) {
    const float in_plane = glm::length(reading.down);
    // Returns before calibration, so an unusable reading centres the steering but never becomes
    // the reference.
    if (!reading.known || in_plane < kFlat) {
        steer_ = 0;
        return steer_;
    }
    // The turn of the screen: 0 with gravity straight down it, positive with the right edge low.
    const float angle = glm::degrees(std::atan2(reading.down.x, reading.down.y));
    if (!calibrated_) {
        reference_deg_ = angle;
        calibrated_ = true;
    }
    // Takes the short way round: from 170 to -170 degrees is 20, not -340.
    float turn = std::remainder(angle - reference_deg_, 360.0f);
    const float full = kFullLockDeg / std::clamp(sensitivity, 0.5f, 2.0f);
    const float past = std::max(0.0f, std::abs(turn) - kDeadZoneDeg);
    // The dead zone comes off both terms, so steering grows from 0 without a jump: at sensitivity
    // 1, 16 degrees gives 14 / 28 = 0.5.
    steer_ = std::copysign(std::min(1.0f, past / (full - kDeadZoneDeg)), turn);
    if (past == 0) steer_ = 0;
    return steer_;
}

void TiltWheel::describe(TypeBuilder<TiltWheel>& t) {
    t.field("knob", &TiltWheel::knob).optional();
    t.field("sensitivity", &TiltWheel::sensitivity).optional();
}

void TiltWheel::on_frame() {
    tilt_.update(world().input().tilt, sensitivity);
    knob_.place(knob.get(), object(), tilt_.steer());
}

}  // namespace rm::platform
