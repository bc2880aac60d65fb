/*
 * Ties each concrete physics component class to its scene name; Collider is abstract, so only its
 * shapes are registered.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/type_registry.h"

namespace rm {

void register_physics_types(TypeRegistry& types) {
    types.add<BoxCollider>("BoxCollider");
    types.add<SphereCollider>("SphereCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
    types.add<RigidBody>("RigidBody");
}

}  // namespace rm
