// Physics: trigger and collision events once per pair of colliders, delivered after each fixed step
// to both sides; objects leaving the world (hidden, disabled, destroyed, even in a handler) get no
// more; bodies follow code that moves them; shapes scale with their objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "support/test_world.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

namespace rm::test {
namespace {

constexpr float kStep_s = 0.02f;  // one frame of this length runs exactly one fixed step

// Writes down every contact event its object gets; REACT, if set, runs after each.
class Events : public Component {
public:
    struct Got {
        std::string kind;  // "enter", "stay", "collision"
        std::string other_name;
        std::string other_tag;
        const Collider* other;
        std::uint64_t step;
    };
    std::vector<Got> got;
    std::vector<Got>* copy_to = nullptr;  // outlives the object, for tests that destroy it
    std::function<void(Events&, const Contact&)> react;

    void on_trigger_enter(const Contact& c) override { note("enter", c); }
    void on_trigger_stay(const Contact& c) override { note("stay", c); }
    void on_collision_enter(const Contact& c) override { note("collision", c); }

    int count(const std::string& kind) const {
        int n = 0;
        for (const Got& g : got) n += g.kind == kind;
        return n;
    }
    std::vector<const Got*> of(const std::string& kind) const {
        std::vector<const Got*> out;
        for (const Got& g : got)
            if (g.kind == kind) out.push_back(&g);
        return out;
    }

private:
    void note(const char* kind, const Contact& c) {
        got.push_back({kind, c.other_object->name(), std::string(c.other_tag), c.other,
                       world().physics().steps()});
        if (copy_to) copy_to->push_back(got.back());
        if (react) react(*this, c);
    }
};

class PhysicsTest : public WorldFixture {
protected:
    PhysicsTest() { make_world(); }

    PhysicsWorld& physics() { return world->physics(); }

    // An object not yet part of the scene: add components, then attach() it.
    SceneObject& object(const std::string& name, const Vec3& position, const std::string& tag = "") {
        SceneObject& o = world->create_object(name);
        o.set_local_position(position);
        o.set_tag(tag);
        return o;
    }
    SceneObject& child(SceneObject& parent, const std::string& name, const Vec3& local_position) {
        SceneObject& o = world->create_object(name);
        o.set_parent(&parent, false);
        o.set_local_position(local_position);
        return o;
    }
    BoxCollider& box(SceneObject& o, const Vec3& size, bool trigger = false) {
        auto& b = o.add_component<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    SphereCollider& sphere(SceneObject& o, float radius, bool trigger = false) {
        auto& s = o.add_component<SphereCollider>();
        s.radius = radius;
        s.isTrigger = trigger;
        return s;
    }
    // A flat static road whose top is at y = 0.
    SceneObject& road() {
        SceneObject& g = object("Road", {0, -0.5f, 0}, "Road");
        box(g, {60, 1, 60});
        return g;
    }
    void attach(SceneObject& o) { world->attach(o); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->run_frame(kStep_s);
    }
};

// Every step in [first, last] appears exactly once among the events' steps.
void expect_every_step(const std::vector<const Events::Got*>& events, std::uint64_t first, std::uint64_t last) {
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.size(), last - first + 1);
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]->step, first + i);
}

