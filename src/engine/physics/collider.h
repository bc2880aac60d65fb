#pragma once
// Colliders: the shapes with which objects take part in physics.
//
// Who a collider belongs to: the nearest active RigidBody on its own object or up the parent chain.
// Solid colliders of a body become the children of that body's compound shape, so a car made of a
// chassis box on the root and a cabin box on a child object moves, weighs and collides as one body.
// A collider with no active RigidBody above it is static: it stays where its object is, and if code
// moves the object the collider follows before the next physics step.
//
// A trigger (isTrigger) is always a Bullet object of its own that pushes nothing and is pushed by
// nothing; it only reports overlaps. A trigger under a body is carried along with the body.
//
// Sizes are in the object's own units and scale with its world scale (each axis of the scale taken
// on its own, so a rotated parent's non-uniform scale is approximated).
//
// Membership is worked out when colliders and bodies become active; an object moved under another
// parent keeps its old membership until its colliders are next hidden and shown.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;
class btCollisionObject;
struct btDbvtNode;

namespace rm {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class PhysicsImpl;
class RigidBody;

enum class ColliderKind { box, sphere, capsule };

// Names a collider while it is in the physics world. Bullet objects carry it in their user index
// fields; a collider that leaves the world (hidden, disabled, destroyed) gives up its handle, so a
// stale one is noticed, and the same collider coming back is a new party to every contact.
struct PhysicsHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a collider
    explicit operator bool() const { return generation != 0; }
    bool operator==(const PhysicsHandle&) const = default;
    std::uint64_t key() const { return (std::uint64_t(generation) << 32) | index; }
};

class Collider : public Component {
public:
    ~Collider() override;

    // Configured.
    Vec3 center{0, 0, 0};    // offset of the shape in the object's own space
    bool isTrigger = false;  // reports overlaps instead of colliding

    ColliderKind kind() const { return kind_; }
    // Taking part in physics right now (active, and placed in the Bullet world).
    bool in_physics() const { return attached_; }
    // The body this collider moves with; nullptr for a static collider or one out of the world.
    RigidBody* attached_body() const { return attached_ ? body_ : nullptr; }

    void on_enable() override;
    void on_disable() override;

protected:
    explicit Collider(ColliderKind kind);
    // The fields every collider shares, for the describe() of each kind.
    template <class T>
    static void describe_common(TypeBuilder<T>& t);
    // Shape size parameters as configured, so that a change made by code is noticed.
    virtual Vec4 dimensions() const = 0;
    // A Bullet shape of these dimensions at world scale SCALE (each component ≥ 0).
    virtual std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale) const = 0;

private:
    friend class PhysicsImpl;
    ColliderKind kind_;

    // Physics bookkeeping, owned by the physics world's code.
    PhysicsImpl* physics_ = nullptr;  // set from on_enable until on_disable
    PhysicsHandle handle_;
    RigidBody* body_ = nullptr;       // owner while attached to a body
    bool attached_ = false;           // has its Bullet presence (own object or compound child)
    bool parked_ = false;             // waiting to find a new owner before the next step
    std::size_t list_index_ = 0;      // position in the physics world's list of own objects
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> own_;  // static colliders and triggers
    btDbvtNode* ground_leaf_ = nullptr;       // a solid static collider's place in the ground tree
    // What Bullet was last given: the matrix the pose came from (world, or relative to the body),
    // and the configuration the shape was built from.
    Mat4 synced_matrix_{0};
    Vec3 built_scale_{0, 0, 0};
    Vec4 built_dimensions_{0, 0, 0, 0};
    Vec3 built_center_{0, 0, 0};
    bool built_trigger_ = false;
};

// A box of SIZE (full edge lengths) around CENTER.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderKind::box) {}
    Vec3 size{1, 1, 1};
    static void describe(TypeBuilder<BoxCollider>& t);

protected:
    Vec4 dimensions() const override { return {size, 0}; }
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale) const override;
};

// A ball of RADIUS around CENTER; scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderKind::sphere) {}
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);

protected:
    Vec4 dimensions() const override { return {radius, 0, 0, 0}; }
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale) const override;
};

// A capsule along AXIS (0 x, 1 y, 2 z) whose full HEIGHT includes both rounded ends; a height below
// twice the radius gives a ball.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderKind::capsule) {}
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;
    static void describe(TypeBuilder<CapsuleCollider>& t);

protected:
    Vec4 dimensions() const override { return {radius, height, float(axis), 0}; }
    std::unique_ptr<btCollisionShape> make_shape(const Vec3& scale) const override;
};

}  // namespace rm
