#pragma once
namespace rm {
class TypeRegistry;
}
namespace rm::platform {
// "PoliceCar".
void register_police_types(TypeRegistry& types);
}  // namespace rm::platform
