#pragma once
namespace rm {
class TypeRegistry;
// Registers the collider and rigid-body component types.
void register_physics_types(TypeRegistry& types);
}  // namespace rm
