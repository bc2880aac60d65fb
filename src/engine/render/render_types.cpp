/*
 * Enters five drawing component classes in the caller's type registry, each under a string equal
 * to its class name; the function keeps no state of its own.
 */
#include "engine/render/render_types.h"

#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/ground_marks.h"
#include "engine/render/particles.h"
#include "engine/scene/type_registry.h"

namespace rm {

void register_render_types(TypeRegistry& types) {
    types.add<Camera>("Camera");
    types.add<Light>("Light");
    types.add<Environment>("Environment");
    types.add<ParticleSystem>("ParticleSystem");
    types.add<GroundMarks>("GroundMarks");
}

}  // namespace rm
