// The player's car: pedals, reverse, steering, handbrake drift, the engine-off scenes, switching the
// controller off and on, the car-sound setting in its three places, road grip, touch and gamepad
// input, the follow camera and the dashboard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/refs.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::VehicleController;

// The fixture gives these tests their scenes, keys and measurements. A test first makes its
// scenes, then loads one by index; index 2 is the usual choice because the engine is already
// running there. A test that tries several cases calls fresh_start() between them.
class VehicleTest : public DrivingFixture {};

// ---- pedals and steering -------------------------------------------------------------------

TEST_F(VehicleTest, ThrottleDrivesForwardBrakeStopsAndThenReverses) {
    make_scenes();
    load_index(2);
    VehicleController& c = controller();
    drive_s(1);
    EXPECT_NEAR(car().position().z, 0, 0.05) << "a car nobody drives stays where it is";
    // The speed must be exactly zero, not just small, when the car stands.
    EXPECT_EQ(c.speed_kmh(), 0.0f);

    hold("w");
    drive_s(4);
    release("w");
    EXPECT_GT(car().position().z, 30);
    EXPECT_LT(std::abs(car().position().x), 0.5f) << "straight on";
    EXPECT_GT(c.speed_kmh(), 60);
    EXPECT_GE(c.gear(), 2) << "the gearbox changed up";

    // The pedal stays down through the braking loop and 2 s beyond it, because reverse comes from
    // holding the brake after the car has stopped.
    hold("s");
    float braking_s = 0;
    // Counts the time in frames of 0.02 s until the car has all but stopped, with a limit of 6 s
    // so that failing brakes end the loop. From 60 km/h, 16.7 m/s, the bounds of 1.5 and 3.5 s
    // stand for about 11 and 4.6 m/s².
    for (; braking_s < 6 && c.forward_speed_mps() > 0.5f; braking_s += kDt) frames(1, kDt);
    EXPECT_LT(braking_s, 3.5f) << "the brakes stop the car within seconds";
    EXPECT_GT(braking_s, 1.5f) << "but not at once";
    drive_s(2);
    release("s");
    EXPECT_LT(c.forward_speed_mps(), -1.0f) << "held on, the brake pedal reverses";
    EXPECT_EQ(c.gear(), -1);

    // The "up" key is the second binding of the throttle, so this step also checks that it does
    // the same as "w".
    hold("up");  // the throttle brakes a car that rolls backwards
    drive_s(1.5f);
    EXPECT_GT(c.forward_speed_mps(), -0.5f);
}

TEST_F(VehicleTest, SteeringTurnsTheCarAndItsFrontWheels) {
    struct Case {
        const char* key;
        float sign;  // + right
    };
    // Two keys steer each way. Multiplying by the sign lets one set of checks serve both sides.
    for (const Case& k : {Case{"d", 1}, Case{"right", 1}, Case{"a", -1}, Case{"left", -1}}) {
        SCOPED_TRACE(k.key);
        make_scenes();
        load_index(2);
        hold("w");
        // The car needs some speed first, since turned wheels do not change the heading of a car
        // that stands still.
        drive_s(1.5f);
        hold(k.key);
        drive_s(0.5f);
        // The front wheels point into the turn; the rear ones keep straight.
        // A wheel's axle is its cylinder's axis, its own y; the front axle turns against the rear.
        auto axle = [&](const char* wheel) { return glm::inverse(car().rotation()) * at(wheel).rotation() * Vec3(0, 1, 0); };
        // The axles are taken in the car's own frame, so the car's heading drops out. Both wheels
        // are on the left side and have the same axle direction when straight.
        const Vec3 front = axle("Car/Wheels/FL"), rear = axle("Car/Wheels/RL");
        // A signed angle about the vertical, positive to the right. With the rear axle at (-1, 0,
        // 0) and the wheel turned right by 0.1, the front axle is (-cos 0.1, 0, sin 0.1); the
        // cross product's y is sin 0.1 and the dot product is cos 0.1, which gives back 0.1
        // radians, or 5.7 degrees.
        const float wheel_turn = std::atan2(glm::cross(rear, front).y, glm::dot(rear, front));
        EXPECT_GT(k.sign * wheel_turn, 0.1f);
        // The absolute value is used because a cylinder's axis may point to either side of the
        // car.
        EXPECT_NEAR(std::abs(rear.x), 1, 0.01) << "the rear axle stays across the car";
        drive_s(1.0f);
        EXPECT_GT(k.sign * heading_deg(), 20);
        EXPECT_GT(k.sign * car().position().x, 1);
        fresh_start();
    }
}

