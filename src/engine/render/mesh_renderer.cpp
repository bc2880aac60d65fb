/*
 * Exposes a renderer's fields to scene data, resolves its mesh name to a built-in shape, and
 * copies its material on demand.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("material", &MeshRenderer::shared).optional();
    t.field("tint", &MeshRenderer::tint);
    t.field("cast_shadows", &MeshRenderer::cast_shadows);
}

void MeshRenderer::on_create() {
    // A model's mesh skips the name check, since MESH then holds a label for messages.
    MeshShape s;
    if (!model_mesh_ && !mesh_shape_from_name(mesh, s))
        world().log().warning("RENDER: unknown mesh '" + mesh + "' on '" + object().path() + "'; drawn as a box");
}

MeshShape MeshRenderer::shape() const {
    if (mesh != resolved_name_) {
        resolved_name_ = mesh;
        // A failed lookup leaves its output untouched, so without this reset the previous shape
        // would remain.
        if (!mesh_shape_from_name(mesh, resolved_)) resolved_ = MeshShape::box;
    }
    return resolved_;
}

Material& MeshRenderer::own_material() {
    if (!own_) {
        own_ = shared.material ? std::make_shared<Material>(*shared.material) : std::make_shared<Material>();
        own_->name += " (own)";
    }
    return *own_;
}

}  // namespace rm
