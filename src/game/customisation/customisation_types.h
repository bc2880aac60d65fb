#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_customisation_types(TypeRegistry& types);
}
}  // namespace rm
