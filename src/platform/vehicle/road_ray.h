#pragma once
// A ray for platform code that must be exact: wheels finding the road, drivers looking ahead, the
// camera looking for walls. Bullet's own ray tests are convex casts that lose their footing on
// large boxes (a ground box a kilometre wide reads decimetres off, or is missed now and then), and
// the game's roads and grounds are exactly that. Boxes, also inside compounds, are therefore
// worked out exactly; other shapes go to Bullet.
//
// Trigger volumes are passed through, and so is SKIP (the car that casts the ray).
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

namespace rm::platform {

struct RoadHit {
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};  // unit, facing the ray's start
    btScalar fraction = 1;      // along from → to
};

bool cast_road_ray(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   const btCollisionObject* skip, RoadHit& hit);

// The same ray against the solid static colliders only (PhysicsWorld::static_tree(): roads,
// kerbs, walls, trees), for wheels looking for the ground: it does not walk every car of the world.
bool cast_static_ray(const btDbvt& statics, const btVector3& from, const btVector3& to, RoadHit& hit);

}  // namespace rm::platform
