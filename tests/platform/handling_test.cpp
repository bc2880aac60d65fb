// How the game's cars handle, measured on a flat test road as a road test would, against what a
// road car can do: the pull and top speed of the first car, a full-lock step at 100 km/h, a long
// bend, a handbrake drift caught by counter-steering, reverse, coasting, solid scenery, the chase
// camera, and that the catalogue's cars differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::VehicleController;

constexpr float kG = 9.81f;
const std::vector<std::string> kCars = {"car_sprinter", "car_bulldog", "car_comet", "car_tundra",
                                        "car_mamba",    "car_atlas",   "car_vortex", "car_phantom"};

class HandlingTest : public DrivingFixture {
protected:
    // The game's car NAME on the test road, with EXTRA objects (game templates may be used).
    void drive_car(const std::string& name, const std::string& extra = "") {
        game_templates("");
        scene("drive", std::string("{ \"objects\": [") + kGround + ", { \"name\": \"Car\", \"template\": \"" + name +
                           "\" }" + (extra.empty() ? "" : ", " + extra) + " ] }");
        make_world();
        load("drive");
        drive_s(0.5f);
    }
    float kmh() { return controller().forward_speed_mps() * 3.6f; }
    Vec3 right() { return glm::cross(Vec3(0, 1, 0), car().forward()); }
    float yaw_rate_deg() { return std::abs(body().angular_velocity().y) * 57.2958f; }
    // Full throttle from a standstill: seconds to TARGET_KMH, or LIMIT_S if it never gets there.
    float seconds_to(float target_kmh, float limit_s) {
        hold("w");
        float t = 0;
        for (; t < limit_s && kmh() < target_kmh; t += kDt) frames(1, kDt);
        return t;
    }
    // Full throttle for S seconds, the car brought back now and then so that it stays on the road.
    void flat_out(float s) {
        hold("w");
        for (int i = 0; i < static_cast<int>(s / kDt); ++i) {
            frames(1, kDt);
            if (car().position().z > 700) car().set_position(car().position() - Vec3(0, 0, 1400));
        }
    }
    void next_car() {
        for (const char* k : {"w", "s", "a", "d", "space"}) release(k);
        world->input().set_axis("steer", 0);
        fresh_start();
    }
};

// The first car of the garage: 0 to 100 km/h in about six seconds, about 150 km/h flat out.
TEST_F(HandlingTest, FirstCarPullsAndTopsOutAsItShould) {
    drive_car("car_sprinter");
    const float to_100 = seconds_to(100, 15);
    EXPECT_GT(to_100, 5.0f);
    EXPECT_LT(to_100, 7.0f);
    flat_out(60);
    EXPECT_GT(kmh(), 140);
    EXPECT_LT(kmh(), 160);
}

// A full lock held from 100 km/h. A road car on dry tarmac holds about 0.9 g at its very limit, and
// turns then at a/v = 18.5 °/s; a full lock from the keys asks for less than that limit so that
// the car stays in hand, turns without sliding, and in 1.5 s moves over less than the 6.5 m from
// the right lane of the game's 10 m road to its far edge (half the car's width taken off).
TEST_F(HandlingTest, FullLockAt100StaysWithinARoadCarsLimitsAndOnTheRoad) {
    for (const std::string& name : kCars) {
        SCOPED_TRACE(name);
        drive_car(name);
        launch(Vec3(0, 0, -400), 100 / 3.6f);
        hold("w");
        hold("a");
        float lateral = 0, yaw = 0, slip = 0;
        Vec3 v_before = body().velocity();
        for (int i = 0; i < static_cast<int>(1.5f / kDt); ++i) {
            frames(1, kDt);
            const Vec3 v = body().velocity();
            lateral = std::max(lateral, std::abs(glm::dot((v - v_before) / kDt, right())));
            v_before = v;
            yaw = std::max(yaw, yaw_rate_deg());
            slip = std::max(slip, slip_deg());
        }
        EXPECT_LT(lateral, 0.75f * kG) << "lateral acceleration, m/s²";
        EXPECT_GT(lateral, 0.25f * kG) << "but it does turn";
        EXPECT_LT(yaw, 18.5f) << "yaw rate, °/s";
        EXPECT_LT(slip, 4.0f) << "the tyres hold";
        EXPECT_LT(std::abs(car().position().x), 6.5f) << "still on the road";
        EXPECT_GT(std::abs(car().position().x), 1.0f) << "yet it moved over";
        next_car();
    }
}

