#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace rm {

namespace {

Vec3 lossy_scale(const Mat4& m) {
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

Mat4 local_matrix(const SceneObject& o) {
    return glm::translate(Mat4(1), o.local_position()) * glm::mat4_cast(o.local_rotation()) *
           glm::scale(Mat4(1), o.local_scale());
}

bool pair_less(std::uint64_t a0, std::uint64_t b0, std::uint64_t a1, std::uint64_t b1) {
    return a0 != a1 ? a0 < a1 : b0 < b1;
}

template <class T>
void erase_value(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

// ---- pair filter ---------------------------------------------------------------------------
//
// Our Bullet objects carry the tag of the body they belong to in user index 3: 0 for static
// colliders, the body's tag for its compound and its carried triggers. Objects that platform code
// adds itself keep Bullet's -1 and Bullet's usual group test.

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int ta = a->getUserIndex3();
    const int tb = b->getUserIndex3();
    if (ta < 0 || tb < 0)
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    if (ta == tb) return false;  // two static colliders, or two parts of one body
    if (!a->hasContactResponse() || !b->hasContactResponse()) return true;  // a trigger
    return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
}

// ---- set-up --------------------------------------------------------------------------------

PhysicsImpl::PhysicsImpl(World& w) : world(w) {
    bullet.setGravity(gravity);
    // Static colliders sleep in Bullet and are refreshed by hand when code moves them, so that a
    // thousand coins on the road cost nothing per step.
    bullet.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsImpl::~PhysicsImpl() {
    // The World destroys every object before physics; anything still here was torn down out of
    // order. Take it out of Bullet and let the components forget us.
    for (Collider* c : own_) {
        bullet.removeCollisionObject(c->own_.get());
        c->ground_leaf_ = nullptr;  // the tree frees its nodes with it
    }
    for (RigidBody* b : bodies_) {
        if (b->body_->isInWorld()) bullet.removeRigidBody(b->body_.get());
        while (b->compound_->getNumChildShapes() > 0)
            b->compound_->removeChildShapeByIndex(b->compound_->getNumChildShapes() - 1);
        b->solids_.clear();
        b->triggers_.clear();
        b->physics_ = nullptr;
    }
    for (Slot& s : slots_) {
        if (!s.collider) continue;
        s.collider->physics_ = nullptr;
        s.collider->attached_ = false;
        s.collider->body_ = nullptr;
    }
}

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<PhysicsImpl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt_s) { impl_->fixed_step(dt_s); }

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, RaycastHit& hit, const RigidBody* ignore) const {
    return impl_->raycast(from, to, hit, ignore);
}

bool PhysicsWorld::overlapping(const SceneObject& a, const SceneObject& b) const {
    return impl_->overlapping(a, b);
}

std::uint64_t PhysicsWorld::trigger_enters_delivered() const { return impl_->trigger_enters; }
std::uint64_t PhysicsWorld::steps() const { return impl_->steps; }
int PhysicsWorld::bullet_object_count() const {
    impl_->settle();
    return impl_->bullet.getNumCollisionObjects();
}
Vec3 PhysicsWorld::gravity() const { return to_vec(impl_->gravity); }
btDiscreteDynamicsWorld* PhysicsWorld::bullet_world() const { return &impl_->bullet; }
const btDbvt& PhysicsWorld::static_tree() const { return impl_->statics; }

// ---- handles -------------------------------------------------------------------------------

PhysicsHandle PhysicsImpl::allocate(Collider& c) {
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].collider = &c;
    return {index, slots_[index].generation};
}

void PhysicsImpl::release(Collider& c) {
    if (!c.handle_) return;
    Slot& s = slots_[c.handle_.index];
    s.collider = nullptr;
    if (++s.generation == 0) s.generation = 1;
    free_slots_.push_back(c.handle_.index);
    c.handle_ = {};
}

Collider* PhysicsImpl::resolve(std::uint64_t key) const {
    const auto index = static_cast<std::uint32_t>(key);
    const auto generation = static_cast<std::uint32_t>(key >> 32);
    if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
    return slots_[index].collider;
}

