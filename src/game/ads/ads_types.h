/*
 * Declares the call that adds the ad types to a registry.
 */
#pragma once
namespace rm {
class TypeRegistry;
namespace game {
void register_ads_types(TypeRegistry& types);
}
}  // namespace rm
