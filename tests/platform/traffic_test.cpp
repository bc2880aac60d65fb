// Traffic: cars that follow their lane, take bends, stop at red (and at amber when there is room),
// queue behind a stopped car and brake for the player's car; lanes that fill themselves; lights
// that cycle and show their colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/mesh_renderer.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_path.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using platform::LightState;
using platform::TrafficCar;
using platform::TrafficLight;
using platform::TrafficPath;

// Counts the collisions its object has with objects of a tag.
class Bumps : public Component {
public:
    std::string tag;
    int count = 0;
    // Entering contacts are counted, not lasting ones: a car that leans on another for many frames
    // adds one. The comparison yields 0 or 1, so a contact with another tag, such as the ground,
    // adds nothing. The tag has to be set before the frames that matter.
    void on_collision_enter(const Contact& c) override { count += c.other_tag == tag; }
};

// Builds the inside of a "children" array; the caller supplies the brackets. The order of the
// points is the order of the children, and a comma goes before each point but the first. The
// height of a point is dropped: y is written as 0.
std::string waypoints(std::initializer_list<Vec3> points) {
    std::string out;
    int i = 0;
    for (const Vec3& p : points) {
        out += std::string(i ? "," : "") + "{ \"name\": \"P" + std::to_string(i) + "\", \"position\": [" +
               std::to_string(p.x) + ", 0, " + std::to_string(p.z) + "] }";
        ++i;
    }
    return out;
}

// A test calls road() once per world, then reaches the objects by name through traffic() and
// light(). The helpers that return strings only build scene text and need no world, so they can be
// joined freely before road() runs.
class TrafficTest : public DrivingFixture {
protected:
    // A scene "road" with the ground, OBJECTS, and the traffic and player car templates.
    void road(const std::string& objects) {
        // Both templates are registered before the scene that names them is loaded. Their root
        // tags, "Traffic" and "Player", are what the Bumps counters compare with.
        templ("traffic", car_template("Traffic", "{ \"type\": \"TrafficCar\" }"));
        templ("test_car", car_template("Player", "{ \"type\": \"VehicleController\" }"));
        scene("road", std::string("{ \"objects\": [") + kGround + ", " + objects + "] }");
        make_world();
        load("road");
        // One frame runs the start steps, so that tests find started components when road()
        // returns.
        frames(1, kDt);
    }
    // The template knows no lane, so the "set" block puts the lane's name into the TrafficCar on
    // the root, written ".". The car starts at x = 0, on the line the straight lane follows.
    static std::string traffic_car(const std::string& name, float z, const std::string& lane = "Lane") {
        return "{ \"name\": \"" + name + "\", \"template\": \"traffic\", \"position\": [0, 0, " + std::to_string(z) +
               "], \"set\": { \".\": { \"TrafficCar\": { \"path\": \"" + lane + "\" } } } }";
    }
    // A straight open lane along +Z from 0 to 400 m, with a light beside it at LIGHT_Z (if any).
    std::string straight_lane(float light_z = -1) {
        // A negative LIGHT_Z leaves out both the light object and the lane's "lights" entry; the
        // two must go together, since the entry refers to the object by name. With no green or
        // amber time and 1000 s of red, the light is red for longer than these tests run.
        std::string light;
        if (light_z >= 0)
            light = ", { \"name\": \"Light\", \"position\": [3, 0, " + std::to_string(light_z) +
                    "], \"components\": [ { \"type\": \"TrafficLight\", \"greenTime_s\": 0, \"amberTime_s\": 0, \"redTime_s\": 1000 } ] }";
        return "{ \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\", \"loop\": false" +
               std::string(light_z >= 0 ? ", \"lights\": [\"Light\"]" : "") + " } ], \"children\": [" +
               waypoints({{0, 0, 0}, {0, 0, 400}}) + "] }" + light;
    }
    // The named object must exist and carry a TrafficCar, as the pointer is dereferenced as it
    // comes.
    TrafficCar& traffic(const char* path) { return *at(path).get_component<TrafficCar>(); }
    TrafficLight& light() { return *at("Light").get_component<TrafficLight>(); }
    // Gives the whole cycle to green while the scene runs. The amber time is not touched;
    // straight_lane() has already set it to 0.
    void make_green() { light().greenTime_s = 1000, light().redTime_s = 0; }
    void make_amber() { light().greenTime_s = 0, light().amberTime_s = 1000, light().redTime_s = 0; }
};