TEST_F(PhysicsTest, BodyFallingIntoTriggerEntersOnceAndStaysEveryStepOnBothSides) {
    SceneObject& ground = road();
    SceneObject& coin = object("Coin", {0, 1.5f, 0}, "Coin");
    box(coin, {2, 3, 2}, true);
    auto& coin_events = coin.add_component<Events>();
    SceneObject& car = object("Car", {0, 6, 0}, "Player");
    sphere(car, 0.5f);
    car.add_component<RigidBody>();
    auto& car_events = car.add_component<Events>();
    attach(ground);
    attach(coin);
    attach(car);

    steps(150);  // falls for about a second, then rests on the road inside the volume
    const std::uint64_t last = physics().steps();

    ASSERT_EQ(coin_events.count("enter"), 1);
    ASSERT_EQ(car_events.count("enter"), 1);
    const auto& in = *coin_events.of("enter")[0];
    EXPECT_EQ(in.other_tag, "Player");
    EXPECT_EQ(in.other_name, "Car");
    EXPECT_EQ(in.other, car.get_component<SphereCollider>());
    EXPECT_EQ(car_events.of("enter")[0]->other_tag, "Coin");
    EXPECT_GT(in.step, 20u) << "entered only once it got there";
    // Stays from the entry step on, once per step, to both sides.
    expect_every_step(coin_events.of("stay"), in.step, last);
    expect_every_step(car_events.of("stay"), in.step, last);
    EXPECT_EQ(coin_events.of("stay").back()->other_tag, "Player");

    ASSERT_EQ(car_events.count("collision"), 1) << "landing on the road, and nothing from the trigger";
    EXPECT_EQ(car_events.of("collision")[0]->other_tag, "Road");
    EXPECT_EQ(coin_events.count("collision"), 0);
    EXPECT_NEAR(car.position().y, 0.5f, 0.02f) << "rests on the road; the trigger held nothing up";
    EXPECT_TRUE(physics().overlapping(car, coin));
}

TEST_F(PhysicsTest, BodyPassingThroughTriggerEndsThePairWhenItLeaves) {
    SceneObject& gate = object("Gate", {0, 0, 0}, "Gate");
    box(gate, {2, 1, 2}, true);
    auto& gate_events = gate.add_component<Events>();
    SceneObject& ball = object("Ball", {0, 3, 0});
    sphere(ball, 0.25f);
    ball.add_component<RigidBody>();
    attach(gate);
    attach(ball);

    steps(100);  // falls through and far below

    ASSERT_EQ(gate_events.count("enter"), 1);
    const auto stays = gate_events.of("stay");
    expect_every_step(stays, gate_events.of("enter")[0]->step, stays.back()->step);
    EXPECT_LT(stays.back()->step, physics().steps() - 30) << "no stale pair once it is out";
    EXPECT_FALSE(physics().overlapping(ball, gate));
}

TEST_F(PhysicsTest, TriggerWantsRealOverlapNotMereNearness) {
    // Bullet keeps contact points for shapes a little apart; a coin must not be picked up by a car
    // that only passes close by.
    SceneObject& coin = object("Coin", {0, 0, 0}, "Coin");
    box(coin, {2, 2, 2}, true);
    auto& coin_events = coin.add_component<Events>();
    SceneObject& car = object("Car", {1.71f, 1.71f, 0}, "Player");  // off a corner: boxes around them overlap
    sphere(car, 1.0f);
    car.add_component<RigidBody>().useGravity = false;
    attach(coin);
    attach(car);

    steps(5);
    EXPECT_TRUE(coin_events.got.empty()) << "four millimetres apart";
    EXPECT_FALSE(physics().overlapping(car, coin));
    car.set_position({1.69f, 1.69f, 0});
    steps(1);
    EXPECT_EQ(coin_events.count("enter"), 1);
}

TEST_F(PhysicsTest, CollisionEnterOncePerTouchingPair) {
    // A box dropped onto the road, and a kinematic one (a police car moved by code) driven into a
    // resting dynamic box: each pair is reported once to each side, however long it touches.
    SceneObject& ground = road();
    auto& ground_events = ground.add_component<Events>();
    SceneObject& crate = object("Crate", {0, 2, 0}, "Crate");
    box(crate, {1, 1, 1});
    crate.add_component<RigidBody>();
    auto& crate_events = crate.add_component<Events>();
    SceneObject& police = object("Police", {-5, 0.5f, 0}, "police");
    box(police, {1, 1, 1});
    police.add_component<RigidBody>().isKinematic = true;
    auto& police_events = police.add_component<Events>();
    attach(ground);
    attach(crate);
    attach(police);

    steps(100);  // the crate lands and rests
    ASSERT_EQ(crate_events.count("collision"), 1);
    EXPECT_EQ(crate_events.of("collision")[0]->other_tag, "Road");
    EXPECT_EQ(ground_events.count("collision"), 1);
    EXPECT_EQ(police_events.count("collision"), 0) << "kinematic on static is no collision";

    for (int i = 0; i < 90; ++i) {  // 3 m/s into the crate, then up against it
        police.move({std::min(3 * kStep_s, -0.98f - police.position().x), 0, 0}, Space::world);
        steps(1);
    }
    EXPECT_EQ(police_events.count("collision"), 1);
    EXPECT_EQ(crate_events.count("collision"), 2);
    EXPECT_EQ(crate_events.of("collision")[1]->other_tag, "police");
    EXPECT_GT(crate.position().x, 0.0f) << "the kinematic body pushed it";
}

