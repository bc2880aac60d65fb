/*
 * Keeps every drawable mesh in one list, where a mesh's index is its id, and the models read from
 * .glb files by name. get() returns a kept model or reads the file and hands its bytes to
 * from_bytes(), which adds the meshes and stores the model only if parsing succeeds. The rest
 * searches a model's node tree, counts its triangles and picks a level of detail.
 */
#include "engine/render/model.h"

#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/scene/content.h"

namespace rm {

int Model::find(std::string_view name) const {
    // Roots and children are pushed in reverse, so the first one is popped first and the search
    // runs in file order.
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (nodes[static_cast<std::size_t>(i)].name == name) return i;
        const auto& kids = nodes[static_cast<std::size_t>(i)].children;
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return -1;
}

int Model::triangles(int level, const ModelLibrary& meshes) const {
    // As ModelLod draws: a node with a lod1 child draws that child in place of its own meshes at
    // level 1, and lod2 (or, without one, lod1 again) at level 2.
    int total = 0;
    auto child_named = [&](const ModelNode& n, std::string_view name) {
        for (int c : n.children)
            if (nodes[static_cast<std::size_t>(c)].name == name) return c;
        return -1;
    };
    auto walk = [&](auto&& self, int i) -> void {
        const ModelNode& n = nodes[static_cast<std::size_t>(i)];
        const int lod1 = child_named(n, "lod1"), lod2 = child_named(n, "lod2");
        // With only lod1 present, level 2 draws lod1. With only lod2, the node keeps its own
        // meshes at every level and lod2 is skipped below.
        const int drawn = lod1 < 0 || level == 0 ? -1 : level == 1 || lod2 < 0 ? lod1 : lod2;
        if (drawn < 0)
            for (const auto& p : n.parts) total += static_cast<int>(meshes.mesh(p.mesh).triangle_count());
        for (int c : n.children) {
            if ((c == lod1 || c == lod2) && c != drawn) continue;
            self(self, c);
        }
    };
    for (int r : roots) walk(walk, r);
    return total;
}

ModelLibrary::ModelLibrary(ContentLibrary& content, Log& log) : content_(content), log_(log) {
    // The shapes must go in first and in enum order, so that each one's index equals its
    // mesh_id(); model meshes follow from 9.
    for (int i = 0; i < kMeshShapeCount; ++i) meshes_.push_back(build_mesh_shape(static_cast<MeshShape>(i)));
}

ModelLibrary::~ModelLibrary() = default;

// Adding may move the list's storage, so a reference obtained from mesh() must not be held across
// this call.
MeshId ModelLibrary::add_mesh(MeshData data) {
    meshes_.push_back(std::move(data));
    return static_cast<MeshId>(meshes_.size() - 1);
}

const Model* ModelLibrary::get(std::string_view file, std::string& error) {
    if (auto it = models_.find(file); it != models_.end()) return it->second.get();
    if (!ContentLibrary::safe_name(file)) {
        error = "[" + std::string(file) + "] not a file name inside the content folder";
        return nullptr;
    }
    std::ifstream in(content_.root() / std::string(file), std::ios::binary);
    if (!in) {
        error = "[" + std::string(file) + "] cannot read the model file";
        return nullptr;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return from_bytes(file, bytes, error);
}

const Model* ModelLibrary::from_bytes(std::string_view name, const std::vector<unsigned char>& bytes, std::string& error) {
    auto model = std::make_unique<Model>();
    model->file = std::string(name);
    // read_glb() adds meshes as it goes; this count marks where to cut the list back if it fails.
    const std::size_t meshes_before = meshes_.size();
    if (!read_glb(bytes, model->file, *this, *model, error)) {
        meshes_.resize(meshes_before);  // nothing of a broken file stays
        return nullptr;
    }
    log_.info("RENDER: model " + model->file + ": " + std::to_string(model->nodes.size()) + " nodes, " +
              std::to_string(meshes_.size() - meshes_before) + " meshes");
    const Model* out = model.get();
    // The map owns the model through a unique_ptr, so the returned pointer stays valid as other
    // models are added. Reading the same name again replaces the model and ends pointers to the
    // old one.
    models_[model->file] = std::move(model);
    return out;
}

int ModelLod::choose(float share, int last) {
    // Thresholds between the levels, and how far past one the share must go to change level.
    constexpr float kFine = 0.25f, kMid = 0.08f, kMargin = 0.1f;
    auto level_for = [&](float fine, float mid) { return share > fine ? 0 : share > mid ? 1 : 2; };
    const int plain = level_for(kFine, kMid);
    // Coming from level 0, a share of 0.24 is under the 0.25 line but over 0.225, so level 0
    // stays; 0.22 changes to level 1. Coming from level 1, 0.26 stays and 0.28 changes to level 0.
    if (plain == last) return last;
    // Moving to a coarser level needs the share a margin below the line; to a finer one, above it.
    const int coarser = level_for(kFine * (1 - kMargin), kMid * (1 - kMargin));
    const int finer = level_for(kFine * (1 + kMargin), kMid * (1 + kMargin));
    if (plain > last) return std::max(last, coarser);
    // Both lines carry the margin, so a jump can stop halfway: from level 2, a share of 0.26
    // passes 0.088 but not 0.275 and gives level 1.
    return std::min(last, finer);
}

}  // namespace rm
