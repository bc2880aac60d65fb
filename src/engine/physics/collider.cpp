#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"
#include "engine/scene/type_registry.h"

namespace rm {

namespace {
// Bullet misbehaves on shapes of no size; a tenth of a millimetre is as good as nothing here.
constexpr float kMinExtent_m = 1e-4f;
}  // namespace

Collider::Collider(ColliderKind kind) : kind_(kind) {}

Collider::~Collider() {
    // The World disables a component before destroying it; this covers a collider torn down some
    // other way, so that Bullet is never left holding its shape.
    if (physics_) physics_->collider_disabled(*this);
}

void Collider::on_enable() { world().physics().impl_->collider_enabled(*this); }

void Collider::on_disable() {
    if (physics_) physics_->collider_disabled(*this);
}

template <class T>
void Collider::describe_common(TypeBuilder<T>& t) {
    t.field("center", static_cast<Vec3 T::*>(&Collider::center));
    t.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    describe_common(t);
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    describe_common(t);
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    describe_common(t);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("axis", &CapsuleCollider::axis);
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(const Vec3& scale) const {
    const Vec3 half = glm::max(glm::abs(size) * scale * 0.5f, Vec3(kMinExtent_m));
    // Bullet keeps the box's outer size and shrinks its collision margin for thin boxes.
    return std::make_unique<btBoxShape>(to_bt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(const Vec3& scale) const {
    const float s = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(std::abs(radius) * s, kMinExtent_m));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(const Vec3& scale) const {
    const int a = (axis >= 0 && axis <= 2) ? axis : 1;  // an unknown axis stands upright
    const float across = a == 0 ? std::max(scale.y, scale.z) : a == 1 ? std::max(scale.x, scale.z)
                                                                      : std::max(scale.x, scale.y);
    const float r = std::max(std::abs(radius) * across, kMinExtent_m);
    // Bullet's height is the straight part between the two rounded ends.
    const float straight = std::max(std::abs(height) * scale[a] - 2 * r, 0.0f);
    if (a == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
    if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
    return std::make_unique<btCapsuleShape>(r, straight);
}

}  // namespace rm