TEST_F(PhysicsTest, BodyWithTwoCollidersCountsOncePerColliderPair) {
    // Box against box gives Bullet several contact points per step; each collider pair is still
    // one event. The cabin is a child object: its events go to it and to the body's object.
    SceneObject& ground = road();
    SceneObject& zone = object("Zone", {0, 2, 0}, "Zone");
    box(zone, {6, 4, 6}, true);
    auto& zone_events = zone.add_component<Events>();
    SceneObject& car = object("Car", {0, 6, 0}, "Player");
    box(car, {2, 0.5f, 1});
    car.add_component<RigidBody>();
    auto& car_events = car.add_component<Events>();
    SceneObject& cabin = child(car, "Cabin", {0, 0.5f, 0});
    cabin.set_tag("Player");
    box(cabin, {1, 0.5f, 1});
    auto& cabin_events = cabin.add_component<Events>();
    attach(ground);
    attach(zone);
    attach(car);

    steps(120);

    ASSERT_EQ(zone_events.count("enter"), 2);
    std::vector<std::string> names{zone_events.of("enter")[0]->other_name, zone_events.of("enter")[1]->other_name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cabin", "Car"}));
    EXPECT_EQ(car_events.count("enter"), 2) << "the body's object hears of both of its colliders";
    EXPECT_EQ(cabin_events.count("enter"), 1);
    EXPECT_EQ(zone_events.count("stay"), car_events.count("stay"));
    const std::uint64_t last = physics().steps();
    int last_step_stays = 0;
    for (const auto* g : zone_events.of("stay")) last_step_stays += g->step == last;
    EXPECT_EQ(last_step_stays, 2);
    EXPECT_NEAR(car.position().y, 0.25f, 0.03f) << "one body: the cabin rides on the chassis";
    EXPECT_NEAR(cabin.position().y, 0.75f, 0.03f);
}

TEST_F(PhysicsTest, HiddenTriggerGetsNothingAndShowingItAgainIsANewEnter) {
    SceneObject& ground = road();
    SceneObject& zone = object("Zone", {0, 1, 0}, "Zone");
    box(zone, {2, 2, 2}, true);
    auto& zone_events = zone.add_component<Events>();
    zone.set_shown(false);
    SceneObject& car = object("Car", {0, 0.5f, 0}, "Player");
    sphere(car, 0.5f);
    car.add_component<RigidBody>();
    auto& car_events = car.add_component<Events>();
    attach(ground);
    attach(zone);
    attach(car);

    steps(10);
    EXPECT_TRUE(zone_events.got.empty()) << "hidden from the start";
    EXPECT_EQ(car_events.count("enter"), 0);

    zone.set_shown(true);
    steps(5);
    EXPECT_EQ(zone_events.count("enter"), 1);
    EXPECT_EQ(car_events.count("enter"), 1);

    zone.set_shown(false);
    const std::size_t zone_before = zone_events.got.size();
    const int car_stays = car_events.count("stay");
    steps(5);
    EXPECT_EQ(zone_events.got.size(), zone_before);
    EXPECT_EQ(car_events.count("stay"), car_stays) << "a hidden trigger is not there for anyone";
    EXPECT_FALSE(physics().overlapping(car, zone));

    // Hidden and shown again between two steps still counts as leaving.
    zone.set_shown(true);
    steps(1);
    zone.set_shown(false);
    zone.set_shown(true);
    steps(1);
    EXPECT_EQ(zone_events.count("enter"), 3);
    EXPECT_EQ(car_events.count("enter"), 3);
}

TEST_F(PhysicsTest, ObjectHiddenOrDestroyedInAHandlerGetsNoFurtherEvents) {
    // The car has two colliders, so one dispatch holds two enters and two stays for each side:
    // the reaction to the first must stop the rest for the side that reacted.
    enum class Who { coin, car };
    enum class What { destroy, hide };
    const struct {
        Who who;
        What what;
    } cases[] = {{Who::coin, What::destroy}, {Who::coin, What::hide}, {Who::car, What::destroy}, {Who::car, What::hide}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.who == Who::coin ? "coin " : "car ") + (tc.what == What::destroy ? "destroys" : "hides"));
        world->clear();
        SceneObject& coin = object("Coin", {0, 0.5f, 0}, "Coin");
        sphere(coin, 1.0f, true);
        auto& coin_events = coin.add_component<Events>();
        SceneObject& car = object("Car", {0, 0.25f, 0}, "Player");
        box(car, {1, 0.5f, 1});
        car.add_component<RigidBody>().useGravity = false;
        auto& car_events = car.add_component<Events>();
        box(child(car, "Roof", {0, 0.5f, 0}), {1, 0.5f, 1});
        Events& reactor = tc.who == Who::coin ? coin_events : car_events;
        Events& other = tc.who == Who::coin ? car_events : coin_events;
        SceneObject& reacting = tc.who == Who::coin ? coin : car;
        std::vector<Events::Got> reactor_got;  // the reactor may be gone when we look
        reactor.copy_to = &reactor_got;
        reactor.react = [&, what = tc.what](Events&, const Contact&) {
            if (what == What::destroy) world->destroy(reacting);
            else reacting.set_shown(false);
        };
        attach(coin);
        attach(car);

        steps(1);
        ASSERT_EQ(reactor_got.size(), 1u);
        EXPECT_EQ(reactor_got[0].kind, "enter");
        EXPECT_GE(other.count("enter"), 1) << "the other side still hears of the contact";
        const std::size_t heard = other.got.size();
        steps(10);  // a destroyed object is gone now; nobody may follow it
        EXPECT_EQ(reactor_got.size(), 1u);
        EXPECT_EQ(other.got.size(), heard) << "and then nothing more of it";
    }
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStepsAndDeliversNothing) {
    SceneObject& zone = object("Zone", {0, 0, 0}, "Zone");
    box(zone, {4, 4, 4}, true);
    auto& zone_events = zone.add_component<Events>();
    SceneObject& car = object("Car", {0, 1, 0}, "Player");
    sphere(car, 0.5f);
    car.add_component<RigidBody>();
    attach(zone);
    attach(car);

    world->set_time_scale(0);
    const std::uint64_t before = physics().steps();
    steps(20);
    EXPECT_EQ(physics().steps(), before);
    EXPECT_TRUE(zone_events.got.empty());
    EXPECT_EQ(car.position().y, 1.0f) << "frozen in the air";

    world->set_time_scale(1);
    steps(1);
    EXPECT_EQ(physics().steps(), before + 1);
    EXPECT_EQ(zone_events.count("enter"), 1);
}

