/*
 * Declares the function that adds the menu components to a type registry.
 */
#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_menus_types(TypeRegistry& types);
}
}  // namespace rm