// The straight lines between the points, with the one back to the start, add up to about 310 m. In
// 60 s the car must cover 1.6 laps, about 496 m, which takes a mean of some 30 km/h with the bends
// included.
TEST_F(TrafficTest, CarFollowsItsLoopingLaneRoundTheBends) {
    // A block of 100 × 60 m with cut corners.
    road("{ \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\", \"speedLimit_kmh\": 50 } ], \"children\": [" +
         waypoints({{0, 0, 0}, {0, 0, 90}, {10, 0, 100}, {50, 0, 100}, {60, 0, 90}, {60, 0, 10}, {50, 0, 0}, {10, 0, -10}, {0, 0, -5}}) +
         "] }, " + traffic_car("Car1", 5));
    TrafficCar& car = traffic("Car1");
    TrafficPath& lane = *at("Lane").get_component<TrafficPath>();
    float travelled = 0, worst_off = 0, top_kmh = 0, last_s = car.progress_m();
    // 60 s at 50 frames a second make 3000 frames.
    for (int i = 0; i < 60 * 50; ++i) {
        frames(1, kDt);
        // The steps are summed through ahead_m() because progress starts again at the lane's
        // beginning after a lap; subtracting the first progress from the last would lose whole
        // laps.
        travelled += lane.ahead_m(last_s, car.progress_m());
        last_s = car.progress_m();
        // Measures from the car's origin to the lane point at its own progress, so cutting or
        // overshooting a bend shows up as distance. The largest value is kept, so one bad moment
        // fails the test.
        worst_off = std::max(worst_off, glm::length(lane.point_at(car.progress_m()) - at("Car1").position()));
        top_kmh = std::max(top_kmh, car.speed_kmh());
    }
    EXPECT_GT(travelled, 1.6f * lane.length_m()) << "round and round the block";
    EXPECT_LT(worst_off, 2.5f) << "on its lane all the way";
    EXPECT_LT(top_kmh, 55) << "near the lane's speed limit";
    EXPECT_GT(top_kmh, 40);
}

TEST_F(TrafficTest, CarStopsBeforeARedLightAndGoesOnGreen) {
    road(straight_lane(60) + ", " + traffic_car("Car1", 0));
    TrafficCar& car = traffic("Car1");
    drive_s(20);
    // The position is the car's middle, so half its length is added to get the front bumper, which
    // is what has to stay behind the line.
    const float front = at("Car1").position().z + 0.5f * car.length_m;
    EXPECT_LT(front, 60) << "not over the line";
    EXPECT_GT(front, 55) << "but up to it";
    EXPECT_LT(car.speed_kmh(), 0.5f);
    // The reason for standing is checked as well as the speed; a car that stood for an obstacle or
    // another car would pass the speed check alone.
    EXPECT_EQ(car.holding(), TrafficCar::Holding::light);

    make_green();
    drive_s(6);
    EXPECT_GT(at("Car1").position().z, 75);
}

// At 35 km/h, about 9.7 m/s, stopping in 40 m takes some 1.2 m/s² of braking, while stopping in 4
// m would take nearly 12. The first is gentle and the second is an emergency stop, so the car
// should drive on.
TEST_F(TrafficTest, AmberStopsTheCarOnlyWhenThereIsRoomToStop) {
    struct Case {
        float distance_m;  // front bumper to the line when the light turns amber
        bool stops;
    };
    for (const Case& k : {Case{40, true}, Case{4, false}}) {
        SCOPED_TRACE(k.distance_m);
        road(straight_lane(150) + ", " + traffic_car("Car1", 0));
        // The light starts red. It must turn green before the car sets off, or the car would brake
        // for the line and the loop below might never see it come near enough.
        make_green();
        TrafficCar& car = traffic("Car1");
        while (150 - (at("Car1").position().z + 0.5f * car.length_m) > k.distance_m) frames(1, kDt);
        EXPECT_GT(car.speed_kmh(), 35) << "at cruising speed";
        make_amber();
        drive_s(10);
        // A car that goes on has 10 s to clear the line, so being short of 150 m means that it
        // stopped.
        EXPECT_EQ(at("Car1").position().z < 150, k.stops);
        // Clears the world and the scene catalogue, so that the next case can build its own scene
        // "road".
        fresh_start();
    }
}

TEST_F(TrafficTest, CarQueuesBehindAStoppedCarWithoutTouchingIt) {
    road(straight_lane(100) + ", " + traffic_car("Car1", 40) + ", " + traffic_car("Car2", 0));
    auto& bumps = at("Car2").add_component<Bumps>();
    bumps.tag = "Traffic";
    drive_s(25);
    const TrafficCar& second = traffic("Car2");
    // The distance between the two middles holds half of each car. Both come from the same
    // template, so taking off one whole length leaves the space between the bumpers.
    const float gap = at("Car1").position().z - at("Car2").position().z - second.length_m;
    EXPECT_LT(traffic("Car1").speed_kmh(), 0.5f);
    EXPECT_LT(second.speed_kmh(), 0.5f);
    // The red light is further along the same lane, but what holds the second car is the car in
    // front of it.
    EXPECT_EQ(second.holding(), TrafficCar::Holding::car_ahead);
    EXPECT_GT(gap, 1.0f);
    EXPECT_LT(gap, 6.0f);
    EXPECT_EQ(bumps.count, 0);

    make_green();
    drive_s(8);
    EXPECT_GT(at("Car2").position().z, 60) << "the queue moves off";
}