// The collider behind one side of a contact: an object of its own names it directly; a body's
// compound names it through the child shape that Bullet reports.
PhysicsHandle PhysicsImpl::side_handle(const btCollisionObject* o, int child) const {
    if (o->getUserIndex() >= 0)
        return {static_cast<std::uint32_t>(o->getUserIndex()), static_cast<std::uint32_t>(o->getUserIndex2())};
    if (o->getUserIndex3() <= 0 || !o->getCollisionShape()->isCompound()) return {};
    const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (child < 0 || child >= compound->getNumChildShapes()) return {};
    const btCollisionShape* shape = compound->getChildShape(child);
    if (shape->getUserIndex() < 0) return {};
    return {static_cast<std::uint32_t>(shape->getUserIndex()), static_cast<std::uint32_t>(shape->getUserIndex2())};
}

// ---- membership ----------------------------------------------------------------------------

void PhysicsImpl::collider_enabled(Collider& c) {
    if (c.physics_) return;
    c.physics_ = this;
    c.handle_ = allocate(c);
    attach(c);
}

void PhysicsImpl::collider_disabled(Collider& c) {
    if (c.parked_) {
        erase_value(parked_, &c);
        c.parked_ = false;
    }
    detach(c);
    release(c);
    c.physics_ = nullptr;
}

void PhysicsImpl::body_enabled(RigidBody& b) {
    if (b.physics_) return;
    b.physics_ = this;
    b.tag_ = next_body_tag_;
    next_body_tag_ = next_body_tag_ == INT32_MAX ? 1 : next_body_tag_ + 1;
    SceneObject& o = b.object();
    b.scale_ = lossy_scale(o.world_matrix());
    b.last_position_ = o.position();
    b.last_rotation_ = o.rotation();
    const btTransform pose(to_bt(b.last_rotation_), to_bt(b.last_position_));
    // Both transforms, so that a kinematic body does not seem to have flown here in one step.
    b.body_->setWorldTransform(pose);
    b.body_->setInterpolationWorldTransform(pose);
    apply_settings(b, true);
    add_body_to_bullet(b);
    b.list_index_ = bodies_.size();
    bodies_.push_back(&b);
    claim(b, o, true);
}

void PhysicsImpl::body_disabled(RigidBody& b) {
    if (!b.physics_) return;
    // Its colliders look for another owner (an outer body, or none) before the next step; those
    // that are on their way out themselves leave before then.
    while (!b.solids_.empty()) {
        Collider* c = b.solids_.back();
        detach(*c);
        park(*c);
    }
    while (!b.triggers_.empty()) {
        Collider* c = b.triggers_.back();
        detach(*c);
        park(*c);
    }
    if (b.body_->isInWorld()) bullet.removeRigidBody(b.body_.get());
    RigidBody* last = bodies_.back();
    bodies_[b.list_index_] = last;
    last->list_index_ = b.list_index_;
    bodies_.pop_back();
    b.physics_ = nullptr;
    b.shape_dirty_ = false;
}

void PhysicsImpl::body_constraints_changed(RigidBody& b) { apply_settings(b, false); }

RigidBody* PhysicsImpl::owner_of(const SceneObject& o) const {
    for (const SceneObject* at = &o; at; at = at->parent())
        for (const auto& comp : at->components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->physics_) return b;
    return nullptr;
}

void PhysicsImpl::attach(Collider& c) {
    RigidBody* b = owner_of(c.object());
    if (b && !c.isTrigger)
        attach_child(*b, c);
    else
        attach_own(c, b);
}

void PhysicsImpl::build_shape(Collider& c, const Vec3& scale) {
    c.shape_ = c.make_shape(glm::abs(scale));
    c.shape_->setUserIndex(static_cast<int>(c.handle_.index));
    c.shape_->setUserIndex2(static_cast<int>(c.handle_.generation));
    c.built_scale_ = scale;
    c.built_dimensions_ = c.dimensions();
    c.built_center_ = c.center;
    c.built_trigger_ = c.isTrigger;
}

bool PhysicsImpl::config_changed(const Collider& c) const {
    return c.dimensions() != c.built_dimensions_ || c.center != c.built_center_ || c.isTrigger != c.built_trigger_;
}