TEST_F(PhysicsTest, FrozenRotationKeepsATallBoxFromTipping) {
    const Quat tilt = quat_from_euler_deg({0, 0, 20});
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        world->clear();
        SceneObject& ground = road();
        SceneObject& post = object("Post", {0, 1.2f, 0});
        post.set_local_rotation(tilt);
        box(post, {0.3f, 2, 0.3f});
        auto& body = post.add_component<RigidBody>();
        attach(ground);
        attach(post);
        for (int i = 0; i < 150; ++i) {
            // As the game does: the same constraints every frame, which must not hold it up.
            if (frozen) body.set_constraints(Constraints::rotation_frozen());
            steps(1);
        }
        const float cos_turned = glm::dot(tilt * Vec3(0, 1, 0), post.up());
        const float turned_deg = glm::degrees(std::acos(std::clamp(cos_turned, -1.0f, 1.0f)));
        if (frozen) {
            EXPECT_LT(turned_deg, 0.01f);
            EXPECT_LT(post.position().y, 1.1f) << "position stays free: it fell onto the road";
            EXPECT_EQ(body.constraints(), Constraints::rotation_frozen());
        } else {
            EXPECT_GT(turned_deg, 45.0f) << "without the constraint it falls over";
        }
    }
}

TEST_F(PhysicsTest, ObjectsMovedByCodeAreWhereBulletLooksNextStep) {
    // A car teleported into a coin (the reposition button, a scenario move), and a coin moved onto a
    // resting car: either way the next step has the pair. The car keeps its velocity.
    for (const bool move_car : {true, false}) {
        SCOPED_TRACE(move_car ? "car moved" : "coin moved");
        world->clear();
        SceneObject& coin = object("Coin", {50, 0, 0}, "Coin");
        box(coin, {1, 1, 1}, true);
        auto& coin_events = coin.add_component<Events>();
        SceneObject& car = object("Car", {0, 0, 0}, "Player");
        sphere(car, 0.5f);
        auto& body = car.add_component<RigidBody>();
        body.useGravity = false;
        attach(coin);
        attach(car);
        body.set_velocity({0, 0, 2});
        steps(5);
        EXPECT_TRUE(coin_events.got.empty());

        if (move_car) car.set_position({50, 0, 0});
        else coin.set_position(car.position());
        steps(1);
        EXPECT_EQ(coin_events.count("enter"), 1);
        EXPECT_TRUE(physics().overlapping(car, coin));
        EXPECT_NEAR(body.velocity().z, 2.0f, 1e-4f);
        if (move_car) {
            EXPECT_NEAR(car.position().x, 50.0f, 1e-4f) << "not pulled back to where it was";
        }
    }
}