// The on-screen ">" held for 1.2 s at 80 km/h: the wheels ease over rather than snapping to full
// lock, and the car changes lane (a lane is 5 m of the game's road) instead of leaving the road.
TEST_F(HandlingTest, TouchSteeringEasesInToALaneChange) {
    drive_car("car_sprinter",
              "{ \"name\": \"Canvas\", \"components\": [ { \"type\": \"UiScaler\" } ], \"children\": [ { \"name\": "
              "\"Right\", \"components\": [ { \"type\": \"RectLayout\", \"anchor\": \"bottom-left\", \"position\": [300, "
              "-100], \"size\": [160, 160] }, { \"type\": \"Image\" }, { \"type\": \"HoldButton\", \"control\": \"right\" } ] } ] }");
    world->input().screen_px = {1920, 1080};
    frames(1, kDt);
    launch(Vec3(0, 0, -400), 80 / 3.6f);
    hold("w");
    const Vec2 right_button = world->ui().rect_of(at("Canvas/Right")).center();
    world->input().pointer_down(right_button);
    drive_s(0.1f);
    const auto& car_physics = controller().physics();
    EXPECT_GT(car_physics.steer_angle_rad(), 0.0f);
    EXPECT_LT(car_physics.steer_angle_rad(), 0.4f * car_physics.steer_lock_rad()) << "easing in";
    drive_s(1.1f);
    world->input().pointer_up(right_button);
    EXPECT_GT(car().position().x, 1.0f) << "it moved over";
    EXPECT_LT(car().position().x, 5.0f) << "by about a lane";
    EXPECT_LT(slip_deg(), 4.0f);
}

// A long motorway bend (a steady part-lock on the stick) at 100 km/h: the car turns steadily, at
// the same rate from second to second, without sliding wide or tightening in.
TEST_F(HandlingTest, HoldsItsLineInALongBendAt100) {
    drive_car("car_sprinter");
    launch(Vec3(0, 0, -400), 100 / 3.6f);
    hold("w");
    auto stick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world->input().set_axis("steer", 0.35f);  // the pad reports its stick every frame
            frames(1, kDt);
        }
    };
    stick(75);
    std::vector<float> rates;
    float slip = 0;
    for (int i = 0; i < 4 * 50; ++i) {
        stick(1);
        rates.push_back(yaw_rate_deg());
        slip = std::max(slip, slip_deg());
    }
    const auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
    EXPECT_GT(*lo, 2.0f) << "it is turning";
    EXPECT_LT(*hi - *lo, 0.2f * *hi) << "at a steady rate";
    EXPECT_LT(slip, 3.0f);
    EXPECT_GT(kmh(), 85);
}

// The handbrake in a bend at 60 km/h lets the rear step out; steering into the slide then catches
// it (the driver steers the way the car slides while its tail still swings out, as a player does
// with the keys):
// the car points where it goes again and drives on. Hands off instead, it spins.
TEST_F(HandlingTest, HandbrakeStartsADriftThatCounterSteeringCatches) {
    auto drift = [&](bool counter_steer) {
        drive_car("car_comet");
        launch(Vec3(0, 0, -400), 60 / 3.6f);
        hold("w");
        hold("d");
        hold("space");
        float worst = 0;
        for (int i = 0; i < 45; ++i) {
            frames(1, kDt);
            worst = std::max(worst, slip_deg());
        }
        release("space");
        release("d");
        float settled_s = -1, slowest = 1000;
        for (int i = 0; i < 150; ++i) {
            // Where the car goes, seen from its nose: + to the right.
            const Vec3 v = body().velocity();
            const float side = glm::dot(v, right()) >= 0 ? 1.0f : -1.0f;
            const float slip = slip_deg() * side;
            release("a");
            release("d");
            // Into the slide while the car still swings round; straight again once it stops.
            const float swing = body().angular_velocity().y;  // + turning right
            if (counter_steer && slip < -3 && swing > 0.05f) hold("a");
            if (counter_steer && slip > 3 && swing < -0.05f) hold("d");
            frames(1, kDt);
            slowest = std::min(slowest, std::abs(kmh()));
            worst = std::max(worst, slip_deg());
            if (settled_s < 0 && slip_deg() < 4 && yaw_rate_deg() < 20) settled_s = static_cast<float>(i) * kDt;
        }
        const float end_slip = slip_deg();
        next_car();
        return std::make_tuple(worst, settled_s, end_slip, slowest);
    };
    const auto [worst, settled_s, end_slip, slowest] = drift(true);
    EXPECT_GT(worst, 15.0f) << "the rear came out";
    EXPECT_LT(worst, 75.0f) << "and was caught before the car turned round";
    EXPECT_GE(settled_s, 0.0f);
    EXPECT_LT(settled_s, 2.5f) << "caught within moments";
    EXPECT_LT(end_slip, 5.0f);
    EXPECT_GT(slowest, 15) << "and it drove on through the slide";
    const auto [spun, spun_settled_s, spun_slip, spun_slowest] = drift(false);
    EXPECT_LT(spun_slowest, slowest - 8) << "hands off, the car slides on round and scrubs its speed away";
}