namespace {
btTransform own_transform(const Collider& c, const Mat4& world) {
    const Vec3 origin = Vec3(world * Vec4(c.center, 1));
    return btTransform(to_bt(c.object().rotation()), to_bt(origin));
}

btDbvtVolume bounds(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}
}  // namespace

// A static collider, or a trigger carried by CARRIER: a Bullet object of its own.
void PhysicsImpl::attach_own(Collider& c, RigidBody* carrier) {
    const Mat4 m = c.object().world_matrix();
    build_shape(c, lossy_scale(m));
    c.own_ = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.own_;
    o.setCollisionShape(c.shape_.get());
    int flags = carrier ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.built_trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    const btTransform t = own_transform(c, m);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    o.setUserIndex(static_cast<int>(c.handle_.index));
    o.setUserIndex2(static_cast<int>(c.handle_.generation));
    o.setUserIndex3(carrier ? carrier->tag_ : 0);
    bullet.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    o.forceActivationState(carrier ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.synced_matrix_ = m;
    if (!carrier && !c.built_trigger_) c.ground_leaf_ = statics.insert(bounds(o), &o);
    c.body_ = carrier;
    c.attached_ = true;
    c.list_index_ = own_.size();
    own_.push_back(&c);
    if (carrier) carrier->triggers_.push_back(&c);
}

// The collider's pose relative to its body, with the body's scale in it: the product of the local
// transforms between the two objects.
Mat4 PhysicsImpl::child_matrix(const RigidBody& b, const Collider& c) const {
    Mat4 rel(1);
    for (const SceneObject* at = &c.object(); at && at != &b.object(); at = at->parent())
        rel = local_matrix(*at) * rel;
    return glm::scale(Mat4(1), b.scale_) * rel;
}

btTransform PhysicsImpl::child_transform(const RigidBody& b, const Collider& c, const Mat4& rel) const {
    Quat q(1, 0, 0, 0);
    for (const SceneObject* at = &c.object(); at && at != &b.object(); at = at->parent())
        q = at->local_rotation() * q;
    const Vec3 origin = Vec3(rel * Vec4(c.center, 1));
    return btTransform(to_bt(glm::normalize(q)), to_bt(origin));
}

void PhysicsImpl::attach_child(RigidBody& b, Collider& c) {
    // Out of Bullet while its shape changes; back in, with new mass data, before the next step.
    if (b.body_->isInWorld()) bullet.removeRigidBody(b.body_.get());
    const Mat4 rel = child_matrix(b, c);
    build_shape(c, lossy_scale(rel));
    b.compound_->addChildShape(child_transform(b, c, rel), c.shape_.get());
    c.synced_matrix_ = rel;
    c.body_ = &b;
    c.attached_ = true;
    b.solids_.push_back(&c);
    b.shape_dirty_ = true;
}

void PhysicsImpl::detach(Collider& c) {
    if (!c.attached_) return;
    if (c.own_) {
        if (c.ground_leaf_) statics.remove(c.ground_leaf_);
        c.ground_leaf_ = nullptr;
        bullet.removeCollisionObject(c.own_.get());
        Collider* last = own_.back();
        own_[c.list_index_] = last;
        last->list_index_ = c.list_index_;
        own_.pop_back();
        if (c.body_) erase_value(c.body_->triggers_, &c);
        c.own_.reset();
    } else if (c.body_) {
        RigidBody& b = *c.body_;
        if (b.body_->isInWorld()) bullet.removeRigidBody(b.body_.get());
        b.compound_->removeChildShape(c.shape_.get());
        erase_value(b.solids_, &c);
        b.shape_dirty_ = true;
    }
    c.shape_.reset();
    c.body_ = nullptr;
    c.attached_ = false;
}

// Colliders below a body that was just enabled move into it, down to objects with a body of their own.
void PhysicsImpl::claim(RigidBody& b, SceneObject& o, bool root) {
    if (!root)
        for (const auto& comp : o.components())
            if (auto* other = dynamic_cast<RigidBody*>(comp.get()); other && other->physics_) return;
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->physics_ || (c->attached_ && c->body_ == &b)) continue;
        if (c->parked_) {
            erase_value(parked_, c);
            c->parked_ = false;
        }
        detach(*c);
        attach(*c);
    }
    for (SceneObject* child : o.children()) claim(b, *child, false);
}

