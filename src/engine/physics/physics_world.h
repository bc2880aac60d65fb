#pragma once
// Physics on Bullet. Colliders and rigid bodies are components; they enter the Bullet world while
// they are active and leave it when hidden, disabled or destroyed. The World advances physics in
// fixed steps of game time (none at time scale 0) and, after each step, delivers trigger enter,
// trigger stay and collision enter to the components of both objects.
//
// One fixed step:
//   1. colliders waiting for an owner find one; bodies whose colliders changed get new mass data;
//   2. what code changed goes into Bullet: settings of bodies, poses of kinematic bodies, moved
//      dynamic bodies (teleported, velocity kept), moved static colliders and carried triggers;
//   3. Bullet steps;
//   4. dynamic bodies write their world poses into their objects;
//   5. touching pairs are gathered from Bullet's contact manifolds into a list with one entry per
//      pair of colliders (Bullet reports a pair once per contact point, and a body once per child
//      shape), and compared with the previous step's list;
//   6. the events are delivered:
//      - trigger enter: the first step in which a pair with a trigger overlaps;
//      - trigger stay: every step in which it overlaps, the entry step included (after the enter),
//        so that a volume reacting to bodies inside it sees them from their first step in it;
//      - collision enter: the first step in which two solid colliders touch (at least one on a
//        dynamic body); a box resting on the ground gets one, not one per step.
//      A pair counts per collider: a body with two colliders in one trigger gives two enters.
//      Both sides hear of it; each side's components get a Contact about the other collider, its
//      object and that object's tag. A collider on a child object of a body reports to the
//      components of its own object and to those of the body's object.
//      A collider that leaves the world during delivery (its object hidden or destroyed by a
//      handler) gets nothing more, nor do the components of an object that is no longer shown
//      or alive; the other side still hears of the contact that happened.
//   A pair ends when either collider stops touching or leaves the world; touching again later is
//   a new enter.
//
// Pairs are only looked for where they can matter: two static colliders never meet, nor do two
// colliders of one body, nor two solid colliders neither of which is on a dynamic body.
//
// Handlers must not load a scene at once (World::load_scene_now) or clear the world: colliders
// they are told about must outlive the delivery, which deferred destroys and loads guarantee.
#include <cstdint>
#include <memory>

#include "engine/core/math.h"

class btDiscreteDynamicsWorld;
struct btDbvt;

namespace rm {

class World;
class SceneObject;
class Collider;
class RigidBody;
class PhysicsImpl;

struct RaycastHit {
    Collider* collider = nullptr;  // nullptr for a Bullet object that platform code added itself
    SceneObject* object = nullptr; // the collider's object
    RigidBody* body = nullptr;     // the body the collider belongs to, if any
    Vec3 point{0, 0, 0};           // world
    Vec3 normal{0, 0, 0};          // world, unit, facing the ray's start
    float fraction = 0;            // along from → to, 0..1
    float distance_m = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of DT_S seconds of game time, then the contact events of that step.
    void fixed_step(float dt_s);

    // First solid collider on the segment FROM → TO (triggers are passed through), leaving out the
    // colliders of IGNORE. Sees the world as the last step left it, plus colliders added since.
    bool raycast(const Vec3& from, const Vec3& to, RaycastHit& hit, const RigidBody* ignore = nullptr) const;

    // Whether a collider of A (its own or, when A carries a body, the body's) touched or
    // overlapped one of B in the last step. Its events for that step have been delivered, so a
    // runner can wait for this after putting an object into a trigger volume.
    bool overlapping(const SceneObject& a, const SceneObject& b) const;
    // Trigger enter events delivered since start-up (each pair once, whatever the receivers).
    std::uint64_t trigger_enters_delivered() const;
    // Fixed steps run since start-up.
    std::uint64_t steps() const;
    // Bullet objects in the world as the next step will see it (bodies, static colliders,
    // triggers): for tests and benchmarks.
    int bullet_object_count() const;

    Vec3 gravity() const;  // m/s²; (0, -9.81, 0)
    // For platform code that builds on Bullet (the vehicle controller adds its raycast vehicle).
    // Such code should cast its own rays through raycast() above: Bullet's default vehicle
    // raycaster stops at trigger volumes and does not count static colliders as ground.
    btDiscreteDynamicsWorld* bullet_world() const;
    // The solid static colliders alone (roads, kerbs, walls, trees; no triggers, no bodies), in a
    // bounding-volume tree of their own whose leaves carry the Bullet objects: rays that only look
    // for the ground and fixed obstacles walk this instead of every car in the world.
    const btDbvt& static_tree() const;

private:
    friend class Collider;
    friend class RigidBody;
    std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace rm
