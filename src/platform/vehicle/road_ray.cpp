/*
 * Finds the nearest surface a segment crosses, among static colliders alone or in a whole
 * collision world. Both casts fill a Closest with the end points, let Bullet's tree traversal
 * propose objects, and hand each one to test_shape, which replaces the stored hit only for a
 * smaller fraction. Boxes are solved directly, compounds by recursion, and other shapes by
 * Bullet's own ray test.
 */
#include "platform/vehicle/road_ray.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace rm::platform {

namespace {

// Where a segment from A to B (in a box's own space) enters a box of half extents H: the
// fraction along it and the face's outward normal. A start inside the box is no hit: a wheel
// whose ray starts inside a kerb is not pushed out through it.
bool segment_box(const btVector3& a, const btVector3& b, const btVector3& h, btScalar& t_hit, btVector3& n) {
    const btVector3 d = b - a;
    // The segment is inside the box where its spans between the three pairs of faces overlap: t_in
    // is the latest entry, t_out the earliest exit. From (0,3,0) to (0,-1,0) with half extents of
    // 1, y gives 1 and 0.5, swapped to 0.5 and 1, so the hit is at 0.5 with normal (0,1,0).
    btScalar t_in = 0, t_out = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing by d[i] would be meaningless, so the segment
        // either misses outright or is not limited by this axis.
        if (btFabs(d[i]) < btScalar(1e-9)) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        btScalar t0 = (-h[i] - a[i]) / d[i];
        btScalar t1 = (h[i] - a[i]) / d[i];
        btScalar s = -1;  // entering through the face on the − side
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // Strictly greater, so a start exactly on a face it heads into (t0 = 0) sets no axis and
        // counts as inside.
        if (t0 > t_in) {
            t_in = t0;
            axis = i;
            sign = s;
        }
        if (t1 < t_out) t_out = t1;
        if (t_in > t_out) return false;
    }
    if (axis < 0) return false;  // started inside
    t_hit = t_in;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

struct Closest {
    btVector3 from, to;
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
};

void test_shape(const btCollisionObject& obj, const btCollisionShape& shape, const btTransform& t, Closest& best) {
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto& box = static_cast<const btBoxShape&>(shape);
        // A rigid transform keeps fractions along the segment, so f compares directly with
        // best.fraction; only the normal has to be rotated back to world space.
        const btTransform inv = t.inverse();
        btScalar f;
        btVector3 n;
        if (segment_box(inv * best.from, inv * best.to, box.getHalfExtentsWithMargin(), f, n) && f < best.fraction) {
            best.fraction = f;
            best.normal = t.getBasis() * n;
            best.object = &obj;
        }
        return;
    }
    if (shape.isCompound()) {
        // Child transforms are chained onto the parent's, while obj stays the same, so a hit on a
        // child reports the whole body.
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            test_shape(obj, *compound.getChildShape(i), t * compound.getChildTransform(i), best);
        return;
    }
    // This callback starts afresh at fraction 1 for each shape, so its hit must still be compared
    // with the best so far.
    btCollisionWorld::ClosestRayResultCallback ray(best.from, best.to);
    ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform from_t, to_t;
    from_t.setIdentity();
    to_t.setIdentity();
    from_t.setOrigin(best.from);
    to_t.setOrigin(best.to);
    btCollisionWorld::rayTestSingle(from_t, to_t, const_cast<btCollisionObject*>(&obj), &shape, t, ray);
    if (ray.hasHit() && ray.m_closestHitFraction < best.fraction) {
        best.fraction = ray.m_closestHitFraction;
        best.normal = ray.m_hitNormalWorld.normalized();
        best.object = &obj;
    }
}

// Tests each object whose bounding box the segment crosses.
struct Candidates : btBroadphaseRayCallback {
    Candidates(const btVector3& from, const btVector3& to, const btCollisionObject* s, Closest& b) : skip(s), best(b) {
        btVector3 dir = (to - from);
        const btScalar len = dir.length();
        // A segment of no length gets an arbitrary downward direction instead of a division by
        // zero.
        dir = len > 0 ? dir / len : btVector3(0, -1, 0);
        for (int i = 0; i < 3; ++i) {
            // Bullet's tree traversal reads these fields from the callback, so they must be set
            // before rayTest. A zero component gets a huge inverse in place of infinity.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The direction has unit length, so the limit is the segment's length in world units.
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Objects without contact response, such as trigger volumes, let the ray through.
        if (o != skip && o->hasContactResponse()) test_shape(*o, *o->getCollisionShape(), o->getWorldTransform(), best);
        // Keeps the traversal going: boxes are not visited nearest first, so a later one may hold
        // a closer hit.
        return true;
    }
    const btCollisionObject* skip;
    Closest& best;
};

// Leaves of the static tree carry their Bullet object.
struct StaticCandidates : btDbvt::ICollide {
    explicit StaticCandidates(Closest& b) : best(b) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* o = static_cast<const btCollisionObject*>(leaf->data);
        test_shape(*o, *o->getCollisionShape(), o->getWorldTransform(), best);
    }
    Closest& best;
};

bool to_hit(const Closest& best, RoadHit& hit) {
    // On a miss the caller's hit keeps its previous contents.
    if (!best.object) return false;
    hit.object = best.object;
    hit.fraction = best.fraction;
    hit.point = best.from.lerp(best.to, best.fraction);
    hit.normal = best.normal;
    return true;
}

}  // namespace

bool cast_static_ray(const btDbvt& statics, const btVector3& from, const btVector3& to, RoadHit& hit) {
    Closest best;
    best.from = from;
    best.to = to;
    StaticCandidates candidates(best);
    btDbvt::rayTest(statics.m_root, from, to, candidates);
    return to_hit(best, hit);
}

bool cast_road_ray(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   const btCollisionObject* skip, RoadHit& hit) {
    Closest best;
    best.from = from;
    best.to = to;
    Candidates candidates(from, to, skip, best);
    const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, candidates);
    return to_hit(best, hit);
}

}  // namespace rm::platform