// The game has no indicator switch: a car signals as a driver would, while it turns hard at
// town pace, towards the turn, blinking, and stops a moment after the wheel comes back.
TEST_F(VehicleTest, IndicatorsBlinkTowardsAHardTurnAtLowSpeedOnly) {
    // The lamps have to be part of the car template, so this test builds its own scenes instead of
    // calling make_scenes().
    std::string car = car_template("Player", "{ \"type\": \"VehicleController\" }");
    const std::string lamps =
        "{ \"name\": \"lamp_indicator_l\", \"components\": [ { \"type\": \"MeshRenderer\" } ] },"
        "{ \"name\": \"lamp_indicator_r\", \"components\": [ { \"type\": \"MeshRenderer\" } ], "
        "\"children\": [ { \"name\": \"lod1\", \"components\": [ { \"type\": \"MeshRenderer\" } ] } ] },";
    // The search finds the root's child list, the first in the text, and 13 is the length of the
    // searched words, so the lamps go in right after the opening bracket. Their text ends with a
    // comma because the body follows.
    car.replace(car.find("\"children\": [") + 13, 0, lamps);
    templ("test_car", car);
    for (int i = 0; i <= 2; ++i)
        scene("scene" + std::to_string(i), std::string("{ \"objects\": [") + kGround +
                                               ", { \"name\": \"Car\", \"template\": \"test_car\" } ] }");
    make_world();
    load_index(2);
    // A lamp counts as lit by the glow of the material in use. No material, or one without an
    // emission colour, counts as dark.
    auto lit = [&](const char* lamp) {
        const Material* m = at(lamp).get_component<MeshRenderer>()->material_in_use();
        return m && m->has_color("_EmissionColor") && m->color("_EmissionColor").r > 0.5f;
    };
    // Rolling off slowly with the wheel hard right: the right one blinks (its lens at every level),
    // the left stays dark.
    hold("w");
    // A short push on the throttle gives a slow roll; holding it longer would take the car out of
    // town pace.
    drive_s(0.4f);
    release("w");
    hold("d");
    int on = 0, changes = 0;
    bool was = false;
    // Watches 100 frames, 2 s. Each switch between lit and dark is a change, and the first
    // lighting counts too, so four changes mean at least two flashes. Being lit for 25 to 75
    // frames rules out a lamp that only flickers or hardly goes dark.
    for (int f = 0; f < 100; ++f) {
        frames(1, kDt);
        const bool now = lit("Car/lamp_indicator_r");
        EXPECT_EQ(now, lit("Car/lamp_indicator_r/lod1"));
        EXPECT_FALSE(lit("Car/lamp_indicator_l"));
        on += now;
        changes += now != was;
        was = now;
    }
    EXPECT_GE(changes, 4) << "it blinks, not just lights";
    EXPECT_GT(on, 25);
    EXPECT_LT(on, 75);
    // Straight again: off after a moment, and it stays off.
    release("d");
    // After the 1.5 s of grace the lamps are watched for 0.8 s. A blink that was still running
    // would show in that time, as the check above asks for four changes within 2 s.
    drive_s(1.5f);
    for (int f = 0; f < 40; ++f) {
        frames(1, kDt);
        EXPECT_FALSE(lit("Car/lamp_indicator_r") || lit("Car/lamp_indicator_l"));
    }
    // At speed a hard turn is a swerve, not a turn off the road: no signal.
    launch(Vec3(0, 0, 0), 25);
    // The car now moves at 25 m/s, or 90 km/h. Only the left lamp is checked, being the side the
    // car steers to.
    hold("a");
    for (int f = 0; f < 30; ++f) {
        frames(1, kDt);
        EXPECT_FALSE(lit("Car/lamp_indicator_l"));
    }
}