void PhysicsImpl::park(Collider& c) {
    if (c.parked_) return;
    c.parked_ = true;
    parked_.push_back(&c);
}

// Before anything looks at the world: parked colliders find their owners, and bodies whose
// compound changed get new mass data and a fresh broadphase entry.
void PhysicsImpl::settle() {
    if (!parked_.empty()) {
        for (Collider* c : parked_) {
            c->parked_ = false;
            if (c->physics_ && c->active() && !c->object().destroy_pending()) attach(*c);
        }
        parked_.clear();
    }
    for (RigidBody* b : bodies_)
        if (b->shape_dirty_) rebuild_body(*b);
}

void PhysicsImpl::rebuild_body(RigidBody& b) {
    if (b.body_->isInWorld()) bullet.removeRigidBody(b.body_.get());
    b.compound_->recalculateLocalAabb();
    apply_settings(b, true);
    add_body_to_bullet(b);
    b.shape_dirty_ = false;
}

void PhysicsImpl::add_body_to_bullet(RigidBody& b) {
    btRigidBody& rb = *b.body_;
    rb.setUserIndex(-1);
    rb.setUserIndex3(b.tag_);
    bullet.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb.forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsImpl::apply_settings(RigidBody& b, bool force) {
    const RigidBody::Applied want = b.wanted();
    if (!force && want == b.applied_) return;
    btRigidBody& rb = *b.body_;
    const bool rebuild = force || want.kinematic != b.applied_.kinematic || want.mass != b.applied_.mass;
    const bool was_in = rb.isInWorld();
    if (rebuild && was_in) bullet.removeRigidBody(&rb);
    if (rebuild) {
        if (want.kinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.compound_->getNumChildShapes() > 0) b.compound_->calculateLocalInertia(want.mass, inertia);
            // A body with no solid shape turns like a small ball rather than not at all.
            for (int i = 0; i < 3; ++i)
                if (!(inertia[i] > 0)) inertia[i] = want.mass * 0.1f;
            rb.setMassProps(want.mass, inertia);
        }
        // setMassProps marks a massless body static; a kinematic body is not static (Bullet keeps
        // static bodies out of its list of moving ones, and other code asks isStaticObject()).
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (want.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.updateInertiaTensor();
    }
    if (want.gravity && !want.kinematic) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(gravity);
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    const Constraints& k = want.constraints;
    const btVector3 linear(k.freeze_position_x ? 0 : 1, k.freeze_position_y ? 0 : 1, k.freeze_position_z ? 0 : 1);
    const btVector3 angular(k.freeze_rotation_x ? 0 : 1, k.freeze_rotation_y ? 0 : 1, k.freeze_rotation_z ? 0 : 1);
    rb.setLinearFactor(linear);
    rb.setAngularFactor(angular);
    if (force || k != b.applied_.constraints) {
        rb.setLinearVelocity(rb.getLinearVelocity() * linear);
        rb.setAngularVelocity(rb.getAngularVelocity() * angular);
    }
    if (rebuild && was_in) add_body_to_bullet(b);
    b.applied_ = want;
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsImpl::fixed_step(float dt_s) {
    if (!(dt_s > 0)) return;  // Bullet would not step, and the last step's stays would repeat
    settle();
    sync_in(dt_s);
    bullet.stepSimulation(dt_s, 0);
    ++steps;
    write_back();
    gather_pairs();
    deliver();
}

void PhysicsImpl::sync_in(float dt_s) {
    for (std::size_t i = 0; i < bodies_.size(); ++i) sync_body(*bodies_[i], dt_s);
    for (std::size_t i = 0; i < own_.size(); ++i) sync_own(*own_[i]);
    if (rebuild_.empty()) return;
    // Colliders whose size, scale or kind changed are built anew; a trigger that became solid (or
    // the other way) is a new party to its contacts.
    for (Collider* c : rebuild_) {
        if (!c->attached_) continue;
        const bool kind_changed = c->isTrigger != c->built_trigger_;
        detach(*c);
        if (kind_changed) {
            release(*c);
            c->handle_ = allocate(*c);
        }
        attach(*c);
    }
    rebuild_.clear();
    settle();
}

void PhysicsImpl::sync_body(RigidBody& b, float dt_s) {
    apply_settings(b, false);
    btRigidBody& rb = *b.body_;
    SceneObject& o = b.object();
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    if (p != b.last_position_ || q != b.last_rotation_) {
        const btTransform pose(to_bt(q), to_bt(p));
        if (b.applied_.kinematic) {
            // Bullet takes the step's velocity from the previous pose to this one.
            rb.setWorldTransform(pose);
        } else {
            // Moved by code: put it there, keeping its velocity.
            rb.setCenterOfMassTransform(pose);
        }
        b.last_position_ = p;
        b.last_rotation_ = q;
    }
    if (!b.applied_.kinematic) {
        if (b.drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1 / (1 + b.drag * dt_s)));
        if (b.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1 / (1 + b.angularDrag * dt_s)));
    }
    // Colliders on objects below the body may be moved by code relative to it.
    for (Collider* c : b.solids_) {
        const bool changed = config_changed(*c);
        if (!changed && &c->object() == &o) continue;
        const Mat4 rel = child_matrix(b, *c);
        if (!changed && rel == c->synced_matrix_) continue;
        if (changed || lossy_scale(rel) != c->built_scale_) {
            rebuild_.push_back(c);
            continue;
        }
        for (int i = 0; i < b.compound_->getNumChildShapes(); ++i)
            if (b.compound_->getChildShape(i) == c->shape_.get()) {
                b.compound_->updateChildTransform(i, child_transform(b, *c, rel));
                break;
            }
        c->synced_matrix_ = rel;
    }
}

