#pragma once
namespace rm {
class TypeRegistry;
namespace platform {
// Registers the platform stand-ins' component types (vehicle controller, traffic, ads, ...).
void register_platform_types(TypeRegistry& types);
}  // namespace platform
}  // namespace rm
