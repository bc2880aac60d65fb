#include "engine/physics/physics_world.h"

// Placeholder until the Bullet world lands: no bodies, no events.
namespace rm {
struct PhysicsWorld::Impl {};
PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::fixed_step(float) {}
}  // namespace rm
#include "engine/physics/physics_types.h"
namespace rm {
void register_physics_types(TypeRegistry&) {}
}  // namespace rm
