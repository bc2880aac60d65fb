#include "platform/platform_types.h"

namespace rm::platform {

void register_platform_types(TypeRegistry&) {}

}  // namespace rm::platform
