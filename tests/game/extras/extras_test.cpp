// The drive's comforts that the scenarios cannot measure closely: the speedometer's mph figure,
// the camera placed by each view while the car moves, and the rescue of a stuck car.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/extras/camera_views.h"
#include "game/extras/car_rescue.h"
#include "game/extras/run_record.h"
#include "platform/vehicle_fixture.h"

namespace rm::test {
namespace {

using game::CameraView;

class ExtrasTest : public DrivingFixture {};

TEST(CameraViewValues, StoredValuesOutsideTheThreeViewsMeanChase) {
    const struct {
        int stored;
        CameraView view;
    } cases[] = {{0, CameraView::chase}, {1, CameraView::hood}, {2, CameraView::top},
                 {3, CameraView::chase}, {-1, CameraView::chase}, {1000, CameraView::chase}};
    for (const auto& c : cases) EXPECT_EQ(game::stored_camera_view(c.stored), c.view) << c.stored;
    EXPECT_EQ(game::next_camera_view(CameraView::top), CameraView::chase);
}

TEST(RunRecordValues, MedalsAndTimes) {
    using game::Medal;
    const struct {
        float run_s;
        Medal medal;
    } medals[] = {{59.9f, Medal::gold}, {60.0f, Medal::gold},    {60.1f, Medal::silver}, {75.0f, Medal::silver},
                  {89.9f, Medal::bronze}, {90.0f, Medal::bronze}, {90.05f, Medal::none},  {0.0f, Medal::gold}};
    for (const auto& m : medals) EXPECT_EQ(game::medal_for(m.run_s, 60, 75, 90), m.medal) << m.run_s;

    const struct {
        float s;
        const char* text;
    } times[] = {{0, "0:00.0"},      {1.25f, "0:01.3"},    {59.96f, "1:00.0"}, {83.46f, "1:23.5"},
                 {600.0f, "10:00.0"}, {-3.0f, "0:00.0"}};
    for (const auto& t : times) EXPECT_EQ(game::run_time_text(t.s), t.text) << t.s;
}

TEST_F(ExtrasTest, TheDashboardShowsMphAndFollowsAChangeOfTheSetting) {
    make_scenes(
        "{ \"name\": \"Dash\", \"components\": [ { \"type\": \"Dashboard\", \"speedLabel\": \"Dash/Speed\" },"
        " { \"type\": \"SpeedUnitDisplay\" } ], \"children\": ["
        " { \"name\": \"Speed\", \"components\": [ { \"type\": \"Label\" } ] } ] }");
    store->set_int("SpeedUnit", 1);
    load_index(2);
    auto speed = [&] { return at("Dash/Speed").get_component<Label>()->text; };
    EXPECT_EQ(speed(), "0 mph");

    hold("w");
    drive_s(3);
    const float kmh = controller().speed_kmh();
    ASSERT_GT(kmh, 30);
    EXPECT_EQ(speed(), std::to_string(std::lround(kmh * 0.621371f)) + " mph");

    // The display hands the unit over after the dashboard has drawn: the frame after shows it.
    store->set_int("SpeedUnit", 0);
    frames(2, kDt);
    EXPECT_EQ(speed(), std::to_string(std::lround(controller().speed_kmh())) + " km/h");
}

TEST_F(ExtrasTest, HoodAndTopViewsStayWithATurningCar) {
    make_scenes(
        "{ \"name\": \"Cam\", \"components\": [ { \"type\": \"FollowCamera\" }, { \"type\": \"CameraViews\" } ] }");
    store->set_int("CameraView", 1);
    load_index(2);
    auto& views = *at("Cam").get_component<game::CameraViews>();
    ASSERT_EQ(views.view(), CameraView::hood);

    hold("w");
    hold("d");
    drive_s(3);
    // The hood view looks where the car looks, from just above its bonnet.
    const SceneObject& cam = at("Cam");
    EXPECT_LT(glm::length(cam.position() - car().position()), 2.0f);
    EXPECT_GT(glm::dot(cam.forward(), car().forward()), 0.99f);

    views.set_view(CameraView::top);
    EXPECT_EQ(store->get_int("CameraView"), 2);
    drive_s(1);
    const Vec3 d = car().position() - cam.position();
    EXPECT_GT(-d.y, 15.0f);
    EXPECT_GT(glm::dot(glm::normalize(d), cam.forward()), 0.99f);  // the car is in the middle of the view
}

TEST_F(ExtrasTest, ARescuedCarFacesAlongTheRoadTheWayClosestToItsHeading) {
    make_scenes(
        "{ \"name\": \"Roads\", \"children\": [ { \"name\": \"Road\", \"rotation\": [0, 90, 0] },"
        " { \"name\": \"Junction\" } ] }");
    load_index(2);
    auto dir = [](float deg) { return Vec3(std::sin(glm::radians(deg)), 0, std::cos(glm::radians(deg))); };
    const struct {
        const char* piece;
        float car_deg, want_deg;
    } cases[] = {
        {"Roads/Road", 80, 90},        {"Roads/Road", 170, 90},  // a straight road only along its length
        {"Roads/Road", -100, -90},     {"Roads/Road", 10, 90},
        {"Roads/Junction", 10, 0},     {"Roads/Junction", 100, 90},  // a junction along either axis
        {"Roads/Junction", -120, -90},  {"Roads/Junction", 200, 180},
    };
    for (const auto& c : cases) {
        const Vec3 got = game::rescue_heading(at(c.piece), dir(c.car_deg));
        EXPECT_GT(glm::dot(got, dir(c.want_deg)), 0.999f) << c.piece << " car at " << c.car_deg;
    }
}

TEST_F(ExtrasTest, ARoundTileIsADiscAndARescueOnItFacesAlongARoadIntoIt) {
    // Roads meeting at a slant: a round of tarmac 8 m across, one road running off it at 45
    // degrees and one along -Z, each carried on to its middle.
    make_scenes(
        "{ \"name\": \"Roads\", \"children\": ["
        " { \"name\": \"Junction\", \"children\": [ { \"name\": \"Asphalt\", \"scale\": [8, 0.04, 8],"
        "   \"components\": [ { \"type\": \"MeshRenderer\", \"mesh\": \"cylinder\" } ] } ] },"
        " { \"name\": \"Road\", \"position\": [7.0711, 0, 7.0711], \"rotation\": [0, 45, 0],"
        "   \"children\": [ { \"name\": \"Asphalt\", \"scale\": [8, 0.04, 20] } ] },"
        " { \"name\": \"Road\", \"position\": [0, 0, -10],"
        "   \"children\": [ { \"name\": \"Asphalt\", \"scale\": [8, 0.04, 20] } ] } ] }");
    load_index(2);
    SceneObject* roads = &at("Roads");
    const game::RoadFootprint disc = game::road_footprint(at("Roads/Junction"));
    EXPECT_TRUE(disc.round);
    EXPECT_FLOAT_EQ(disc.half_width, 4);
    auto dir = [](float deg) { return Vec3(std::sin(glm::radians(deg)), 0, std::cos(glm::radians(deg))); };
    const struct {
        const char* what;
        Vec3 car;
        float car_deg;
        Vec3 spot;
        float want_deg;
    } cases[] = {
        // Inside the square the tile would fill, but on the verge beside the round: onto the
        // tarmac, facing along the road nearest to it, not along the tile's own axes.
        {"on the verge by the round", dir(300) * 4.5f, 10, dir(300) * 1.5f, 45},
        {"the same, heading away", dir(300) * 4.5f, 250, dir(300) * 1.5f, 225},
        // On the round already: stood up where it lies, facing along a road into it.
        {"on the round", dir(300) * 3.5f, 80, dir(300) * 3.5f, 45},
        // Beside a straight road: onto its near lane, along it.
        {"beside the road along -Z", Vec3(10, 0, -10), 170, Vec3(1.5f, 0, -10), 180},
    };
    for (const auto& c : cases) {
        const game::RescuePlace got = game::rescue_place(roads, c.car, dir(c.car_deg));
        EXPECT_NEAR(glm::length(got.spot - c.spot), 0, 0.01f)
            << c.what << ": (" << got.spot.x << ", " << got.spot.z << ")";
        EXPECT_GT(glm::dot(got.heading, dir(c.want_deg)), 0.999f) << c.what;
    }
}

TEST_F(ExtrasTest, ACarPushingAgainstAWallIsOfferedARescueAfterThreeSeconds) {
    make_scenes(
        "{ \"name\": \"Wall\", \"position\": [0, 1, 4], \"components\": [ { \"type\": \"BoxCollider\", \"size\": [20, 2, 1] } ] },"
        " { \"name\": \"Hud\", \"components\": [ { \"type\": \"CarRescue\", \"prompt\": \"Hud/Prompt\" } ],"
        " \"children\": [ { \"name\": \"Prompt\" } ] }");
    load_index(2);
    auto& rescue = *at("Hud").get_component<game::CarRescue>();
    EXPECT_FALSE(at("Hud/Prompt").shown());

    hold("w");
    drive_s(2.5f);
    EXPECT_FALSE(rescue.offered());
    drive_s(1.5f);
    ASSERT_TRUE(rescue.offered());
    EXPECT_TRUE(at("Hud/Prompt").shown());

    // Letting go of the throttle ends the trouble: the offer goes.
    release("w");
    drive_s(0.2f);
    EXPECT_FALSE(rescue.offered());
    rescue.Rescue();  // not offered: nothing happens
    hold("w");
    drive_s(3.5f);
    ASSERT_TRUE(rescue.offered());
    release("w");
    world->input().key_down("r");
    frames(1, kDt);
    world->input().key_up("r");
    EXPECT_FALSE(rescue.offered());
    EXPECT_FALSE(at("Hud/Prompt").shown());
    EXPECT_GT(car().up().y, 0.99f);
    EXPECT_LT(glm::length(body().velocity()), 0.5f);
}

}  // namespace
}  // namespace rm::test
