// Tilt steering from made-up sensor readings: what the browser's orientation and a phone's
// accelerometer say in the screen's plane however the phone is turned, and how a reading becomes
// steering (calibration, dead zone, sensitivity, a turn across the half-circle, a flat phone).
#include "platform/vehicle/tilt_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/tilt.h"

namespace rm {
namespace {

constexpr float kG = 9.80665f;

void expect_down(const TiltReading& r, Vec2 want, const char* what) {
    EXPECT_TRUE(r.known) << what;
    EXPECT_NEAR(r.down.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(r.down.y, want.y, 1e-4f) << what;
}

TEST(Tilt, SensorsGiveGravityInTheScreensPlaneHoweverThePhoneIsTurned) {
    const float s20 = std::sin(glm::radians(20.0f)), c20 = std::cos(glm::radians(20.0f));
    expect_down(tilt_from_orientation(90, 0, 0), {0, 1}, "upright");
    expect_down(tilt_from_orientation(0, 0, 0), {0, 0}, "flat on a table");
    expect_down(tilt_from_orientation(0, -90, 90), {0, 1}, "sideways, upright");
    expect_down(tilt_from_orientation(0, 90, 270), {0, 1}, "sideways the other way, upright");
    expect_down(tilt_from_accelerometer({0, kG, 0}, 0), {0, 1}, "accelerometer, upright");
    expect_down(tilt_from_accelerometer({0, -kG, 0}, 180), {0, 1}, "accelerometer, upside down");
    expect_down(tilt_from_accelerometer({-kG, 0, 0}, 270), {0, 1}, "accelerometer, sideways");
    // Sideways with the screen's right edge 20° low: gravity leans to the screen's right.
    expect_down(tilt_from_accelerometer({kG * c20, kG * s20, 0}, 90), {s20, c20}, "accelerometer, turned right");
}

TiltReading at(float deg, float g = 1.0f) {
    return {true, {g * std::sin(glm::radians(deg)), g * std::cos(glm::radians(deg))}};
}

TEST(TiltSteering, StraightAheadIsHowThePhoneWasHeldWhenItStarted) {
    platform::TiltSteering t;
    EXPECT_EQ(t.update({}, 1), 0) << "no sensor";
    EXPECT_EQ(t.update(at(10, 0.2f), 1), 0) << "lying flat";
    EXPECT_FALSE(t.calibrated());
    EXPECT_EQ(t.update(at(25), 1), 0);
    EXPECT_TRUE(t.calibrated());
    EXPECT_NEAR(t.reference_deg(), 25, 1e-3);
    struct Case {
        float deg, sensitivity, steer;
    };
    const Case cases[] = {
        {26.5f, 1, 0},        // inside the dead zone
        {25 + 16, 1, 0.5f},   // (16 - 2) / (30 - 2)
        {25 - 16, 1, -0.5f},
        {25 + 13, 1.25f, 0.5f},
        {25 + 60, 1, 1},      // past full lock
        {25 + 8.5f, 5, 0.5f},   // sensitivity at most 2: full lock 15°
        {25 + 31, 0.1f, 0.5f},  // at least 0.5: full lock 60°
    };
    for (const Case& c : cases) EXPECT_NEAR(t.update(at(c.deg), c.sensitivity), c.steer, 1e-3) << c.deg << " " << c.sensitivity;
    t.recalibrate();
    t.update(at(-40), 1);
    EXPECT_NEAR(t.update(at(-40 + 16), 1), 0.5f, 1e-3) << "a new start takes the new hold";
}

TEST(TiltSteering, ATurnAcrossTheHalfCircleIsSmall) {
    platform::TiltSteering t;
    t.update(at(175), 1);
    EXPECT_NEAR(t.update(at(-169), 1), 0.5f, 1e-3) << "175° to 191° is 16° to the right";
}

}  // namespace
}  // namespace rm
