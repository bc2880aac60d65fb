// What the player's car leaves on the road in the shipped scenes: tyre marks where its wheels slid
// or stopped hard and none where it only rolled, tracks wherever it goes in snow, spray from a wet
// or snowy road and a puff from the exhaust while it idles. The traffic and the police mark the
// road too, near the player, in a ring of their own.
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
    const MarkField& others() const { return effects->otherMarks->field(); }
    // Every corner of every mark, as laid.
    std::vector<Vec3> corners() const { return corners(marks()); }
    static std::vector<Vec3> corners(const MarkField& f) {
        std::vector<Vec3> out;
        const std::vector<float>& v = f.vertices();
        for (int q = 0; q < f.count(); ++q)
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

// The scene's first driven car with TAG (other than the player's).
platform::DrivenCar* other_car(World& world, const char* tag) {
    for (SceneObject* o : world.find_all_by_tag(tag))
        if (auto* d = o->get_component<platform::DrivenCar>(); d && d->ready()) return d;
    return nullptr;
}

// Puts CAR at POSITION heading HEADING_DEG, moving at VELOCITY.
void throw_at(SceneObject& car, const Vec3& position, float heading_deg, const Vec3& velocity) {
    car.set_position(position);
    car.set_rotation(glm::angleAxis(glm::radians(heading_deg), Vec3(0, 1, 0)));
    auto* body = car.get_component<RigidBody>();
    body->set_velocity(velocity);
    body->set_angular_velocity(Vec3(0));
}

int open_trails(const MarkField& f) {
    int n = 0;
    for (int t = 0; t < 64 * 8; ++t) n += f.open(t) ? 1 : 0;
    return n;
}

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

// A police car sliding beside the player marks the road, and a traffic car in the snow leaves its
// tracks: in the other cars' ring, not the player's; a car far off marks nothing.
TEST_F(CarMarksTest, APoliceCarSlidingAndATrafficCarInSnowMarkTheRoadNearThePlayer) {
    struct Case {
        const char* scene;
        const char* tag;
        float heading_deg;  // the other car's, thrown moving along +Z: 90 slides sideways
        float speed_mps;
    };
    for (const Case& k : {Case{"Polis", "police", 90, 16}, Case{"TrafikGunduzKar", "Traffic", 0, 10}}) {
        SCOPED_TRACE(k.scene);
        open(k.scene);
        ASSERT_NE(effects->otherMarks.get(), nullptr);
        platform::DrivenCar* other = other_car(*world, k.tag);
        ASSERT_NE(other, nullptr);
        // The player stands still on a dry yard or rolls nowhere: none of its own marks.
        throw_car(-100, 0, Vec3(0));
        frames(5);
        effects->otherMarks->clear();
        throw_at(other->object(), Vec3(2.5f, 0.6f, -85), k.heading_deg, Vec3(0, 0, k.speed_mps));
        // Where its wheels (and in the town the other traffic's near by) touched the road.
        std::vector<Vec3> touched, its_own;
        for (int i = 0; i < 40; ++i) {
            frames(1);
            for (SceneObject* o : world->find_all_by_tag(k.tag))
                if (auto* d = o->get_component<platform::DrivenCar>(); d && d->ready())
                    for (const auto& w : d->physics().wheels())
                        if (w.on_ground) (d == other ? its_own : touched).push_back(w.contact_point);
        }
        touched.insert(touched.end(), its_own.begin(), its_own.end());
        ASSERT_GE(others().count(), 4);
        std::vector<Vec3> laid = corners(others());
        for (const Vec3& c : laid) EXPECT_LT(nearest(touched, c), 0.45f) << c.x << " " << c.z;
        int under_it = 0;
        for (const Vec3& c : laid) under_it += nearest(its_own, c) < 0.45f ? 1 : 0;
        EXPECT_GE(under_it, 16) << "its four wheels' ribbons";
        EXPECT_EQ(marks().count(), 0) << "the player's ring holds the player's marks only";
        // Far from the player it marks nothing.
        effects->otherMarks->clear();
        const Vec3 far(2.5f, 0.6f, -100 - effects->othersWithin_m - 40);
        throw_at(other->object(), far, k.heading_deg, Vec3(0, 0, k.speed_mps));
        frames(30);
        for (const Vec3& c : corners(others())) EXPECT_GT(glm::distance(c, far), 25.0f) << c.x << " " << c.z;
    }
}

// On a wet road a traffic car at speed near the player throws its spray too.
TEST_F(CarMarksTest, ATrafficCarAtSpeedOnAWetRoadSpraysNearThePlayer) {
    open("TrafikGunduzYagmur");
    throw_car(-100, 0, Vec3(0));
    frames(5);
    platform::DrivenCar* other = other_car(*world, "Traffic");
    ASSERT_NE(other, nullptr);
    effects->spray->clear();
    throw_at(other->object(), Vec3(2.5f, 0.6f, -85), 0, Vec3(0, 0, 15));
    frames(40);
    ASSERT_GT(effects->spray->field().size(), 5u);
    for (const Particle& p : effects->spray->field().particles())
        EXPECT_LT(glm::distance(p.position, other->object().position()), 12.0f) << "behind the traffic car";
    EXPECT_LE(static_cast<int>(effects->spray->field().size()), effects->spray->cap() / 2 + 8)
        << "the other cars leave the player's spray its room";
}

// However many cars slide and however full their ring, only the nearest few mark at once and the
// player's marks are never taken for theirs.
TEST_F(CarMarksTest, TheOtherCarsMarksAreBoundedAndNeverTakeThePlayers) {
    open("TrafikGunduzKar");
    effects->othersWithin_m = 1000;  // every traffic car of the town
    effects->othersAtOnce = 2;
    effects->otherMarks->max_marks = 8;  // a ring they fill in moments
    throw_car(-100, 0, Vec3(0, 0, 12));
    std::vector<Vec3> touched;
    frames_tracking(200, touched);
    EXPECT_EQ(effects->others_marking(), 2);
    EXPECT_LE(open_trails(others()), 2 * 4) << "four wheels each";
    EXPECT_GT(others().laid(), static_cast<std::uint32_t>(others().capacity())) << "their ring went round";
    // The player's tracks, every one where its wheels went, none taken again.
    ASSERT_GT(marks().count(), 8);
    EXPECT_EQ(marks().laid(), static_cast<std::uint32_t>(marks().count()));
    for (const Vec3& c : corners()) EXPECT_LT(nearest(touched, c), 0.45f);
}

}  // namespace
}  // namespace rm::test