TEST_F(VehicleTest, HandbrakeLetsTheRearStepOutAndTheTyresSkid) {
    make_scenes();
    load_index(2);
    VehicleController& c = controller();
    // Both runs differ in nothing but the handbrake and the lane they use. The launch sets
    // position, rotation, speed and spin again, so the second run carries nothing over from the
    // first.
    auto turn_at_60 = [&](bool handbrake) {
        launch(Vec3(handbrake ? 20.0f : -20.0f, 0, -500), 16.7f);
        hold("w");
        hold("d");
        if (handbrake) hold("space");
        float worst_slip = 0;
        bool rear_skid = false;
        for (int i = 0; i < 45; ++i) {
            frames(1, kDt);
            worst_slip = std::max(worst_slip, slip_deg());
            // Wheels 2 and 3 are the rear ones: the template lists front left, front right, rear
            // left, rear right. One skidding frame in the 0.9 s is enough to set the flag.
            rear_skid = rear_skid || c.physics().skidding(2) || c.physics().skidding(3);
        }
        release("w");
        release("d");
        // Released in both runs, even where it was never pressed, so that no key reaches into the
        // next run.
        release("space");
        return std::make_pair(worst_slip, rear_skid);
    };
    const auto [grip_slip, grip_rear_skid] = turn_at_60(false);
    const auto [drift_slip, drift_rear_skid] = turn_at_60(true);
    EXPECT_LT(grip_slip, 6) << "without the handbrake the car goes where it points";
    EXPECT_FALSE(grip_rear_skid);
    EXPECT_GT(drift_slip, 15) << "with it the car slides sideways";
    EXPECT_TRUE(drift_rear_skid);
}

TEST_F(VehicleTest, GamepadAxesDriveAndSteer) {
    make_scenes();
    load_index(2);
    for (int i = 0; i < 100; ++i) {
        // The axes are set again before each frame. The first second is straight to gain speed; in
        // the second one the stick is half over to the left, and a left turn gives a negative
        // heading.
        world->input().set_axis("throttle", 1);
        world->input().set_axis("steer", i < 50 ? 0.0f : -0.5f);
        frames(1, kDt);
    }
    EXPECT_GT(controller().speed_kmh(), 30);
    EXPECT_LT(heading_deg(), -5) << "a half stick to the left turns left";
}

// ---- touch ---------------------------------------------------------------------------------

TEST_F(VehicleTest, OnScreenPedalsAndSteeringButtonsDriveWhileHeld) {
    // The "control" word ties a button to a pedal or a steering side. The buttons are 160 wide and
    // stand 200 apart, so a press in the middle of one cannot touch its neighbour.
    auto button = [](const char* name, const char* control, int x) {
        return std::string("{ \"name\": \"") + name + "\", \"components\": [ { \"type\": \"RectLayout\", \"anchor\": \"bottom-left\", \"position\": [" +
               std::to_string(x) + ", -100], \"size\": [160, 160] }, { \"type\": \"Image\" }, { \"type\": \"HoldButton\", \"control\": \"" +
               control + "\" } ] }";
    };
    make_scenes(std::string("{ \"name\": \"Canvas\", \"components\": [ { \"type\": \"UiScaler\" } ], \"children\": [") +
                button("Gas", "throttle", 1700) + "," + button("Brake", "brake", 1500) + "," +
                button("Left", "left", 100) + "," + button("Right", "right", 300) + "] }");
    load_index(2);
    // The screen size has to be set before the frame that follows, because the button centres are
    // read from the layout.
    world->input().screen_px = {1920, 1080};
    frames(1, kDt);
    auto centre = [&](const char* path) { return world->ui().rect_of(at(path)).center(); };

    world->input().pointer_down(centre("Canvas/Gas"));
    drive_s(2);
    EXPECT_GT(car().position().z, 5) << "held throttle";
    world->input().pointer_up(centre("Canvas/Gas"));
    // The throttle is given half a second to fade, and a small rest below 0.01 is accepted.
    drive_s(0.5f);
    EXPECT_LT(controller().fuel_input(), 0.01f) << "let go, the throttle is off";

    world->input().pointer_down(centre("Canvas/Right"));
    drive_s(1);
    world->input().pointer_up(centre("Canvas/Right"));
    EXPECT_GT(heading_deg(), 3);

    world->input().pointer_down(centre("Canvas/Brake"));
    // The car is still rolling forward when the pedal goes down, so the 5 s have to cover both the
    // stop and the start of reverse.
    drive_s(5);
    EXPECT_LT(controller().forward_speed_mps(), -0.5f) << "held brake: stop, then reverse";
    world->input().pointer_up(centre("Canvas/Brake"));
}

// ---- switching the controller off and on ----------------------------------------------------

