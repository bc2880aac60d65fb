#pragma once
namespace rm {
class TypeRegistry;
}
namespace rm::platform {
// "VehicleController", "FollowCamera", "Dashboard", "EngineStart", "HoldButton", "SurfaceGrip".
void register_vehicle_types(TypeRegistry& types);
}  // namespace rm::platform