// The brake pedal stops the car first and reverses only from a standstill, easing in; reverse
// tops out where a road car's reverse gear does, near 25 to 30 km/h.
TEST_F(HandlingTest, ReverseComesAfterTheStopWithoutALurchAndIsSlow) {
    drive_car("car_sprinter");
    launch(Vec3(0, 0, -400), 52 / 3.6f);
    hold("s");
    float stop_s = 0;
    for (; stop_s < 5 && controller().forward_speed_mps() > 0.05f; stop_s += kDt) frames(1, kDt);
    EXPECT_LT(stop_s, 3.0f);
    // From the standstill: the first second of reverse pulls gently, then the car backs up.
    float v_before = controller().forward_speed_mps(), hardest = 0;
    for (int i = 0; i < 50; ++i) {
        frames(1, kDt);
        const float v = controller().forward_speed_mps();
        hardest = std::max(hardest, (v_before - v) / kDt);
        v_before = v;
    }
    EXPECT_LT(hardest, 3.0f) << "m/s² backwards: no lurch";
    EXPECT_LT(kmh(), -3) << "it backs";
    drive_s(8);
    EXPECT_LT(kmh(), -22);
    EXPECT_GT(kmh(), -30);
}

// Lifting off at 140 km/h: engine braking, rolling resistance and the air slow the car to 60 km/h
// within 450 m (a car that sails on takes 650 m and more), yet far less hard than the brakes.
TEST_F(HandlingTest, LettingGoAt140SlowsTheCarNoticeably) {
    for (const std::string& name : kCars) {
        SCOPED_TRACE(name);
        drive_car(name);
        launch(Vec3(0, 0, -500), 140 / 3.6f);
        const float z0 = car().position().z;
        float t = 0;
        for (; t < 40 && kmh() > 60; t += kDt) frames(1, kDt);
        const float distance = car().position().z - z0;
        EXPECT_LT(distance, 450);
        EXPECT_GT(distance, 150);
        next_car();
    }
}

// Trees, lamp posts and houses stop the car where it meets them: it neither climbs them nor passes
// through, and the blow is known to the car with its strength.
TEST_F(HandlingTest, SolidSceneryStopsTheCarAndTheHitIsFelt) {
    struct Case {
        const char* templ;
        float front_z;  // where the object's near face stands, 20 m ahead of the car
        float x;        // off the car's middle line
    };
    const Case cases[] = {{"tree", 19.75f, 0.0f}, {"tree", 19.75f, 0.7f}, {"pine", 19.78f, -0.7f},
                          {"lamp", 19.89f, 0.0f}, {"building_house", 16.5f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " at x " + std::to_string(c.x));
        drive_car("car_sprinter", std::string("{ \"name\": \"Thing\", \"template\": \"") + c.templ +
                                      "\", \"position\": [" + std::to_string(c.x) + ", 0, 20] }");
        const auto serial = controller().physics().last_hit().serial;
        launch(Vec3(0, 0, 0), 50 / 3.6f);
        hold("w");
        float top_y = 0, lowest_up = 1, hardest = 0;
        for (int i = 0; i < 150; ++i) {
            frames(1, kDt);
            top_y = std::max(top_y, car().position().y);
            lowest_up = std::min(lowest_up, car().up().y);
            hardest = std::max(hardest, controller().physics().last_hit().strength_mps);
        }
        release("w");
        EXPECT_LT(top_y, 0.25f) << "it did not climb";
        EXPECT_GT(lowest_up, 0.9f) << "nor tip up";
        EXPECT_LT(car().position().z, c.front_z) << "nor pass through";
        EXPECT_LT(std::abs(kmh()), 15) << "it stopped there";
        EXPECT_GT(controller().physics().last_hit().serial, serial);
        EXPECT_GT(hardest, 5.0f) << "a blow at 50 km/h";
        next_car();
    }
}

