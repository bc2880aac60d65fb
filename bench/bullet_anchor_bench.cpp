// The heaviest driving scene against Bullet on its own: the same bodies (its cars as raycast
// vehicles, its static colliders, its triggers) in a bare Bullet world with Bullet's own vehicle
// ray, stepped side by side with the game's headless frame in one run, so that the ratio says
// what the game adds on top of the physics whatever the machine and its load.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "headless_game.h"

namespace {

using Clock = std::chrono::steady_clock;

// A bare Bullet world holding copies of a game world's objects: the shapes are the game's own
// (the game outlives this), the poses, masses and flags are copied, and every moving body gets
// four wheels at the corners of its box and drives on at a steady throttle.
class RawWorld {
public:
    explicit RawWorld(btDiscreteDynamicsWorld& game) {
        world_.setGravity(game.getGravity());
        for (int i = 0; i < game.getNumCollisionObjects(); ++i) copy(*game.getCollisionObjectArray()[i]);
        for (int i = 0; i < 60; ++i) step();  // settled on their wheels
    }
    ~RawWorld() {
        for (auto& v : vehicles_) world_.removeVehicle(v.get());
        for (auto& o : objects_) {
            if (auto* b = btRigidBody::upcast(o.get())) world_.removeRigidBody(b);
            else world_.removeCollisionObject(o.get());
        }
    }
    void step() { world_.stepSimulation(0.02f, 0); }
    int vehicles() const { return static_cast<int>(vehicles_.size()); }
    int statics() const { return statics_; }
    int triggers() const { return triggers_; }

private:
    void copy(const btCollisionObject& from) {
        const auto* body = btRigidBody::upcast(&from);
        btCollisionShape* shape = const_cast<btCollisionShape*>(from.getCollisionShape());
        if (body && body->getInvMass() > 0) {
            const btScalar mass = 1 / body->getInvMass();
            btVector3 inertia;
            shape->calculateLocalInertia(mass, inertia);
            auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
            b->setWorldTransform(from.getWorldTransform());
            b->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(b.get());
            add_wheels(*b);
            objects_.push_back(std::move(b));
            return;
        }
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(from.getWorldTransform());
        o->setCollisionFlags(from.getCollisionFlags());
        world_.addCollisionObject(o.get());
        (from.hasContactResponse() ? statics_ : triggers_) += 1;
        objects_.push_back(std::move(o));
    }

    void add_wheels(btRigidBody& body) {
        btVector3 lo, hi;
        btTransform local;
        local.setIdentity();
        body.getCollisionShape()->getAabb(local, lo, hi);
        auto v = std::make_unique<btRaycastVehicle>(tuning_, &body, &rays_);
        v->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const bool front = i < 2;
            const btVector3 at((i % 2 ? hi : lo).x() * 0.85f, lo.y() + 0.3f, (front ? hi : lo).z() * 0.75f);
            btWheelInfo& w = v->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.34f, tuning_, front);
            w.m_suspensionStiffness = 30;
            w.m_frictionSlip = 2.5f;
        }
        v->applyEngineForce(600, 2);
        v->applyEngineForce(600, 3);
        world_.addVehicle(v.get());
        vehicles_.push_back(std::move(v));
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btDefaultVehicleRaycaster rays_{&world_};
    btRaycastVehicle::btVehicleTuning tuning_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
    int statics_ = 0, triggers_ = 0;
};

// One whole headless frame of the scene (one physics step, the game's logic) and one step of the
// bare world, taken in turn. The benchmark's time is the game's frame; `raw_us` the bare step's;
// `ratio` the one over the other.
void BM_FrameAgainstRawBullet(benchmark::State& state) {
    rm::bench::HeadlessGame game("TrafikGece");
    rm::App& app = *game.app;
    rm::World& w = app.world();
    for (int i = 0; i < 60; ++i) app.frame(1.0f / 60);
    RawWorld raw(*w.physics().bullet_world());
    const float dt = w.time().fixed_step_s;
    double game_s = 0, raw_s = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        w.run_frame(dt);
        const auto t1 = Clock::now();
        raw.step();
        const auto t2 = Clock::now();
        game_s += std::chrono::duration<double>(t1 - t0).count();
        raw_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = raw_s / n * 1e6;
    state.counters["ratio"] = raw_s > 0 ? game_s / raw_s : 0;
    state.counters["vehicles"] = raw.vehicles();
    state.counters["statics"] = raw.statics();
    state.counters["triggers"] = raw.triggers();
}

}  // namespace

BENCHMARK(BM_FrameAgainstRawBullet)->UseManualTime()->Unit(benchmark::kMicrosecond);
