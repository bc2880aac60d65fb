/*
 * Declares the call that registers the driving components with a registry.
 */
#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_driving_types(TypeRegistry& types);
}
}  // namespace rm