TEST_F(VehicleTest, SwitchedOffControllerReadsNoInputAndTheCarRollsToAStop) {
    make_scenes();
    load_index(2);
    VehicleController& c = controller();
    c.set_controller_enabled(false);
    EXPECT_FALSE(c.controller_enabled());
    // The key stays down for the rest of the test. The car must ignore it while the controller is
    // off, drive on it once switched on without a new press, and ignore it again after the second
    // switch-off.
    hold("w");
    drive_s(2);
    EXPECT_NEAR(car().position().z, 0, 0.05);
    EXPECT_EQ(c.fuel_input(), 0.0f);

    c.set_controller_enabled(true);
    drive_s(3);
    EXPECT_GT(c.speed_kmh(), 40);
    c.set_controller_enabled(false);  // off while driving: nothing pulls, the car rolls out
    drive_s(15);
    EXPECT_LT(c.speed_kmh(), 1);
    // The place is noted after the roll-out, as only the last 2 s must show no movement.
    const float z = car().position().z;
    drive_s(2);
    EXPECT_NEAR(car().position().z, z, 0.05) << "and then it stays";
}

TEST_F(VehicleTest, DisabledBehaviourFallsSilentAndComesBackOnEnable) {
    // The setting comes before the scene, because the car gets its engine sound when it is made;
    // without it there would be no sound to ask about below.
    car_sound(1);
    make_scenes();
    load_index(2);
    // This switches off the whole component, unlike set_controller_enabled() in the test above.
    controller().set_enabled(false);  // as a garage switches the car's scripts off
    EXPECT_FALSE(controller().engine_sound()->playing());
    hold("w");
    drive_s(1);
    EXPECT_NEAR(car().position().z, 0, 0.05);
    controller().set_enabled(true);
    // Checked with no frame in between: the sound has to come back in the call itself.
    EXPECT_TRUE(controller().engine_sound()->playing());
    drive_s(2);
    EXPECT_GT(car().position().z, 5);
}

// ---- the engine-off scenes ------------------------------------------------------------------

TEST_F(VehicleTest, EngineWaitsToBeStartedOnlyInScenesSevenToSeventeen) {
    // The list takes both sides of each border, 6 and 7, then 17 and 18, with 12 from the middle
    // and 0 and 1 from the start.
    for (int index : {0, 1, 6, 7, 12, 17, 18}) {
        SCOPED_TRACE(index);
        make_scenes();
        load_index(index);
        const bool off_scene = index >= 7 && index <= 17;
        VehicleController& c = controller();
        EXPECT_EQ(c.engine_running(), !off_scene);
        hold("w");
        drive_s(2);
        if (off_scene) {
            EXPECT_NEAR(car().position().z, 0, 0.05) << "no fuel goes in";
            // Full throttle is held here, and fuel, revs and gear must still be exactly zero.
            EXPECT_EQ(c.fuel_input(), 0.0f);
            EXPECT_EQ(c.revs01(), 0.0f);
            EXPECT_EQ(c.gear(), 0);
        } else {
            EXPECT_GT(car().position().z, 3);
        }
        release("w");
        fresh_start();
    }
}

TEST_F(VehicleTest, EngineStartsWithTheKeyTheButtonOrThePad) {
    for (const char* how : {"e", "pad_y", "button"}) {
        SCOPED_TRACE(how);
        // The canvas carries the EngineStart component and its button calls the same component's
        // StartEngine, so all three ways run in one and the same scene.
        make_scenes(
            "{ \"name\": \"Canvas\", \"components\": [ { \"type\": \"EngineStart\", \"button\": \"Canvas/Start\" } ],"
            " \"children\": [ { \"name\": \"Start\", \"components\": [ { \"type\": \"RectLayout\" }, { \"type\": \"Image\" },"
            " { \"type\": \"Button\", \"on_click\": [ { \"target\": \"Canvas\", \"component\": \"EngineStart\", \"op\": \"StartEngine\" } ] } ] } ] }");
        load_index(9);
        frames(1, kDt);
        EXPECT_TRUE(at("Canvas/Start").shown()) << "the start button shows while the engine is off";
        // The text is turned into a string first, as comparing two character pointers would
        // compare addresses.
        if (std::string(how) == "button") {
            at("Canvas/Start").get_component<Button>()->click();
        } else {
            // The key is held for one frame so that a step can see it, then let go. The pad's
            // button goes through the same call as a key.
            world->input().key_down(how);
            frames(1, kDt);
            world->input().key_up(how);
        }
        // One more frame lets the start button follow the engine's new state.
        frames(1, kDt);
        EXPECT_TRUE(controller().engine_running());
        EXPECT_FALSE(at("Canvas/Start").shown());
        hold("w");
        drive_s(2);
        EXPECT_GT(car().position().z, 3);
        release("w");
        fresh_start();
    }
}

