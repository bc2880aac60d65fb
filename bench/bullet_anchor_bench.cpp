// The heaviest driving scene against Bullet on its own: the same bodies (its cars as raycast
// vehicles, its static colliders, its triggers) in a bare Bullet world with Bullet's own vehicle
// ray, stepped side by side with the game's headless frame in one run, and with a scripted drive
// played through the scenario runner, so that the ratios say what the game adds on top of the
// physics whatever the machine and its load.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scenario/scenario.h"
#include "game/game_types.h"
#include "headless_game.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

// A bare Bullet world holding copies of a scene's objects a second after it loaded: the shapes
// are those of a copy of the scene of its own, which stays as it loaded (a game that plays on
// destroys objects and their shapes with them, as traffic comes and goes); the poses, masses and
// flags are copied, and every moving body gets four wheels at the corners of its box and drives on
// at a steady throttle.
class RawWorld {
public:
    explicit RawWorld(const std::string& scene) : shapes_(scene) {
        for (int i = 0; i < 60; ++i) shapes_.app->frame(1.0f / 60);
        btDiscreteDynamicsWorld& game = *shapes_.app->world().physics().bullet_world();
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
    void step(btScalar dt_s = 0.02f) { world_.stepSimulation(dt_s, 0); }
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

    rm::bench::HeadlessGame shapes_;  // first in, last out: the shapes outlive the bare world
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
    RawWorld raw("TrafikGece");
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

// A drive through the night traffic as a player plays it, one game second at a time: throttle
// held, the wheel turned one way and the other, a brake now and then, each line through the
// scenario runner at the headless frame time. Cycled when the benchmark asks for more seconds.
const char* const kDriveSeconds[] = {
    "key w down\nseconds 1",
    "key d down\nseconds 0.5\nkey d up\nseconds 0.5",
    "seconds 1",
    "key a down\nseconds 0.5\nkey a up\nseconds 0.5",
    "key w up\nkey s down\nseconds 0.5\nkey s up\nkey w down\nseconds 0.5",
    "key a down\nseconds 1\nkey a up",
    "key d down\nseconds 1\nkey d up",
    "seconds 1",
};

// Each iteration is one second of the drive, then one second of the bare world (as many steps as
// the game's physics took in it). The benchmark's time is the game's second; `game_rtf` and
// `raw_rtf` are seconds of play per second of real time for each, `ratio` the game's over the bare
// world's (1 would be as fast as Bullet on its own); `car_kmh` the player's car's mean speed.
void BM_DriveAgainstRawBullet(benchmark::State& state) {
    rm::bench::HeadlessGame game("TrafikGece");
    rm::App& app = *game.app;
    rm::ScenarioRunner runner(app);
    rm::game::add_game_scenario_commands(runner);
    std::vector<std::vector<rm::ScenarioLine>> chunks;
    for (const char* text : kDriveSeconds) {
        std::string error;
        if (!rm::ScenarioRunner::parse(text, chunks.emplace_back(), error)) throw std::runtime_error(error);
    }
    std::string error;
    std::vector<rm::ScenarioLine> start;
    if (!rm::ScenarioRunner::parse("frames 60\nkey e tap", start, error) || !runner.run(start, "drive", error))
        throw std::runtime_error(error);
    RawWorld raw("TrafikGece");
    const float step_s = app.world().time().fixed_step_s;
    const int steps = static_cast<int>(std::lround(1.0 / step_s));
    const auto* car = app.world().find_first<rm::platform::VehicleController>();
    if (!car) throw std::runtime_error("no player's car in TrafikGece");
    double game_s = 0, raw_s = 0, kmh = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!runner.run(chunks[next], "drive", error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < steps; ++i) raw.step(step_s);
        const auto t2 = Clock::now();
        next = (next + 1) % chunks.size();
        kmh += std::abs(car->speed_kmh());
        game_s += std::chrono::duration<double>(t1 - t0).count();
        raw_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double played_s = static_cast<double>(state.iterations());
    state.counters["game_rtf"] = game_s > 0 ? played_s / game_s : 0;
    state.counters["raw_rtf"] = raw_s > 0 ? played_s / raw_s : 0;
    state.counters["ratio"] = game_s > 0 ? raw_s / game_s : 0;
    state.counters["car_kmh"] = kmh / played_s;
}

}  // namespace

BENCHMARK(BM_FrameAgainstRawBullet)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriveAgainstRawBullet)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
