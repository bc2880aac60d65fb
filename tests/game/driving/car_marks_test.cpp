// What the player's car leaves on the road in the shipped scenes: tyre marks where its wheels slid
// or stopped hard and none where it only rolled, tracks wherever it goes in snow, spray from a wet
// or snowy road and a puff from the exhaust while it idles.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "game/driving/car_effects.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class CarMarksTest : public WorldFixture {
protected:
    SceneObject* car = nullptr;
    platform::DrivenCar* driven = nullptr;
    game::CarEffects* effects = nullptr;

    void SetUp() override { make_game_world(); }
    // Scene NAME with its engine started, the car on the open road (x = 0, heading along +Z).
    void open(const char* name) {
        load(name);
        frames(3);
        world->input().key_down("e");
        frames(2);
        world->input().key_up("e");
        car = platform::find_player_car(*world);
        ASSERT_NE(car, nullptr);
        driven = car->get_component<platform::DrivenCar>();
        effects = world->find_first<game::CarEffects>();
        ASSERT_TRUE(driven && effects && effects->marks && effects->spray && effects->exhaust);
        frames(30);
    }
    // The car put at Z on the road, heading HEADING_DEG, moving at VELOCITY.
    void throw_car(float z, float heading_deg, Vec3 velocity) {
        car->set_position(Vec3(0, 0.6f, z));
        car->set_rotation(glm::angleAxis(glm::radians(heading_deg), Vec3(0, 1, 0)));
        auto* body = car->get_component<RigidBody>();
        body->set_velocity(velocity);
        body->set_angular_velocity(Vec3(0));
        effects->marks->clear();
    }
    const MarkField& marks() const { return effects->marks->field(); }
    // Every corner of every mark, as laid.
    std::vector<Vec3> corners() const {
        std::vector<Vec3> out;
        const std::vector<float>& v = marks().vertices();
        for (int q = 0; q < marks().count(); ++q)
            for (int k = 0; k < 4; ++k) {
                const float* c = v.data() + q * kMarkQuadFloats + k * kMarkVertexFloats;
                out.emplace_back(c[0], c[1], c[2]);
            }
        return out;
    }
    // Runs N frames, keeping where the wheels touched the road.
    void frames_tracking(int n, std::vector<Vec3>& touched) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            for (const auto& w : driven->physics().wheels())
                if (w.on_ground) touched.push_back(w.contact_point);
        }
    }
};

float nearest(const std::vector<Vec3>& points, const Vec3& p) {
    float best = 1e9f;
    for (const Vec3& q : points) best = std::min(best, glm::distance(q, p));
    return best;
}

TEST_F(CarMarksTest, ASlideMarksTheRoadWhereTheWheelsWentAndRollingStraightLeavesNothing) {
    open("SerbesGunduz");
    // Rolling straight along the road at 65 km/h, hands off.
    throw_car(-200, 0, Vec3(0, 0, 18));
    frames(90);
    EXPECT_GT(driven->speed_kmh(), 40);
    EXPECT_EQ(marks().count(), 0) << "a car that only rolls marks nothing";
    // Thrown sideways at 58 km/h: its tyres slide.
    throw_car(-150, 90, Vec3(0, 0, 16));
    std::vector<Vec3> touched;
    frames_tracking(40, touched);
    // Sideways along a straight road: one long quad or more under each wheel.
    ASSERT_GE(marks().count(), 4);
    EXPECT_LE(marks().count(), marks().capacity());
    for (const Vec3& c : corners()) {
        // On the road's top, within a tyre's width of where a wheel touched it.
        EXPECT_LT(nearest(touched, c), 0.45f) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(c.y, 0.05f, 0.04f);
    }
}

TEST_F(CarMarksTest, AHardStopMarksTheRoadUpToTheStandingCar) {
    open("SerbesGunduz");
    throw_car(-200, 0, Vec3(0, 0, 25));
    world->input().key_down("s");
    for (int i = 0; i < 300 && std::abs(driven->speed_kmh()) > 2.5f; ++i) frames(1);
    world->input().key_up("s");
    EXPECT_LT(std::abs(driven->speed_kmh()), 3.0f);
    ASSERT_GT(marks().count(), 0);
    const std::vector<Vec3> c = corners();
    // From near where the brake went on to under the rear wheels where the car stopped.
    for (const auto& w : driven->physics().wheels()) EXPECT_LT(nearest(c, w.contact_point), 0.6f);
    float first_z = 1e9f;
    for (const Vec3& p : c) first_z = std::min(first_z, p.z);
    EXPECT_LT(first_z, -190);
}

TEST_F(CarMarksTest, InSnowEveryWheelLeavesATrackWhereverTheCarGoes) {
    open("SerbesGunduzKar");
    EXPECT_EQ(effects->marks->color.r, effects->snowMarkColor.r) << "tracks in snow take the snow's colour";
    throw_car(-200, 0, Vec3(0, 0, 12));
    std::vector<Vec3> touched;
    frames_tracking(60, touched);
    ASSERT_GT(marks().count(), 3);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(marks().open(i)) << "wheel " << i;
    for (const Vec3& c : corners()) EXPECT_LT(nearest(touched, c), 0.45f);
    // Standing still: the tracks stay, none are added.
    throw_car(-100, 0, Vec3(0));
    frames(60);
    const std::uint64_t version = marks().version();
    frames(30);
    EXPECT_EQ(marks().version(), version);
}

TEST_F(CarMarksTest, AWetOrSnowyRoadSpraysAtSpeedAndAnIdlingEngineBreathesFromTheBack) {
    struct Case {
        const char* scene;
        bool sprays;  // wet, or powder snow
    };
    for (const Case& k : {Case{"SerbesGunduzYagmur", true}, Case{"SerbesGunduzKar", true}, Case{"SerbesGunduz", false}}) {
        SCOPED_TRACE(k.scene);
        open(k.scene);
        ParticleSystem& exhaust = *effects->exhaust;
        ParticleSystem& spray = *effects->spray;
        EXPECT_TRUE(exhaust.emitting()) << "idling";
        EXPECT_GT(exhaust.field().size(), 0u);
        for (const Particle& p : exhaust.field().particles())
            EXPECT_LT(glm::dot(p.position - car->position(), car->forward()), -1.2f) << "behind the car";
        EXPECT_EQ(spray.field().size(), 0u) << "a standing car throws no water";
        throw_car(-200, 0, Vec3(0, 0, 20));
        frames(40);
        EXPECT_FALSE(exhaust.emitting()) << "driving, the puff is lost in the engine's noise";
        if (k.sprays) {
            ASSERT_GT(spray.field().size(), 10u);
            for (const Particle& p : spray.field().particles())
                EXPECT_LT(glm::dot(p.position - car->position(), car->forward()), 0.0f) << "behind the car";
        } else {
            EXPECT_EQ(spray.field().size(), 0u);
        }
    }
}

}  // namespace
}  // namespace rm::test
