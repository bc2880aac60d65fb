// The driving aids as the car feels them: anti-lock brakes, traction control, manual gears and
// the steering sensitivity. The defaults are what every other car test drives with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::VehicleController;

const char* kSnow = "{ \"name\": \"Weather\", \"components\": [ { \"type\": \"SurfaceGrip\", \"grip\": 0.45 } ] }";

class DrivingAidsTest : public DrivingFixture {
protected:
    // Runs SECONDS of physics, calling EACH after every frame.
    void drive_watching(float seconds, const std::function<void()>& each) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            frames(1, kDt);
            each();
        }
    }
    float skid(std::size_t a, std::size_t b) {
        return std::max(controller().physics().wheels()[a].skid, controller().physics().wheels()[b].skid);
    }
};

TEST_F(DrivingAidsTest, WithoutAntiLockAHardStopOnSnowLocksTheFrontWheels) {
    for (const bool abs : {true, false}) {
        SCOPED_TRACE(abs ? "ABS on" : "ABS off");
        fresh_start();
        make_scenes(kSnow);
        load_index(2);
        VehicleController::Aids aids;
        aids.anti_lock = abs;
        controller().set_aids(aids);
        launch(Vec3(0, 0.05f, 0), 22);
        hold("s");
        float most = 0;
        drive_watching(1.0f, [&] { most = std::max(most, skid(0, 1)); });
        release("s");
        if (abs) EXPECT_EQ(most, 0.0f);
        else EXPECT_GT(most, platform::CarPhysics::kSkidHeard);
    }
}

TEST_F(DrivingAidsTest, WithoutTractionControlFullThrottleOnSnowSpinsTheDrivenWheels) {
    float speed_with_tc = 0;
    for (const bool tc : {true, false}) {
        SCOPED_TRACE(tc ? "traction control on" : "traction control off");
        fresh_start();
        make_scenes(kSnow);
        load_index(2);
        VehicleController::Aids aids;
        aids.traction_control = tc;
        controller().set_aids(aids);
        hold("w");
        float most = 0;
        drive_watching(2.0f, [&] { most = std::max(most, skid(2, 3)); });
        release("w");
        if (tc) {
            EXPECT_EQ(most, 0.0f);
            speed_with_tc = controller().speed_kmh();
        } else {
            EXPECT_GT(most, platform::CarPhysics::kSkidHeard);
            EXPECT_LT(controller().speed_kmh(), speed_with_tc);  // a spinning tyre pulls less
        }
    }
}

TEST_F(DrivingAidsTest, AManualGearHoldsUntilShiftedAndStopsPullingAtItsTopSpeed) {
    make_scenes();
    load_index(2);
    VehicleController::Aids aids;
    aids.manual_gears = true;
    controller().set_aids(aids);
    hold("w");
    drive_watching(6.0f, [] {});
    // First of five gears on a car of 180 km/h: the limiter at 36 km/h.
    EXPECT_EQ(controller().gear(), 1);
    EXPECT_LT(controller().speed_kmh(), 37.0f);
    EXPECT_GT(controller().speed_kmh(), 30.0f);

    for (int i = 0; i < 6; ++i) {  // past the top gear stays in the top gear
        world->input().key_down("x");
        frames(1, kDt);
        world->input().key_up("x");
    }
    EXPECT_EQ(controller().manual_gear(), controller().gears);
    world->input().key_down("z");
    frames(2, kDt);  // the shift reaches the gearbox in the next physics step
    world->input().key_up("z");
    EXPECT_EQ(controller().gear(), controller().gears - 1);
    // Fourth gear from 36 km/h: the car lugs, but it does pick up speed.
    const float before = controller().speed_kmh();
    drive_watching(3.0f, [] {});
    EXPECT_GT(controller().speed_kmh(), before + 5.0f);
}

TEST_F(DrivingAidsTest, SteeringSensitivityScalesHowFarTheKeysTurnTheWheels) {
    const struct {
        float sensitivity;
        float share;  // of the normal angle at full lock
    } cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {0.1f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        fresh_start();
        make_scenes();
        load_index(2);
        VehicleController::Aids aids;
        aids.steer_sensitivity = c.sensitivity;
        controller().set_aids(aids);
        hold("d");
        drive_watching(1.0f, [] {});
        release("d");
        const float full = 35.0f * 3.14159265f / 180.0f;
        EXPECT_NEAR(controller().physics().steer_angle_rad(), full * c.share, 0.01f);
    }
}

}  // namespace
}  // namespace rm::test
