// The glTF reader: tinygltf's code is compiled here, once, with the project's own JSON library.
// Images embedded in a file are not decoded: models name generated textures instead (extras).
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NOEXCEPTION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/material.h"
#include "engine/render/model.h"

namespace rm {

namespace {

// Linear light back to the authored (sRGB) value the game's materials hold.
float encode_srgb(double linear) {
    // Clamping first keeps negative input away from pow and caps anything brighter than 1 at 1.
    const double c = std::clamp(linear, 0.0, 1.0);
    // The sRGB curve is a straight line near black and a power above it: linear 0.5 becomes 1.055
    // * 0.749 - 0.055, about 0.735.
    return static_cast<float>(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// The loader takes true as an image read successfully, so a file with embedded images still parses
// while no pixels are stored.
bool keep_image_undecoded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                          void*) {
    return true;
}

// Reads COMPONENTS floats per element of an accessor into OUT; false when it is not of that kind.
bool read_floats(const tinygltf::Model& m, int accessor, int components, std::vector<float>& out) {
    // An index of -1 is how make_mesh's attr lookup reports a missing attribute, so it ends here
    // as a plain false.
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    // Nothing is converted: positions packed as normalized shorts, for instance, are refused
    // rather than scaled to floats.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(a.type) != components)
        return false;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return false;
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t elem = sizeof(float) * static_cast<std::size_t>(components);
    // A stride of 0 means the elements lie back to back. With position and normal interleaved the
    // stride is 24, and 12 bytes are taken from each step.
    const std::size_t stride = v.byteStride ? v.byteStride : elem;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: three positions at stride 24
    // from offset 0 need 24 * 2 + 12 = 60 bytes. Testing the count first keeps count - 1 from
    // wrapping round on an empty accessor.
    if (a.count > 0 && start + stride * (a.count - 1) + elem > data.size()) return false;
    out.resize(a.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * components], &data[start + i * stride], elem);
    return true;
}

// Widens 1, 2 or 4 byte unsigned indices to 32 bits, with the same bounds rules as read_floats.
// The values themselves are not compared with a vertex count here; make_mesh does that.
bool read_indices(const tinygltf::Model& m, int accessor, std::vector<std::uint32_t>& out) {
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    if (a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()))
        return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return false;
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // Signed and float component types fall through to 0, which the next test turns into a
    // refusal.
    const std::size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                             : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                             : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                         : 0;
    if (!size) return false;
    const std::size_t stride = v.byteStride ? v.byteStride : size;
    const std::size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size > data.size()) return false;
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &data[start + i * stride];
        std::uint32_t x = 0;
        // glTF stores the low byte first, so the two bytes 0x34 0x12 make 0x1234.
        if (size == 1) x = p[0];
        else if (size == 2) x = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
        else std::memcpy(&x, p, 4);
        out[i] = x;
    }
    return true;
}

