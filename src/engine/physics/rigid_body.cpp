/*
 * Ties a component to a Bullet body that it owns. Enabling and disabling enter and remove the body
 * through PhysicsImpl, and physics_ is tested for null before the other calls to it. Velocities
 * and forces go straight to the Bullet body, while mass, gravity, kinematic state and constraints
 * are plain fields that wanted() gathers into one comparable value.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"
#include "engine/scene/type_registry.h"

namespace rm {

// The body keeps a raw pointer to the compound, so compound_ must stay declared before body_: it
// is then built first and freed last. With no motion state given, poses have to be copied
// explicitly.
RigidBody::RigidBody() : compound_(std::make_unique<btCompoundShape>()) {
    // Made at once, so that platform code may hold the Bullet body from its own start step on.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound_.get(), btVector3(0.1f, 0.1f, 0.1f));
    body_ = std::make_unique<btRigidBody>(info);
}

// Members are freed only after this runs, so body_ and compound_ still exist during body_disabled.
RigidBody::~RigidBody() {
    if (physics_) physics_->body_disabled(*this);
}

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("useGravity", &RigidBody::useGravity);
    t.field("drag", &RigidBody::drag);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("freezePositionX", &RigidBody::freezePositionX);
    t.field("freezePositionY", &RigidBody::freezePositionY);
    t.field("freezePositionZ", &RigidBody::freezePositionZ);
    t.field("freezeRotationX", &RigidBody::freezeRotationX);
    t.field("freezeRotationY", &RigidBody::freezeRotationY);
    t.field("freezeRotationZ", &RigidBody::freezeRotationZ);
}

void RigidBody::on_enable() { world().physics().impl_->body_enabled(*this); }

void RigidBody::on_disable() {
    if (physics_) physics_->body_disabled(*this);
}

RigidBody::Applied RigidBody::wanted() const {
    Applied a;
    // Bullet treats mass 0 as static; here 0 or -5 becomes 0.001.
    a.mass = mass > 0.001f ? mass : 0.001f;  // also catches NaN
    a.kinematic = isKinematic;
    a.gravity = useGravity;
    a.constraints = constraints();
    return a;
}

void RigidBody::set_constraints(const Constraints& c) {
    freezePositionX = c.freeze_position_x;
    freezePositionY = c.freeze_position_y;
    freezePositionZ = c.freeze_position_z;
    freezeRotationX = c.freeze_rotation_x;
    freezeRotationY = c.freeze_rotation_y;
    freezeRotationZ = c.freeze_rotation_z;
    if (physics_) physics_->body_constraints_changed(*this);
}

Constraints RigidBody::constraints() const {
    return {freezePositionX, freezePositionY, freezePositionZ, freezeRotationX, freezeRotationY, freezeRotationZ};
}

Vec3 RigidBody::velocity() const { return to_vec(body_->getLinearVelocity()); }

// Bullet's factors hold back what forces and contacts do on a frozen axis, not a velocity that is
// set directly; so a set velocity is masked here.
void RigidBody::set_velocity(const Vec3& v) {
    // With a linear factor of (1, 0, 1), a velocity of (3, 2, 0) becomes (3, 0, 0).
    body_->setLinearVelocity(to_bt(v) * body_->getLinearFactor());
    body_->activate(true);
}

Vec3 RigidBody::angular_velocity() const { return to_vec(body_->getAngularVelocity()); }

void RigidBody::set_angular_velocity(const Vec3& w) {
    body_->setAngularVelocity(to_bt(w) * body_->getAngularFactor());
    body_->activate(true);
}

void RigidBody::add_force(const Vec3& f, ForceMode mode) {
    if (isKinematic) return;
    const btVector3 v = to_bt(f);
    switch (mode) {
    case ForceMode::force: body_->applyCentralForce(v); break;
    // Bullet divides force by mass, so 2 m/s² on 5 kg is passed as 10 N.
    case ForceMode::acceleration: body_->applyCentralForce(v * wanted().mass); break;
    case ForceMode::impulse: body_->applyCentralImpulse(v); break;
    case ForceMode::velocity_change:
        // Forces and impulses get the factor inside Bullet; this direct write must apply it
        // itself.
        body_->setLinearVelocity(body_->getLinearVelocity() + v * body_->getLinearFactor());
        break;
    }
    body_->activate(true);
}

}  // namespace rm