TEST_F(VehicleTest, SwitchedOffControllerDoesNotStartTheEngine) {
    make_scenes();
    // Scene 7 has the engine off at the start, so a running engine could only come from the key.
    load_index(7);
    controller().set_controller_enabled(false);
    hold("e");
    frames(2, kDt);
    EXPECT_FALSE(controller().engine_running());
}

// ---- the car-sound setting ------------------------------------------------------------------

TEST_F(VehicleTest, CarSoundSettingAtCreationDecidesEngineSoundAndVolumes) {
    struct Case {
        int stored;  // -1: the key is absent
        bool engine_sound;
        float volume;
    };
    for (const Case& k : {Case{-1, false, 0}, Case{0, false, 0}, Case{1, true, 1}}) {
        SCOPED_TRACE(k.stored);
        // The stored value must be there before the car is made. In the first case nothing is
        // stored at all, so the car has to cope with an absent key and fall back to silence.
        if (k.stored >= 0) car_sound(k.stored);
        make_scenes();
        load_index(2);
        VehicleController& c = controller();
        // This stops the test on a mismatch, since the lines below use the pointer.
        ASSERT_EQ(c.engine_sound() != nullptr, k.engine_sound);
        if (k.engine_sound) {
            EXPECT_TRUE(c.engine_sound()->playing()) << "meant to play at once";
            EXPECT_EQ(c.engine_sound()->volume, k.volume);
        }
        // The four skid sounds are there in all cases, even with the setting off; only their
        // volume differs. That is what allows them to be switched on later.
        ASSERT_EQ(c.skid_sound_count(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(c.skid_sound(i)->volume, k.volume);
            EXPECT_FALSE(c.skid_sound(i)->playing());
        }
        fresh_start();
    }
}

TEST_F(VehicleTest, EngineSoundStartsWithTheEngineInEngineOffScenes) {
    car_sound(1);
    make_scenes();
    load_index(8);
    // The sound exists before the engine runs and merely does not play. Starting and stopping then
    // act on it at once, without a frame.
    ASSERT_NE(controller().engine_sound(), nullptr);
    EXPECT_FALSE(controller().engine_sound()->playing());
    controller().start_engine();
    EXPECT_TRUE(controller().engine_sound()->playing());
    controller().stop_engine();
    EXPECT_FALSE(controller().engine_sound()->playing());
}

TEST_F(VehicleTest, SkidSoundFollowsTheSettingInEveryStep) {
    car_sound(0);
    make_scenes();
    load_index(2);
    VehicleController& c = controller();
    // Speed, full steering and handbrake together make the rear slide, as in the handbrake test.
    launch(Vec3(0, 0, -500), 16.7f);
    hold("w");
    hold("d");
    hold("space");
    auto rear_skid_playing = [&] { return c.skid_sound(2)->playing() || c.skid_sound(3)->playing(); };
    drive_s(0.3f);
    // The tyres must really be sliding here, or the silence checked next would prove nothing.
    ASSERT_TRUE(c.physics().skidding(2) || c.physics().skidding(3));
    EXPECT_FALSE(rear_skid_playing()) << "sound off: the tyres slide silently";

    // The setting is changed in the store alone; nobody tells the car, so it has to read the value
    // again in each step.
    store->set_int("CarSoundOn", 1);
    frames(1, kDt);
    EXPECT_TRUE(rear_skid_playing()) << "switched on, the skid is heard from the next step";
    // The volumes are added because either rear wheel may be the one that skids.
    EXPECT_GT(c.skid_sound(2)->volume + c.skid_sound(3)->volume, 0);
    EXPECT_EQ(c.engine_sound(), nullptr) << "but the car made without an engine sound keeps without";

    store->set_int("CarSoundOn", 0);
    frames(1, kDt);
    EXPECT_FALSE(rear_skid_playing());
}

// ---- road grip -------------------------------------------------------------------------------

TEST_F(VehicleTest, SnowAndRainGripMakeTheCarSlideFurther) {
    struct Run {
        float braking_m;  // from 60 km/h
        float turned_deg; // in one second of full lock at 60 km/h
    };
    // Each grip gets a world of its own. Normal grip is made by leaving the weather object out, so
    // the check on surface_grip() also shows that the default is 1.
    auto run = [&](float grip) {
        make_scenes(grip == 1 ? std::string()
                              : "{ \"name\": \"Weather\", \"components\": [ { \"type\": \"SurfaceGrip\", \"grip\": " +
                                    std::to_string(grip) + " } ] }");
        load_index(2);
        EXPECT_FLOAT_EQ(controller().surface_grip(), grip);
        Run r;
        launch(Vec3(0, 0, -500), 16.7f);
        hold("s");
        // Stops at 0.3 m/s and not at zero, because a brake held any longer would put the car into
        // reverse and shorten the measured way. The limit is 500 frames, 10 s.
        for (int i = 0; i < 500 && controller().forward_speed_mps() > 0.3f; ++i) frames(1, kDt);
        release("s");
        // The run starts at z = -500, so adding 500 gives the distance: a car that stops at -480
        // took 20 m.
        r.braking_m = car().position().z + 500;
        launch(Vec3(0, 0, -500), 16.7f);
        hold("d");
        drive_s(1);
        release("d");
        r.turned_deg = heading_deg();
        fresh_start();
        return r;
    };
    const Run dry = run(1), rain = run(0.6f), snow = run(0.3f);
    EXPECT_GT(dry.braking_m, 8);
    // If grip alone decided, distance would go with 1 / grip: about 1.67 times as far in rain as
    // on a dry road, and twice as far in snow as in rain. The factors asked for are smaller, so
    // the test checks the order and a clear gap, not a formula.
    EXPECT_GT(rain.braking_m, dry.braking_m * 1.05f);
    EXPECT_GT(snow.braking_m, rain.braking_m * 1.5f);
    EXPECT_GT(dry.turned_deg, rain.turned_deg * 1.2f);
    EXPECT_GT(rain.turned_deg, snow.turned_deg * 1.3f);
}

// ---- the game's cars ------------------------------------------------------------------------

TEST_F(VehicleTest, EveryCarOfTheGarageStandsOnItsWheelsAndDrives) {
    const std::vector<std::string> cars = game_templates("car_");
    ASSERT_GE(cars.size(), 8u);
    for (const std::string& name : cars) {
        SCOPED_TRACE(name);
        scene("drive", std::string("{ \"objects\": [") + kGround + ", { \"name\": \"Car\", \"template\": \"" + name + "\" } ] }");
        make_world();
        load("drive");
        // The car gets a second to settle on its springs before its height and wheel contacts are
        // checked.
        drive_s(1);
        VehicleController& c = controller();
        ASSERT_TRUE(c.ready()) << "it found its body and wheels";
        EXPECT_EQ(c.physics().wheels().size(), 4u);
        EXPECT_EQ(c.physics().wheels_on_ground(), 4);
        EXPECT_NEAR(car().position().y, 0, 0.03) << "it sits on its springs where it was drawn";
        EXPECT_EQ(car().tag(), "Player");
        std::size_t colliders = 0;
        world->each_object([&](SceneObject& o) {
            // The cast finds colliders of any shape, on any object in the world, including the
            // car's children.
            for (const auto& comp : o.components()) colliders += dynamic_cast<Collider*>(comp.get()) != nullptr;
        });
        EXPECT_EQ(colliders, 2u) << "the ground and one box for the car: a ram is one contact, not one per box";
        hold("w");
        // To town speed: a full lock is calmer the faster the car goes.
        float accel_s = 0;
        // Ends as soon as 50 km/h is passed, so that each car steers from about the same speed. A
        // car too slow to get there leaves after 8 s and fails the next check.
        for (; accel_s < 8 && c.speed_kmh() <= 50; accel_s += kDt) frames(1, kDt);
        EXPECT_GT(c.speed_kmh(), 50);
        hold("d");
        drive_s(1);
        release("d");
        release("w");
        EXPECT_GT(heading_deg(), 15);
        // The car may lean by at most about 18 degrees after the turn.
        EXPECT_GT(car().up().y, 0.95f) << "upright";
        hold("s");
        drive_s(4);
        release("s");
        // A car that has already begun to reverse has a negative speed and passes too.
        EXPECT_LT(c.forward_speed_mps(), 1.0f);
        fresh_start();
    }
}

// ---- camera and dashboard -------------------------------------------------------------------

TEST_F(VehicleTest, FollowCameraFindsACarMadeLaterAndKeepsBehindIt) {
    templ("test_car", car_template("Player", "{ \"type\": \"VehicleController\" }"));
    // The last argument leaves the player's car out of the scenes, so the camera starts with no
    // target.
    make_scenes("{ \"name\": \"Camera\", \"position\": [50, 20, 50], \"components\": [ { \"type\": \"FollowCamera\" } ] }", true);
    load_index(2);
    auto& cam = *at("Camera").get_component<platform::FollowCamera>();
    frames(5, kDt);
    EXPECT_EQ(cam.following(), nullptr);
    EXPECT_EQ(at("Camera").position(), Vec3(50, 20, 50)) << "nothing to follow yet";

    // The car loader makes the car a while after the scene started.
    SceneObject* made = world->instantiate(TemplateRef{"test_car"}, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    frames(2, kDt);
    EXPECT_EQ(cam.following(), made);
    auto check_behind = [&](const char* when) {
        SCOPED_TRACE(when);
        const Vec3 to_cam = at("Camera").position() - made->position();
        const Vec3 fwd = made->forward();
        // Both vectors are flattened to the ground, so the camera's height does not count. A value
        // below -5 means more than 5 m back along the car's heading.
        EXPECT_LT(glm::dot(Vec3(to_cam.x, 0, to_cam.z), Vec3(fwd.x, 0, fwd.z)), -5.0f) << "behind the car";
        EXPECT_GT(to_cam.y, 1.5f) << "above it";
        const Vec3 look = at("Camera").forward();
        // The way from the car to the camera is turned round to get the way the camera should
        // look; 0.95 allows about 18 degrees of difference.
        EXPECT_GT(glm::dot(look, glm::normalize(-to_cam)), 0.95f) << "looking at it";
    };
    check_behind("at once");

    hold("w");
    hold("d");
    drive_s(3);
    release("d");
    // Two seconds straight on, with the throttle still held, give the camera time to swing in
    // behind the new heading.
    drive_s(2);
    check_behind("after a turn");
}

TEST_F(VehicleTest, DashboardShowsSpeedGearAndTheEngineHint) {
    make_scenes(
        "{ \"name\": \"Dash\", \"components\": [ { \"type\": \"Dashboard\", \"speedLabel\": \"Dash/Speed\", \"gearLabel\": \"Dash/Gear\","
        " \"revsBar\": \"Dash/Revs\", \"engineOffHint\": \"Dash/Hint\" } ], \"children\": ["
        " { \"name\": \"Speed\", \"components\": [ { \"type\": \"Label\" } ] },"
        " { \"name\": \"Gear\", \"components\": [ { \"type\": \"Label\" } ] },"
        " { \"name\": \"Revs\", \"components\": [ { \"type\": \"Image\" } ] },"
        " { \"name\": \"Hint\", \"components\": [ { \"type\": \"Label\", \"text\": \"E\" } ] } ] }");
    // Scene 10 is one of the engine-off scenes, so the hint has to show, and gear 0 has to read as
    // "N".
    load_index(10);
    frames(1, kDt);
    auto text = [&](const char* path) { return at(path).get_component<Label>()->text; };
    EXPECT_EQ(text("Dash/Speed"), "0 km/h");
    EXPECT_EQ(text("Dash/Gear"), "N");
    EXPECT_TRUE(at("Dash/Hint").shown());

    controller().start_engine();
    hold("w");
    drive_s(3);
    EXPECT_FALSE(at("Dash/Hint").shown());
    // Rounded to the nearest whole number, as the label must be: 47.6 reads as 48. No frame runs
    // between this and the label check, so both speak of the same moment.
    const int kmh = static_cast<int>(std::lround(controller().speed_kmh()));
    EXPECT_GT(kmh, 30);
    EXPECT_EQ(text("Dash/Speed"), std::to_string(kmh) + " km/h");
    EXPECT_EQ(text("Dash/Gear"), std::to_string(controller().gear()));
    EXPECT_GT(at("Dash/Revs").get_component<Image>()->fill_amount, 0.2f);
}

}  // namespace
}  // namespace rm::test