// Maps glTF's metallic-roughness values onto the game's named properties. Colours go through
// encode_srgb because glTF factors are linear; metalness, gloss and alpha are passed on without
// that curve.
std::shared_ptr<Material> make_material(const tinygltf::Material& g, const std::string& file) {
    auto m = std::make_shared<Material>();
    // The file name in front keeps equally named materials of two files apart.
    m->name = file + "/" + g.name;
    const auto& pbr = g.pbrMetallicRoughness;
    const auto& bc = pbr.baseColorFactor;
    // Alpha counts only in BLEND mode; an opaque or masked material gets 1 whatever its factor
    // says.
    m->set_color("_Color", Color{encode_srgb(bc[0]), encode_srgb(bc[1]), encode_srgb(bc[2]),
                                 g.alphaMode == "BLEND" ? static_cast<float>(bc[3]) : 1.0f});
    m->set_float("_Metallic", static_cast<float>(pbr.metallicFactor));
    // Gloss is the complement of roughness: 0.3 rough becomes 0.7 glossy.
    m->set_float("_Glossiness", 1.0f - static_cast<float>(pbr.roughnessFactor));
    const auto& e = g.emissiveFactor;
    // A black emissive factor sets neither emission property, so the material keeps whatever it
    // has by default.
    if (e.size() == 3 && (e[0] > 0 || e[1] > 0 || e[2] > 0)) {
        m->set_color("_EmissionColor", Color{encode_srgb(e[0]), encode_srgb(e[1]), encode_srgb(e[2]), 1});
        // Strength travels as its own property because encode_srgb cuts colours off at 1, so
        // brightness beyond that would be lost if it were multiplied in. Without the extension it
        // stays 1.
        float strength = 1;
        if (auto it = g.extensions.find("KHR_materials_emissive_strength"); it != g.extensions.end())
            if (it->second.Has("emissiveStrength")) strength = static_cast<float>(it->second.Get("emissiveStrength").GetNumberAsDouble());
        m->set_float("_EmissionStrength", strength);
    }
    // Without the extension _ClearCoat is not set at all; with the extension but no factor it is
    // set to 0.
    if (auto it = g.extensions.find("KHR_materials_clearcoat"); it != g.extensions.end()) {
        float coat = 0;
        if (it->second.Has("clearcoatFactor")) coat = static_cast<float>(it->second.Get("clearcoatFactor").GetNumberAsDouble());
        m->set_float("_ClearCoat", coat);
    }
    if (g.extras.IsObject() && g.extras.Has("texture") && g.extras.Get("texture").IsString())
        m->texture = g.extras.Get("texture").Get<std::string>();
    return m;
}

// One primitive as a game mesh, in the game's axes (X mirrored, winding turned back).
bool make_mesh(const tinygltf::Model& g, const tinygltf::Primitive& p, MeshData& out, std::string& why) {
    // Each refusal uses the comma operator to store the reason in WHY and return false in one
    // statement.
    if (p.mode != TINYGLTF_MODE_TRIANGLES) return why = "only triangle lists are drawn", false;
    // Yields -1 for an absent attribute. Required ones can go straight to read_floats, which
    // refuses -1; optional ones test for >= 0 first.
    auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, uv, tan;
    if (!read_floats(g, attr("POSITION"), 3, pos)) return why = "no float POSITION", false;
    const std::size_t n = pos.size() / 3;
    if (!read_floats(g, attr("NORMAL"), 3, nrm) || nrm.size() != pos.size()) return why = "no float NORMAL", false;
    // Texture coordinates may be missing, but present and malformed ones refuse the mesh.
    if (attr("TEXCOORD_0") >= 0 && (!read_floats(g, attr("TEXCOORD_0"), 2, uv) || uv.size() != n * 2))
        return why = "TEXCOORD_0 is not float pairs, one a vertex", false;
    // Tangents are more lenient than texture coordinates: unusable ones are dropped and
    // out.tangents stays as it was.
    if (attr("TANGENT") >= 0 && read_floats(g, attr("TANGENT"), 4, tan) && tan.size() == n * 4) {
        for (std::size_t i = 0; i < n; ++i) {
            // X is mirrored as for the normals. The cross product of two mirrored vectors points
            // opposite to the mirrored bitangent, so the sign in w must flip as well. Normal
            // (0,0,1) and tangent (1,0,0) give bitangent (0,1,0); with the tangent at (-1,0,0)
            // only w = -1 gives that again.
            tan[i * 4] = -tan[i * 4];
            tan[i * 4 + 3] = -tan[i * 4 + 3];  // the mirror turns the bitangent round
        }
        out.tangents = std::move(tan);
    }
    std::vector<std::uint32_t> idx;
    if (p.indices >= 0) {
        if (!read_indices(g, p.indices, idx)) return why = "unreadable indices", false;
    } else {
        // Without an index list the vertices are taken in order, so six vertices make the
        // triangles 0,1,2 and 3,4,5.
        idx.resize(n);
        for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
    }
    if (idx.size() % 3) return why = "an index count that is no whole number of triangles", false;
    // File data is checked here, before any index is stored, so the mesh handed on refers only to
    // vertices it has.
    for (std::uint32_t i : idx)
        if (i >= n) return why = "an index past the last vertex", false;

    out.vertices.resize(n);
    float r2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        MeshVertex& v = out.vertices[i];
        v.position[0] = -pos[i * 3];
        v.position[1] = pos[i * 3 + 1];
        v.position[2] = pos[i * 3 + 2];
        v.normal[0] = -nrm[i * 3];
        v.normal[1] = nrm[i * 3 + 1];
        v.normal[2] = nrm[i * 3 + 2];
        v.uv[0] = uv.empty() ? 0 : uv[i * 2];
        v.uv[1] = uv.empty() ? 0 : uv[i * 2 + 1];
        // A model's texture is laid out by its own UVs, at any tiling.
        v.uv_m[0] = v.uv[0];
        // V is negated here while uv keeps the file's sign: (0.25, 0.75) gives uv_m (0.25, -0.75).
        v.uv_m[1] = -v.uv[1];
        v.uv_axes[0] = 0;
        v.uv_axes[1] = 1;
        // Squares are compared and one root is taken after the loop. The distance is from the
        // model origin, not the mesh's middle: a small mesh lying between x = 10 and x = 12 has a
        // radius of at least 12.
        r2 = std::max(r2, v.position[0] * v.position[0] + v.position[1] * v.position[1] + v.position[2] * v.position[2]);
    }
    out.bounding_radius = std::sqrt(r2);
    // Mirroring one axis reverses which way a triangle winds, so 0,1,2 is stored as 0,2,1 to keep
    // its front side in front.
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) std::swap(idx[t + 1], idx[t + 2]);
    // With 65536 vertices the highest index is 65535, the last that fits 16 bits. Only one of the
    // two lists is filled.
    if (n <= 65536) out.indices.assign(idx.begin(), idx.end());
    else out.indices32 = std::move(idx);
    return true;
}

}  // namespace

