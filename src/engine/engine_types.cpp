/*
 * Fills a type registry with the engine's components, each under a string equal to its class name,
 * then hands the same registry to the physics and render modules so they can add their own types.
 * A component added here needs its header included above.
 */
#include "engine/engine_types.h"

#include "engine/audio/interface_sounds.h"
#include "engine/audio/sound_source.h"
#include "engine/core/animator.h"
#include "engine/physics/physics_types.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"

namespace rm {

void register_engine_types(TypeRegistry& types) {
    types.add<UiScaler>("UiScaler");
    types.add<RectLayout>("RectLayout");
    types.add<Label>("Label");
    types.add<Button>("Button");
    types.add<Image>("Image");
    types.add<Slider>("Slider");
    types.add<TextInput>("TextInput");
    types.add<Text3D>("Text3D");
    types.add<SoundSource>("SoundSource");
    types.add<InterfaceSounds>("InterfaceSounds");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<Animator>("Animator");
    register_physics_types(types);
    register_render_types(types);
}

}  // namespace rm