void PhysicsImpl::sync_own(Collider& c) {
    const Mat4 m = c.object().world_matrix();
    const bool changed = config_changed(c);
    if (!changed && m == c.synced_matrix_) return;
    if (changed || lossy_scale(m) != c.built_scale_) {
        rebuild_.push_back(&c);
        return;
    }
    c.own_->setWorldTransform(own_transform(c, m));
    bullet.updateSingleAabb(c.own_.get());
    if (c.ground_leaf_) {
        btDbvtVolume v = bounds(*c.own_);
        statics.update(c.ground_leaf_, v);
    }
    c.synced_matrix_ = m;
}

void PhysicsImpl::write_back() {
    for (RigidBody* b : bodies_) {
        if (b->applied_.kinematic) continue;
        const btTransform& t = b->body_->getWorldTransform();
        SceneObject& o = b->object();
        o.set_position(to_vec(t.getOrigin()));
        o.set_rotation(to_quat(t.getRotation()));
        // What the object answers now, so that the next step can tell a move by code from this.
        b->last_position_ = o.position();
        b->last_rotation_ = o.rotation();
    }
}

// One entry per pair of colliders that touch after this step. A trigger pair counts only while the
// shapes really overlap; a solid pair while Bullet keeps a contact point, which it does for a
// resting body from step to step.
void PhysicsImpl::gather_pairs() {
    current_.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Each point of a body's compound can name a different child.
        const bool by_child = o0->getUserIndex() < 0 || o1->getUserIndex() < 0;
        const bool trigger_objects = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (trigger_objects && pt.getDistance() > 0) continue;
            const PhysicsHandle h0 = side_handle(o0, pt.m_index0);
            const PhysicsHandle h1 = side_handle(o1, pt.m_index1);
            const Collider* c0 = resolve(h0.key());
            const Collider* c1 = resolve(h1.key());
            if (c0 && c1 && c0 != c1) {
                Pair p;
                p.a = std::min(h0.key(), h1.key());
                p.b = std::max(h0.key(), h1.key());
                p.trigger = c0->built_trigger_ || c1->built_trigger_;
                current_.push_back(p);
            }
            if (!by_child) break;  // every point names the same two colliders
        }
    }
    std::sort(current_.begin(), current_.end(),
              [](const Pair& x, const Pair& y) { return pair_less(x.a, x.b, y.a, y.b); });
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }),
                   current_.end());

    // New pairs enter; trigger pairs stay on every step they overlap, the entry step included.
    events_.clear();
    std::size_t j = 0;
    for (const Pair& p : current_) {
        while (j < previous_.size() && pair_less(previous_[j].a, previous_[j].b, p.a, p.b)) ++j;
        const bool known = j < previous_.size() && previous_[j].a == p.a && previous_[j].b == p.b;
        Collider* a = resolve(p.a);
        Collider* b = resolve(p.b);
        if (!known) events_.push_back({p.trigger ? EventKind::trigger_enter : EventKind::collision_enter, a, b,
                                       a->handle_, b->handle_});
        if (p.trigger) events_.push_back({EventKind::trigger_stay, a, b, a->handle_, b->handle_});
    }
    std::swap(previous_, current_);
}

