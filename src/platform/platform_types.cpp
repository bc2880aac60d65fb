/*
 * Gathers the vehicle, traffic and police registrations into one call on the TypeRegistry the
 * caller passes in.
 */
#include "platform/platform_types.h"

#include "platform/police/police_types.h"
#include "platform/traffic/traffic_types.h"
#include "platform/vehicle/vehicle_types.h"

namespace rm::platform {

void register_platform_types(TypeRegistry& types) {
    register_vehicle_types(types);
    register_traffic_types(types);
    register_police_types(types);
}

}  // namespace rm::platform
