#include "engine/render/mesh_renderer.h"

#include "engine/scene/type_registry.h"

namespace rm {

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::shared).optional();
    t.field("tint", &MeshRenderer::tint);
    t.field("cast_shadows", &MeshRenderer::cast_shadows);
}

Material& MeshRenderer::own_material() {
    if (!own_) {
        own_ = shared.material ? std::make_shared<Material>(*shared.material) : std::make_shared<Material>();
        own_->name += " (own)";
    }
    return *own_;
}

}  // namespace rm
