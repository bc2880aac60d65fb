/*
 * Adds the police car and its light bar to the type registry under their class names.
 */
#include "platform/police/police_types.h"

#include "engine/scene/type_registry.h"
#include "platform/police/police_car.h"
#include "platform/police/police_lights.h"

namespace rm::platform {

void register_police_types(TypeRegistry& types) {
    types.add<PoliceCar>("PoliceCar");
    types.add<PoliceLights>("PoliceLights");
}

}  // namespace rm::platform
