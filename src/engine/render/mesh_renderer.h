#pragma once
// Draws a mesh with a material. The mesh is a built-in shape (box, cylinder, sphere, plane, ramp,
// capsule), sized by the object's scale; the material is shared unless material() made a copy.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"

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

    // The material this renderer draws with.
    Material* material_in_use() const { return own_ ? own_.get() : shared.material.get(); }
    // A copy of the shared material that only this renderer uses, made on the first call.
    Material& own_material();
    Material* shared_material() const { return shared.material.get(); }
    void set_shared_material(std::shared_ptr<Material> m) { shared.material = std::move(m); own_.reset(); }

private:
    std::shared_ptr<Material> own_;
};

}  // namespace rm
