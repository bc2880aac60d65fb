#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_garage_types(TypeRegistry& types);
}
}  // namespace rm
