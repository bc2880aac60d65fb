#pragma once
// Builds scenes and templates from their JSON files, in passes: create every object and component,
// then read the configured fields (so that references find objects anywhere in the file), then
// attach the roots so that creation steps run in file order.
//
// Object entry:
//   { "name": "BuyButton", "tag": "", "shown": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "template": "car_red",            (optional: the object is an instance of a template)
//     "set": { "Body/Plate": { "Plaka": { "field": value } } },   (fields of the instance's parts)
//     "components": [ { "type": "Button", "enabled": true, "onClick": [...] } ],
//     "children": [ ... ] }
// A scene file is { "objects": [ ... ] }; a template file is one object entry. Paths in a scene
// start at its root objects; paths in a template start at the template's own root ("." is the root).
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/refs.h"

namespace rm {

class SceneLoader {
public:
    explicit SceneLoader(World& world) : world_(world) {}

    // The most objects one scene (or one template created in play) may hold, every template
    // instance's objects counted in: a file past it is refused as a load error rather than taking
    // minutes and gigabytes. The game's largest scenes hold under 3,000.
    static constexpr long long kMaxObjects = 100'000;
    // The deepest objects may nest through "children" and template instances together (the game's
    // scenes go 7 deep; templates themselves may nest 16 deep).
    static constexpr int kMaxNesting = 64;

    // Builds the scene's objects and runs their creation steps. On failure ERROR names the file,
    // the object path and the field; BUILT then holds what was made, for the caller to destroy.
    bool build_scene(const SceneInfo& info, std::vector<SceneObject*>& built, std::string& error);
    SceneObject* instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                             SceneObject* parent);

private:
    World& world_;
};

}  // namespace rm
