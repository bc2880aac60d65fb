#pragma once
// Registers the physics components under the names scene files use: "BoxCollider",
// "SphereCollider", "CapsuleCollider" and "RigidBody".

namespace rm {

class TypeRegistry;

void register_physics_types(TypeRegistry& types);

}  // namespace rm