// The player's car stands 0.5 m to the side. With bodies 1.7 m wide, one spans -0.85 to 0.85 m and
// the other -0.35 to 1.35 m, so they overlap by 1.2 m and driving past is not possible. The lane
// has no light, which leaves the player's car as the thing to stop for.
TEST_F(TrafficTest, CarBrakesForThePlayersCarStandingInTheLane) {
    road(straight_lane() + ", " + traffic_car("Car1", 0) +
         ", { \"name\": \"Player\", \"template\": \"test_car\", \"position\": [0.5, 0, 70] }");
    auto& bumps = at("Car1").add_component<Bumps>();
    bumps.tag = "Player";
    drive_s(20);
    EXPECT_EQ(bumps.count, 0);
    EXPECT_LT(traffic("Car1").speed_kmh(), 0.5f);
    // The player's car has no TrafficCar and so is not one of the lane's cars: it counts as an
    // obstacle and not as the car ahead.
    EXPECT_EQ(traffic("Car1").holding(), TrafficCar::Holding::obstacle);
    EXPECT_GT(at("Car1").position().z, 55) << "it came up to it";
}

// The lane answers "who is ahead of me" from its cars in order; that must be the same car a look
// at every car on the lane finds, on a loop (across its end) and on an open lane, while cars
// bunch up, pass each other after a knock, and leave.
TEST_F(TrafficTest, TheCarAheadIsTheNearestCarAheadOnTheLane) {
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "loop" : "open lane");
        road("{ \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\", \"loop\": " +
             std::string(looping ? "true" : "false") + ", \"carCount\": 9, \"carTemplates\": [\"traffic\"] } ],"
             " \"children\": [" + waypoints({{0, 0, 0}, {0, 0, 150}, {60, 0, 150}, {60, 0, 0}}) + "] }");
        frames(1, kDt);
        TrafficPath& lane = *at("Lane").get_component<TrafficPath>();
        ASSERT_EQ(lane.cars().size(), 9u);
        int checked = 0;
        for (int step = 0; step < 400; ++step) {
            frames(1, kDt);
            if (step == 100) lane.cars()[3]->object().move({0, 0, 60});  // knocked past its lead
            if (step == 200) lane.cars()[5]->object().set_shown(false);  // leaves the lane
            // The slow search compares each car with all others, and its answer is the reference
            // for car_ahead().
            for (TrafficCar* car : lane.cars()) {
                const TrafficCar* nearest = nullptr;
                float nearest_d = 0;
                for (TrafficCar* o : lane.cars()) {
                    const float d = lane.ahead_m(car->progress_m(), o->progress_m());
                    // Cars that are not ahead give no positive distance and drop out, as does the
                    // car itself. On an open lane the foremost car is left with no nearest.
                    if (o != car && d > 0 && (!nearest || d < nearest_d)) nearest = o, nearest_d = d;
                }
                float d = 0;
                // With nobody ahead both sides must be null. The distance is compared only when
                // there is a lead, since it means nothing otherwise.
                EXPECT_EQ(lane.car_ahead(*car, d), nearest) << "step " << step;
                if (nearest) {
                    EXPECT_FLOAT_EQ(d, nearest_d);
                }
                ++checked;
            }
        }
        // Shows that the loops really ran: 200 steps with nine cars and 200 with eight make 3400
        // checks.
        EXPECT_GT(checked, 3000);
    }
}

TEST_F(TrafficTest, LaneFillsItselfWithCarsFacingAlongIt) {
    road("{ \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\", \"carCount\": 4, \"carTemplates\": [\"traffic\"] } ],"
         " \"children\": [" + waypoints({{0, 0, 0}, {0, 0, 200}, {80, 0, 200}, {80, 0, 0}}) + "] }");
    frames(1, kDt);
    TrafficPath& lane = *at("Lane").get_component<TrafficPath>();
    ASSERT_EQ(lane.cars().size(), 4u);
    for (TrafficCar* car : lane.cars()) {
        // A dot product above 0.95 allows about 18 degrees between the car and its lane.
        EXPECT_GT(glm::dot(car->object().forward(), lane.direction_at(car->progress_m())), 0.95f);
        EXPECT_EQ(car->path.get(), &lane);
    }
    drive_s(10);
    // All of them must be moving, so no car was placed where it blocks the next.
    for (TrafficCar* car : lane.cars()) EXPECT_GT(car->speed_kmh(), 15);
}

