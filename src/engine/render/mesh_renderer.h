#pragma once
// Draws a mesh with a material. The mesh is a built-in shape (box, plane, quad, cylinder, cone,
// sphere, capsule, ramp, torus; see mesh_shapes.h), sized by the object's scale, or a mesh of a
// model (model.h), which the scene loader gives the renderers it makes for a model's nodes.
// The material is shared unless own_material() made a copy.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh_shapes.h"

namespace rm {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    MaterialRef shared;       // the material named in the scene
    Color tint{1, 1, 1, 1};   // multiplies the material colour, for one-off parts
    bool cast_shadows = true;
    static void describe(TypeBuilder<MeshRenderer>& t);
    void on_create() override;

    // The material this renderer draws with.
    Material* material_in_use() const { return own_ ? own_.get() : shared.material.get(); }
    // A copy of the shared material that only this renderer uses, made on the first call.
    Material& own_material();
    Material* shared_material() const { return shared.material.get(); }
    void set_shared_material(std::shared_ptr<Material> m) { shared.material = std::move(m); own_.reset(); }

    // The shape MESH names (a box for a name that is none; said once in the log when created).
    MeshShape shape() const;
    // The mesh drawn: the model's mesh when one was set, else the shape's.
    MeshId mesh_id() const { return model_mesh_ ? model_mesh_ : rm::mesh_id(shape()); }
    // A model's mesh is drawn (not a shape).
    bool has_model_mesh() const { return model_mesh_ != 0; }
    // Draws mesh ID of a model; MESH keeps NAME, for messages.
    void set_model_mesh(MeshId id, std::string name) {
        model_mesh_ = id;
        mesh = std::move(name);
    }

private:
    std::shared_ptr<Material> own_;
    MeshId model_mesh_ = 0;  // 0: none (id 0 is the box shape, never a model's)
    // The shape of the last name looked at, so that a mesh changed by code is noticed cheaply.
    mutable std::string resolved_name_;
    mutable MeshShape resolved_ = MeshShape::box;
};

}  // namespace rm
