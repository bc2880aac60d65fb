/*
 * Declares shell type registration without pulling in the type registry's header.
 */
#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_shell_types(TypeRegistry& types);
}
}  // namespace rm