TEST_F(PhysicsTest, TriggerCarriedByABodyFindsStaticColliders) {
    // A pickup sensor on a car, kinematic (moved by code) or dynamic (moving by itself), meeting
    // a static wall.
    for (const bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        world->clear();
        SceneObject& wall = object("Wall", {10, 0, 0}, "Wall");
        box(wall, {1, 4, 4});
        auto& wall_events = wall.add_component<Events>();
        SceneObject& car = object("Car", {0, 0, 0}, "Player");
        auto& body = car.add_component<RigidBody>();
        body.isKinematic = kinematic;
        body.useGravity = false;
        box(car, {0.5f, 0.5f, 0.5f});
        SphereCollider& sensor = sphere(child(car, "Sensor", {0, 0, 0}), 2.0f, true);
        auto& car_events = car.add_component<Events>();
        attach(wall);
        attach(car);
        if (!kinematic) body.set_velocity({5, 0, 0});
        for (int i = 0; i < 100 && wall_events.got.empty(); ++i) {
            if (kinematic) car.move({5 * kStep_s, 0, 0}, Space::world);
            steps(1);
        }
        ASSERT_EQ(wall_events.count("enter"), 1);
        EXPECT_EQ(wall_events.of("enter")[0]->other, &sensor);
        ASSERT_EQ(car_events.count("enter"), 1);
        EXPECT_EQ(car_events.of("enter")[0]->other_tag, "Wall");
        EXPECT_NEAR(car.position().x, 10 - 0.5f - 2.0f, 0.2f) << "met when the sensor reached the wall";
    }
}

TEST_F(PhysicsTest, RaycastFindsTheFirstSolidColliderAndItsObject) {
    SceneObject& ground = road();
    SceneObject& zone = object("Zone", {0, 5, 0});
    box(zone, {4, 1, 4}, true);
    SceneObject& car = object("Car", {0, 2, 0});
    auto& body = car.add_component<RigidBody>();
    body.useGravity = false;
    box(car, {1, 0.5f, 1});
    SceneObject& roof = child(car, "Roof", {0, 0.5f, 0});
    box(roof, {1, 0.5f, 1});
    attach(ground);
    attach(zone);
    attach(car);

    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -10, 0}, hit));
    EXPECT_EQ(hit.object, &roof) << "through the trigger, onto the roof of the body";
    EXPECT_EQ(hit.body, &body);
    EXPECT_NEAR(hit.point.y, 2.75f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance_m, 7.25f, 1e-3f);

    ASSERT_TRUE(physics().raycast({0, 10, 0}, {0, -10, 0}, hit, &body));
    EXPECT_EQ(hit.object, &ground);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_FALSE(physics().raycast({100, 10, 0}, {100, -10, 0}, hit));
}