// Handlers may hide, show, destroy and create objects. The colliders of this step's events stay in
// memory until the end of the frame (destroys are deferred), so each side is checked by handle.
void PhysicsImpl::deliver() {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        deliver_side(e.kind, *e.a, e.ha, *e.b);
        deliver_side(e.kind, *e.b, e.hb, *e.a);
        if (e.kind == EventKind::trigger_enter) ++trigger_enters;
    }
}

void PhysicsImpl::deliver_side(EventKind kind, Collider& self, PhysicsHandle self_handle, Collider& other) {
    if (self.handle_ != self_handle) return;
    RigidBody* body = self.attached_body();
    deliver_to(self.object(), kind, self, self_handle, other);
    if (body && &body->object() != &self.object() && body->in_physics())
        deliver_to(body->object(), kind, self, self_handle, other);
}

void PhysicsImpl::deliver_to(SceneObject& receiver, EventKind kind, Collider& self, PhysicsHandle self_handle,
                             Collider& other) {
    const auto& comps = receiver.components();
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (self.handle_ != self_handle || !world.alive(receiver.id()) || !receiver.shown()) return;
        Component& c = *comps[i];
        if (c.destroyed() || !c.active()) continue;
        const Contact contact{&other, &other.object(), other.object().tag()};
        switch (kind) {
        case EventKind::trigger_enter: c.on_trigger_enter(contact); break;
        case EventKind::trigger_stay: c.on_trigger_stay(contact); break;
        case EventKind::collision_enter: c.on_collision_enter(contact); break;
        }
    }
}

// ---- queries -------------------------------------------------------------------------------

namespace {
// The nearest solid hit: triggers and the ignored body's objects are passed through.
struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
    SolidRay(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), ignore(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // For a compound Bullet passes the child's index as the triangle index.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
    const btCollisionObject* ignore;
    int child = -1;
};
}  // namespace

bool PhysicsImpl::raycast(const Vec3& from, const Vec3& to, RaycastHit& hit, const RigidBody* ignore) {
    settle();
    SolidRay ray(to_bt(from), to_bt(to), ignore ? ignore->bullet_body() : nullptr);
    bullet.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    if (!ray.hasHit()) return false;
    hit = {};
    hit.collider = resolve(side_handle(ray.m_collisionObject, ray.child).key());
    if (hit.collider) {
        hit.object = &hit.collider->object();
        hit.body = hit.collider->attached_body();
    }
    hit.point = to_vec(ray.m_hitPointWorld);
    hit.normal = to_vec(ray.m_hitNormalWorld.normalized());
    hit.fraction = ray.m_closestHitFraction;
    hit.distance_m = hit.fraction * glm::length(to - from);
    return true;
}

bool PhysicsImpl::overlapping(const SceneObject& a, const SceneObject& b) const {
    auto belongs = [](const Collider* c, const SceneObject& o) {
        return &c->object() == &o || (c->attached_body() && &c->attached_body()->object() == &o);
    };
    for (const Pair& p : previous_) {
        const Collider* x = resolve(p.a);
        const Collider* y = resolve(p.b);
        if (!x || !y) continue;
        if ((belongs(x, a) && belongs(y, b)) || (belongs(x, b) && belongs(y, a))) return true;
    }
    return false;
}

}  // namespace rm
