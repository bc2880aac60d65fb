#include "platform/police/police_types.h"

#include "engine/scene/type_registry.h"
#include "platform/police/police_car.h"

namespace rm::platform {

void register_police_types(TypeRegistry& types) { types.add<PoliceCar>("PoliceCar"); }

}  // namespace rm::platform