TEST_F(TrafficTest, TheGamesTrafficCarsDriveTheirLaneAndTheLightTemplateStopsThem) {
    std::vector<std::string> cars = game_templates("traffic_car");
    ASSERT_GE(cars.size(), 3u);
    game_templates("traffic_light");
    std::string templates;
    for (const std::string& c : cars) templates += std::string(templates.empty() ? "" : ", ") + "\"" + c + "\"";
    road("{ \"name\": \"Light\", \"template\": \"traffic_light\", \"position\": [3, 0, 300] },"
         "{ \"name\": \"Lane\", \"components\": [ { \"type\": \"TrafficPath\", \"loop\": false, \"lights\": [\"Light\"],"
         " \"carCount\": " + std::to_string(cars.size()) + ", \"carTemplates\": [" + templates + "] } ], \"children\": [" +
         waypoints({{0, 0, 0}, {0, 0, 400}}) + "] }");
    // The template brings its own times, so they are replaced once the scene is loaded. From then
    // on the light stays red.
    light().greenTime_s = 0, light().amberTime_s = 0, light().redTime_s = 1000;
    drive_s(40);
    TrafficPath& lane = *at("Lane").get_component<TrafficPath>();
    ASSERT_EQ(lane.cars().size(), cars.size());
    for (TrafficCar* car : lane.cars()) {
        SCOPED_TRACE(car->object().name());
        EXPECT_TRUE(car->ready());
        EXPECT_EQ(car->physics().wheels_on_ground(), 4);
        EXPECT_LT(car->speed_kmh(), 0.5f) << "queued at the red light";
        EXPECT_LT(car->object().position().z + 0.5f * car->length_m, 300);
        // The whole queue has to fit in the 50 m before the line; a car stuck further back fails
        // here.
        EXPECT_GT(car->object().position().z, 250);
    }
}

TEST_F(TrafficTest, LightCyclesOnTheGameClockAndLightsItsLamp) {
    road("{ \"name\": \"Light\", \"components\": [ { \"type\": \"TrafficLight\", \"greenTime_s\": 10, \"amberTime_s\": 3,"
         " \"redTime_s\": 13, \"offset_s\": 5, \"redLamp\": \"Light/R\", \"amberLamp\": \"Light/A\", \"greenLamp\": \"Light/G\" } ],"
         " \"children\": [ { \"name\": \"R\", \"components\": [ { \"type\": \"MeshRenderer\", \"mesh\": \"sphere\" } ],"
         " \"children\": [ { \"name\": \"Lens\" } ] },"
         " { \"name\": \"A\", \"components\": [ { \"type\": \"MeshRenderer\", \"mesh\": \"sphere\" } ],"
         " \"children\": [ { \"name\": \"Lens\" } ] },"
         " { \"name\": \"G\", \"components\": [ { \"type\": \"MeshRenderer\", \"mesh\": \"sphere\" } ],"
         " \"children\": [ { \"name\": \"Lens\" } ] } ] }");
    struct Case {
        double game_s;
        LightState state;
        const char* lit;
    };
    auto red_of = [&](const char* lamp) { return at(std::string("Light/") + lamp).get_component<MeshRenderer>()->tint.r; };
    auto green_of = [&](const char* lamp) { return at(std::string("Light/") + lamp).get_component<MeshRenderer>()->tint.g; };
    // A cycle lasts 10 + 3 + 13 = 26 s and starts 5 s in. At 5.5 s the phase is 10.5, just past
    // green; at 8.5 it is 13.5, just past amber; at 20.5 it is 25.5, still red. At 21.5 it is
    // 26.5, which wraps to 0.5, and 47.5 wraps twice to the same 0.5.
    for (const Case& k : {Case{0, LightState::green, "G"}, Case{5.5, LightState::amber, "A"}, Case{8.5, LightState::red, "R"},
                          Case{20.5, LightState::red, "R"}, Case{21.5, LightState::green, "G"}, Case{47.5, LightState::green, "G"}}) {
        SCOPED_TRACE(k.game_s);
        world->time().game_s = k.game_s;
        // A frame of no length lets the light take in the new time without moving the clock on.
        frames(1, 0.0f);
        EXPECT_EQ(light().state(), k.state);
        const std::string lit = k.lit;
        // Amber is judged by its red part, as red is; only the green lamp is judged by its green
        // part.
        EXPECT_GT(lit == "G" ? green_of("G") : red_of(k.lit), 0.6f) << "the lit lamp glows";
        for (const char* lamp : {"R", "A", "G"}) {
            if (lit != lamp) {
                EXPECT_LT(std::max(red_of(lamp), green_of(lamp)), 0.2f) << lamp << " is dark";
            }
            EXPECT_EQ(at(std::string("Light/") + lamp + "/Lens").shown_self(), lit == lamp) << "only the lit lamp's lens glows";
        }
    }
}

}  // namespace
}  // namespace rm::test