// Driving along on an open road gives no hit; a gentle touch is a light one.
TEST_F(HandlingTest, OnlyBlowsCountAsHits) {
    drive_car("car_sprinter", "{ \"name\": \"Wall\", \"template\": \"barrier\", \"position\": [0, 0, 30], \"rotation\": [0, 90, 0] }");
    flat_out(2);
    release("w");
    EXPECT_EQ(controller().physics().last_hit().serial, 0u) << "the wheels' road is no hit";
    car().set_position(Vec3(0, 0, 27));
    body().set_velocity(Vec3(0, 0, 1.5f));
    drive_s(3);
    const auto& hit = controller().physics().last_hit();
    EXPECT_EQ(hit.serial, 1u);
    EXPECT_LT(hit.strength_mps, 2.5f);
    EXPECT_LT(hit.normal.z, -0.7f) << "pushing the car back";
}

// The chase camera backing towards a wall: it comes in along the line to the car and stays in
// front of the wall, never inside the car; driven away again, it eases back out.
TEST_F(HandlingTest, ChaseCameraStaysOutOfWallsAndOutOfTheCar) {
    drive_car("car_sprinter",
              "{ \"name\": \"Wall\", \"position\": [0, 3, -4], \"components\": [ { \"type\": \"BoxCollider\", "
              "\"size\": [30, 6, 1] } ] }, { \"name\": \"Camera\", \"components\": [ { \"type\": \"FollowCamera\" } ] }");
    SceneObject& cam = at("Camera");
    auto inside_wall = [&] { return cam.position().z < -3.5f + 0.05f && cam.position().z > -4.5f - 0.05f && cam.position().y < 6; };
    auto from_car = [&] { return glm::length(cam.position() - (car().position() + Vec3(0, 1, 0))); };
    float nearest = 100;
    for (int i = 0; i < 100; ++i) {
        frames(1, kDt);
        EXPECT_FALSE(inside_wall());
        EXPECT_GT(cam.position().z, -3.5f) << "on the car's side of the wall";
        nearest = std::min(nearest, from_car());
    }
    EXPECT_GT(nearest, 2.5f) << "outside the car";
    // Backing up to the wall brings the camera in further.
    hold("s");
    for (int i = 0; i < 150; ++i) {
        frames(1, kDt);
        EXPECT_GT(cam.position().z, -3.5f);
        nearest = std::min(nearest, from_car());
    }
    release("s");
    EXPECT_GT(nearest, 2.5f);
    // Away from the wall: the camera goes back out to its distance, not in one jump.
    hold("w");
    drive_s(1.5f);
    release("w");
    const float soon = from_car();
    drive_s(4);
    EXPECT_GT(from_car(), soon + 0.5f);
    EXPECT_GT(from_car(), 6.0f);
}

// A car standing between the driver and a wall behind: the camera neither comes in for the car
// nor loses the wall beyond it.
TEST_F(HandlingTest, ChaseCameraSeesAWallBeyondACarBehind) {
    const std::string parked = "{ \"name\": \"Parked\", \"position\": [0, 1.5, -3.5], \"components\": [ { \"type\": "
                               "\"BoxCollider\", \"size\": [4, 3, 0.6] }, { \"type\": \"RigidBody\", \"mass\": 1500 } ] }";
    const std::string camera = "{ \"name\": \"Camera\", \"components\": [ { \"type\": \"FollowCamera\" } ] }";
    const std::string wall = "{ \"name\": \"Wall\", \"position\": [0, 3, -5.5], \"components\": [ { \"type\": "
                             "\"BoxCollider\", \"size\": [30, 6, 1] } ] }";
    drive_car("car_sprinter", parked + ", " + camera + ", " + wall);
    for (int i = 0; i < 60; ++i) {
        frames(1, kDt);
        ASSERT_GT(at("Camera").position().z, -5.0f) << "on the car's side of the wall, frame " << i;
    }
    at("Wall").set_position(Vec3(0, 3, -40));
    drive_s(4);
    EXPECT_LT(at("Camera").position().z, -5.5f) << "the car behind does not hold the camera in";
}

// The catalogue's dearer cars are felt: quicker, faster, more grip in the same full-lock step.
TEST_F(HandlingTest, DearerCarsDriveDifferently) {
    struct Figures {
        float to_100_s, top_kmh;
    };
    auto measure = [&](const char* name) {
        drive_car(name);
        Figures f{};
        f.to_100_s = seconds_to(100, 15);
        flat_out(60);
        f.top_kmh = kmh();
        next_car();
        return f;
    };
    const Figures first = measure("car_sprinter");
    const Figures sports = measure("car_phantom");
    const Figures heavy = measure("car_atlas");
    EXPECT_LT(sports.to_100_s, first.to_100_s - 1.5f);
    EXPECT_GT(sports.top_kmh, first.top_kmh + 40);
    EXPECT_GT(heavy.to_100_s, sports.to_100_s + 2);
}

}  // namespace
}  // namespace rm::test
