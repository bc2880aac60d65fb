#pragma once
// Inside the physics world: the Bullet objects, the table of collider handles, and the lists that
// each fixed step walks. Only the physics folder includes this.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace rm {

inline btVector3 to_bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 to_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Decides which Bullet objects are worth a pair at all (see physics_world.h), before Bullet spends
// any narrow-phase work on them.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

class PhysicsImpl {
public:
    explicit PhysicsImpl(World& world);
    ~PhysicsImpl();

    // From the components.
    void collider_enabled(Collider& c);
    void collider_disabled(Collider& c);
    void body_enabled(RigidBody& b);
    void body_disabled(RigidBody& b);
    void body_constraints_changed(RigidBody& b);

    void fixed_step(float dt_s);
    bool raycast(const Vec3& from, const Vec3& to, RaycastHit& hit, const RigidBody* ignore);
    bool overlapping(const SceneObject& a, const SceneObject& b) const;
    // Before anything looks at the world: parked colliders find owners, changed bodies are rebuilt.
    void settle();

    World& world;
    btVector3 gravity{0, -9.81f, 0};
    std::uint64_t steps = 0;
    std::uint64_t trigger_enters = 0;

    // Declared in the order Bullet needs them built; torn down in reverse.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    PairFilter filter;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bullet{&dispatcher, &broadphase, &solver, &config};
    btDbvt statics;  // see PhysicsWorld::static_tree()

private:
    struct Slot {
        Collider* collider = nullptr;
        std::uint32_t generation = 1;
    };
    // One touching pair of colliders in one step, smaller handle first.
    struct Pair {
        std::uint64_t a = 0, b = 0;
        bool trigger = false;
    };
    enum class EventKind : std::uint8_t { trigger_enter, trigger_stay, collision_enter };
    struct Event {
        EventKind kind;
        Collider* a;
        Collider* b;
        PhysicsHandle ha, hb;
    };

    PhysicsHandle allocate(Collider& c);
    void release(Collider& c);
    Collider* resolve(std::uint64_t key) const;
    PhysicsHandle side_handle(const btCollisionObject* o, int child) const;

    // Membership.
    RigidBody* owner_of(const SceneObject& o) const;
    void attach(Collider& c);
    void detach(Collider& c);
    void attach_own(Collider& c, RigidBody* carrier);
    void attach_child(RigidBody& b, Collider& c);
    void claim(RigidBody& b, SceneObject& o, bool root);
    void park(Collider& c);

    // Shapes and poses.
    void build_shape(Collider& c, const Vec3& scale);
    bool config_changed(const Collider& c) const;
    Mat4 child_matrix(const RigidBody& b, const Collider& c) const;
    btTransform child_transform(const RigidBody& b, const Collider& c, const Mat4& rel) const;
    void rebuild_body(RigidBody& b);
    void apply_settings(RigidBody& b, bool force);
    void add_body_to_bullet(RigidBody& b);

    // The step.
    void sync_in(float dt_s);
    void sync_body(RigidBody& b, float dt_s);
    void sync_own(Collider& c);
    void write_back();
    void gather_pairs();
    void deliver();
    void deliver_side(EventKind kind, Collider& self, PhysicsHandle self_handle, Collider& other);
    void deliver_to(SceneObject& receiver, EventKind kind, Collider& self, PhysicsHandle self_handle,
                    Collider& other);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::vector<RigidBody*> bodies_;    // active bodies
    std::vector<Collider*> own_;        // colliders with a Bullet object of their own
    std::vector<Collider*> parked_;     // lost their body; find a new owner before the next step
    std::vector<Collider*> rebuild_;    // changed size, scale or kind; built anew before the step
    std::vector<Pair> previous_, current_;
    std::vector<Event> events_;
    int next_body_tag_ = 1;
};

}  // namespace rm
