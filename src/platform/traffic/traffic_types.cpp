/*
 * Adds the lane, light, car and paint types of the traffic scenes to the registry it is given,
 * each under a name spelled like its class.
 */
#include "platform/traffic/traffic_types.h"

#include "engine/scene/type_registry.h"
#include "platform/traffic/paint_mix.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_light.h"
#include "platform/traffic/traffic_path.h"

namespace rm::platform {

void register_traffic_types(TypeRegistry& types) {
    types.add<TrafficPath>("TrafficPath");
    types.add<TrafficLight>("TrafficLight");
    types.add<TrafficCar>("TrafficCar");
    types.add<PaintMix>("PaintMix");
}

}  // namespace rm::platform
