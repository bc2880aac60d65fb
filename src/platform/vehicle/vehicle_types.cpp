/*
 * Enters the vehicle components in the type registry, each under a string equal to its class name;
 * renaming a class leaves its registered string as it was.
 */
#include "platform/vehicle/vehicle_types.h"

#include "engine/scene/type_registry.h"
#include "platform/vehicle/dashboard.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/hold_button.h"
#include "platform/vehicle/tilt_wheel.h"
#include "platform/vehicle/touch_wheel.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::platform {

void register_vehicle_types(TypeRegistry& types) {
    types.add<VehicleController>("VehicleController");
    types.add<FollowCamera>("FollowCamera");
    types.add<Dashboard>("Dashboard");
    // EngineStart, like SurfaceGrip below, is declared through the headers above, none of which
    // bears its name.
    types.add<EngineStart>("EngineStart");
    types.add<HoldButton>("HoldButton");
    types.add<TouchWheel>("TouchWheel");
    types.add<TiltWheel>("TiltWheel");
    types.add<SurfaceGrip>("SurfaceGrip");
}

}  // namespace rm::platform