TEST_F(PhysicsTest, ShapesTakeTheirObjectsWorldScale) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> add;
        Vec3 scale;
        float ray_x;
        float top_y;  // where a ray straight down meets it; NAN for a miss
    };
    const auto add_box = [](Vec3 center) {
        return [center](SceneObject& o) { o.add_component<BoxCollider>().center = center; };
    };
    const auto add_sphere = [](SceneObject& o) { o.add_component<SphereCollider>().radius = 0.5f; };
    const auto add_capsule_x = [](SceneObject& o) {
        auto& c = o.add_component<CapsuleCollider>();
        c.radius = 0.5f;
        c.height = 3;
        c.axis = 0;
    };
    const Case cases[] = {
        {"box stretched sideways", add_box({0, 0, 0}), {2, 1, 2}, 0.8f, 0.5f},
        {"box edge", add_box({0, 0, 0}), {2, 1, 2}, 1.1f, NAN},
        {"box centre offset and scaled", add_box({0, 1, 0}), {1, 2, 1}, 0, 3.0f},
        {"sphere by its largest axis", add_sphere, {1, 3, 1}, 1.4f, std::sqrt(1.5f * 1.5f - 1.4f * 1.4f)},
        {"capsule along x, rounded end", add_capsule_x, {1, 1, 1}, 1.2f, std::sqrt(0.25f - 0.2f * 0.2f)},
        {"capsule along x, past its end", add_capsule_x, {1, 1, 1}, 1.6f, NAN},
        {"capsule along x, scaled along", add_capsule_x, {2, 1, 1}, 2.8f, std::sqrt(0.25f - 0.3f * 0.3f)},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        world->clear();
        SceneObject& parent = object("Parent", {0, 0, 0});
        parent.set_local_scale({tc.scale.x, 1, tc.scale.z});
        SceneObject& shape = child(parent, "Shape", {0, 0, 0});
        shape.set_local_scale({1, tc.scale.y, 1});  // the scale of every parent counts
        tc.add(shape);
        attach(parent);
        RaycastHit hit;
        const bool got = physics().raycast({tc.ray_x, 10, 0}, {tc.ray_x, -10, 0}, hit);
        if (std::isnan(tc.top_y)) {
            EXPECT_FALSE(got);
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(hit.object, &shape);
            EXPECT_NEAR(hit.point.y, tc.top_y, 0.01f);
        }
    }
}

TEST_F(PhysicsTest, DisabledCollidersAndBodiesLeaveTheWorldAndComeBack) {
    SceneObject& ground = road();
    SceneObject& car = object("Car", {0, 3, 0});
    auto& body = car.add_component<RigidBody>();
    box(car, {1, 1, 1});
    BoxCollider& roof = box(child(car, "Roof", {0, 1, 0}), {1, 1, 1});
    attach(ground);
    const int empty = physics().bullet_object_count();
    attach(car);
    EXPECT_EQ(physics().bullet_object_count(), empty + 1) << "one body for both boxes";

    // Without its body the car's colliders are static where they are, and hold up what lands.
    body.set_enabled(false);
    SceneObject& ball = object("Ball", {0, 6, 0});
    sphere(ball, 0.25f);
    ball.add_component<RigidBody>();
    attach(ball);
    steps(100);
    EXPECT_EQ(car.position().y, 3.0f);
    EXPECT_NEAR(ball.position().y, 4.75f, 0.03f) << "resting on the static roof";
    EXPECT_EQ(physics().bullet_object_count(), empty + 3);

    body.set_enabled(true);
    EXPECT_EQ(roof.attached_body(), &body) << "the body takes back the colliders below it";
    steps(100);
    EXPECT_NEAR(car.position().y, 0.5f, 0.03f) << "a body again, it fell to the road";
    EXPECT_NEAR(roof.object().position().y, 1.5f, 0.03f);

    ground.get_component<BoxCollider>()->set_enabled(false);
    steps(50);
    EXPECT_LT(car.position().y, -1.0f) << "no road any more";

    world->destroy(car);
    world->destroy(ball);
    steps(1);
    EXPECT_EQ(physics().bullet_object_count(), empty - 1) << "nothing left but what is enabled";
}

