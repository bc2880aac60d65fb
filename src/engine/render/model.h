#pragma once
// Models: glTF 2.0 binary files (.glb) under the content folder, read once a run and kept. A
// model is a tree of named nodes, each with its place (position, rotation, scale) and the meshes
// it draws, one material each. A scene or template object that names a model gets a child object
// per node, with the node's name and place, so that a component finds "wheel_fl/rim_2" as it
// would find any other part (see the scene loader's "model" entry).
//
// Conversions, done once here: glTF is right-handed and its models face +Z; the game's space is
// left-handed with +Z ahead, so X is mirrored (and the triangles' winding turned back). Colours
// in glTF are linear; the game's materials hold them as authored (sRGB), so they are encoded
// back. A glTF material becomes a shared Material named "file.glb/name":
//   baseColorFactor -> _Color (alpha kept: below 1 draws see-through), metallicFactor ->
//   _Metallic, roughnessFactor -> _Glossiness = 1 - roughness, emissiveFactor -> _EmissionColor
//   (with KHR_materials_emissive_strength -> _EmissionStrength), KHR_materials_clearcoat ->
//   _ClearCoat, and extras.texture -> the name of a generated texture (textures.h).
//
// Node names with a meaning:
//   paint, paint_*   draw with the body paint the placing object names ("paint": "CarPaint")
//   glass, glass_*   draw with its window material ("glass": "CarGlass")
//   lod1, lod2       coarser levels of their parent's own meshes (see ModelLod)
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh_shapes.h"

namespace rm {

class ContentLibrary;
class Log;
class Material;
class SceneObject;

struct ModelNode {
    std::string name;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    struct Part {
        MeshId mesh = 0;
        std::shared_ptr<Material> material;
    };
    std::vector<Part> parts;   // one per glTF primitive
    std::vector<int> children;  // indices into Model::nodes
};

struct Model {
    std::string file;
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // the nodes of the file's scene
    std::vector<std::shared_ptr<Material>> materials;
    float radius_m = 1;  // around the model's origin: every node's meshes, where the nodes stand

    // The first node of that name, depth first from the roots; -1 if none.
    int find(std::string_view name) const;
    // Triangles drawn at level of detail LEVEL (0 best) with every node shown.
    int triangles(int level, const class ModelLibrary& meshes) const;
};

class ModelLibrary {
public:
    ModelLibrary(ContentLibrary& content, Log& log);
    ~ModelLibrary();

    // The model in FILE (relative to the content folder), read on first use; nullptr with ERROR
    // (which names the file) when it cannot be read. A failed file is tried again next time.
    const Model* get(std::string_view file, std::string& error);
    // Reads a model from bytes already in memory, kept under NAME (for tests).
    const Model* from_bytes(std::string_view name, const std::vector<unsigned char>& bytes, std::string& error);

    MeshId add_mesh(MeshData data);
    std::size_t mesh_count() const { return meshes_.size(); }
    const MeshData& mesh(MeshId id) const { return meshes_[id < meshes_.size() ? id : 0]; }
    float radius(MeshId id) const { return mesh(id).bounding_radius; }

private:
    ContentLibrary& content_;
    Log& log_;
    std::vector<MeshData> meshes_;
    std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;
};

// Reads a .glb into OUT, adding its meshes to MESHES; false with ERROR. (model_gltf.cpp)
bool read_glb(const std::vector<unsigned char>& bytes, const std::string& file, ModelLibrary& meshes, Model& out,
              std::string& error);

// On a node object whose children lod1 and lod2 are coarser stand-ins for its own meshes: which
// of the three draws is chosen each frame by how tall the whole model looks on screen (over 25 %
// of the screen's height the node's own meshes, over 8 % lod1, else lod2), with a margin either
// way so that a car at the edge does not flicker between levels. Every part of a model goes by
// the model's size, so a car's wheels change level with its body. Other children are not affected.
class ModelLod : public Component {
public:
    SceneObject* levels[2] = {nullptr, nullptr};  // lod1, lod2 (children of this object)
    float radius_m = 1;                            // the whole model's, at scale 1
    int level = 0;                                 // the level drawn last frame

    // The level for a node that fills SCREEN_SHARE of the screen's height (times the quality
    // level's bias), after LEVEL was drawn last.
    static int choose(float screen_share, int last_level);
};

}  // namespace rm