// Parses the bytes, then builds materials, meshes, nodes and roots in that order, since each step
// indexes into earlier ones, and lastly checks the tree and measures it. Materials and roots are
// appended, so OUT should come in empty. On false, ERROR holds the reason, OUT may be half filled,
// and meshes already added to the library stay there.
bool read_glb(const std::vector<unsigned char>& bytes, const std::string& file, ModelLibrary& meshes, Model& out,
              std::string& error) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(keep_image_undecoded, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), "")) {
        error = "[" + file + "] not a readable glTF binary: " + (err.empty() ? std::string("no reason given") : err);
        return false;
    }
    // One material is made for each glTF material, in file order, so a primitive's material index
    // can be used on out.materials directly.
    for (const auto& gm : g.materials) out.materials.push_back(make_material(gm, file));
    // One game mesh a primitive; a glTF mesh used by several nodes is shared by them.
    std::vector<std::vector<ModelNode::Part>> parts(g.meshes.size());
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi)
        for (const auto& prim : g.meshes[mi].primitives) {
            MeshData d;
            std::string why;
            // One primitive that cannot be used refuses the whole file; no model is returned with
            // pieces missing.
            if (!make_mesh(g, prim, d, why)) {
                error = "[" + file + "] mesh '" + g.meshes[mi].name + "': " + why;
                return false;
            }
            ModelNode::Part part;
            part.mesh = meshes.add_mesh(std::move(d));
            // A primitive without a material has index -1 and keeps the part's default.
            if (prim.material >= 0 && prim.material < static_cast<int>(out.materials.size()))
                part.material = out.materials[static_cast<std::size_t>(prim.material)];
            parts[mi].push_back(part);
        }
    // Sized once before the loop, so node i keeps index i, child indices can be copied unchanged,
    // and the reference n stays valid.
    out.nodes.resize(g.nodes.size());
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const tinygltf::Node& gn = g.nodes[i];
        ModelNode& n = out.nodes[i];
        n.name = gn.name.empty() ? "node" + std::to_string(i) : gn.name;
        // The conversion below mirrors translation and rotation separately, which a ready-made
        // matrix does not offer.
        if (gn.matrix.size() == 16) {
            error = "[" + file + "] node '" + n.name + "': a matrix in place of translation, rotation and scale";
            return false;
        }
        if (gn.translation.size() == 3)
            n.position = Vec3(-static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]),
                              static_cast<float>(gn.translation[2]));
        // Quat takes w first while glTF stores it last. A turn of +90 degrees about Y becomes -90,
        // as seen in a mirror.
        if (gn.rotation.size() == 4)  // mirrored in X: (x, y, z, w) becomes (x, -y, -z, w)
            n.rotation = glm::normalize(Quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                             -static_cast<float>(gn.rotation[1]), -static_cast<float>(gn.rotation[2])));
        // Scale keeps its signs: scaling along the axes and mirroring X give the same result in
        // either order.
        if (gn.scale.size() == 3)
            n.scale = Vec3(static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]), static_cast<float>(gn.scale[2]));
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(parts.size())) n.parts = parts[static_cast<std::size_t>(gn.mesh)];
        for (int c : gn.children) {
            // Checked here because the walks below index nodes by child without testing.
            if (c < 0 || c >= static_cast<int>(g.nodes.size())) {
                error = "[" + file + "] node '" + n.name + "': a child that is no node";
                return false;
            }
            n.children.push_back(c);
        }
    }
    // A file that names no default scene uses its first. If that scene does not exist the model
    // has no roots, which is not an error.
    const int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
    if (scene < static_cast<int>(g.scenes.size()))
        for (int r : g.scenes[static_cast<std::size_t>(scene)].nodes)
            if (r >= 0 && r < static_cast<int>(g.nodes.size())) out.roots.push_back(r);
    // A node reached twice (a loop, or two parents) would be built without end: refused.
    std::vector<int> seen(out.nodes.size(), 0);
    std::vector<int> stack(out.roots.begin(), out.roots.end());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        // The count is 0 on the first visit only, so a node's children are pushed once and the
        // walk must end. Nodes no root leads to are not examined.
        if (seen[static_cast<std::size_t>(i)]++) {
            error = "[" + file + "] node '" + out.nodes[static_cast<std::size_t>(i)].name + "' is reached twice";
            return false;
        }
        for (int c : out.nodes[static_cast<std::size_t>(i)].children) stack.push_back(c);
    }
    // The model's size: each node's meshes where the node stands (turns and scales below the
    // roots are small on the models this game draws, so places add up as offsets).
    float radius = 0.01f;
    // Recursion without a depth limit, which relies on the tree check above having passed. The
    // lambda receives itself as an argument because it cannot name itself.
    auto measure = [&](auto&& self, int i, Vec3 at, float scale) -> void {
        const ModelNode& n = out.nodes[static_cast<std::size_t>(i)];
        // The largest axis stands for the whole scale, so a stretched mesh is not underestimated.
        // The node's own position is scaled by its parents only.
        const float s = scale * std::max({std::abs(n.scale.x), std::abs(n.scale.y), std::abs(n.scale.z)});
        const Vec3 here = at + n.position * scale;
        // A mesh of radius 2 on a root at (3, 4, 0) with scale 1 reaches 5 + 2 = 7.
        for (const auto& p : n.parts) radius = std::max(radius, glm::length(here) + meshes.radius(p.mesh) * s);
        for (int c : n.children) self(self, c, here, s);
    };
    for (int r : out.roots) measure(measure, r, Vec3(0), 1.0f);
    // A model without any mesh keeps the starting 0.01, so the radius is never zero.
    out.radius_m = radius;
    return true;
}

}  // namespace rm