TEST_F(PhysicsTest, SceneFileConfiguresBodiesAndColliders) {
    scene("Yard", R"({"objects": [
        {"name": "Road", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Car", "tag": "Player", "position": [0, 2, 0], "components": [
            {"type": "RigidBody", "mass": 1200, "drag": 0.1, "freezeRotationX": true, "freezeRotationY": true,
             "freezeRotationZ": true, "useGravity": true},
            {"type": "BoxCollider", "size": [2, 1, 4], "center": [0, 0.5, 0]},
            {"type": "CapsuleCollider", "radius": 0.2, "height": 2, "axis": 0, "center": [0, 0.5, 1.5]}]},
        {"name": "Coin", "position": [0, 1, 0], "components": [
            {"type": "SphereCollider", "radius": 0.5, "isTrigger": true}]}
    ]})");
    make_world();
    load("Yard");
    auto* body = at("Car").get_component<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 1200.0f);
    EXPECT_EQ(body->constraints(), Constraints::rotation_frozen());
    EXPECT_EQ(at("Car").get_component<BoxCollider>()->center, Vec3(0, 0.5f, 0));
    EXPECT_TRUE(at("Coin").get_component<SphereCollider>()->isTrigger);
    EXPECT_EQ(at("Car").get_component<CapsuleCollider>()->axis, 0);

    steps(100);
    // The box's centre is half a metre up, so the car's own origin comes to rest on the road.
    EXPECT_NEAR(at("Car").position().y, 0.0f, 0.03f);
    EXPECT_TRUE(physics().overlapping(at("Car"), at("Coin")));
}

// The tree of solid static colliders that wheels look for the ground in: the road is in it, where
// it stands now; triggers and bodies never are; a hidden road leaves it, and comes back when shown.
TEST_F(PhysicsTest, StaticTreeHoldsTheSolidStaticCollidersWhereTheyStand) {
    SceneObject& ground = road();
    SceneObject& coin = object("Coin", {0, 1.5f, 0}, "Coin");
    box(coin, {2, 3, 2}, true);
    SceneObject& crate = object("Crate", {0, 3, 0});
    box(crate, {1, 1, 1});
    crate.add_component<RigidBody>();
    for (SceneObject* o : {&ground, &coin, &crate}) attach(*o);
    steps(1);

    struct Leaves : btDbvt::ICollide {
        std::vector<std::pair<const btCollisionObject*, btDbvtVolume>> got;
        void Process(const btDbvtNode* leaf) override {
            got.emplace_back(static_cast<const btCollisionObject*>(leaf->data), leaf->volume);
        }
    };
    const auto leaves = [&] {
        Leaves l;
        if (const btDbvtNode* root = physics().static_tree().m_root) btDbvt::enumLeaves(root, l);
        return l.got;
    };
    auto now = leaves();
    ASSERT_EQ(now.size(), 1u) << "the road alone: not the trigger, not the body";
    EXPECT_NEAR(now[0].second.Maxs().y(), 0.0f, 0.1f) << "the road's top";

    ground.set_position({0, 4.5f, 0});
    steps(1);
    now = leaves();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(now[0].second.Maxs().y(), 5.0f, 0.1f) << "moved by code, the road's place in the tree follows";

    ground.set_shown(false);
    steps(1);
    EXPECT_TRUE(leaves().empty());
    ground.set_shown(true);
    steps(1);
    EXPECT_EQ(leaves().size(), 1u);
}

}  // namespace
}  // namespace rm::test
