#pragma once
// The built-in shapes that MeshRenderer draws, as vertex and index lists any backend can upload.
// Every shape is centred on its object's origin and sized by the object's scale: at scale 1 it
// fits the unit cube (the capsule, like its collider, is 2 tall and 1 wide). Triangles wind
// counter-clockwise seen from outside in right-handed terms; a left-handed view flips that.
//
//   box       unit cube
//   plane     1 x 1 on XZ, facing +Y (ground, roads)
//   quad      1 x 1 on XY, facing -Z (signs; seen from a camera looking along +Z)
//   cylinder  along Y, diameter 1 (wheels turn it onto X)
//   cone      along Y, base down
//   sphere    diameter 1
//   capsule   along Y, diameter 1, 2 tall
//   ramp      wedge rising towards +Z, from the floor to the top of the unit cube
//   torus     ring about Y, outer diameter 1 (rims, coin edges)
#include <cstdint>
#include <string_view>
#include <vector>

namespace rm {

enum class MeshShape : std::uint8_t { box, plane, quad, cylinder, cone, sphere, capsule, ramp, torus };
constexpr int kMeshShapeCount = 9;

// Every mesh a renderer can draw has an id: the built-in shapes are ids 0 to 8 in the order
// above, the meshes of loaded models follow (see model.h).
using MeshId = std::uint16_t;
constexpr MeshId mesh_id(MeshShape s) { return static_cast<MeshId>(s); }

// False for a name that is no shape.
bool mesh_shape_from_name(std::string_view name, MeshShape& out);
const char* mesh_shape_name(MeshShape shape);

struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];        // 0..1 across each face: a texture spans the face once
    float uv_m[2];      // metres across the face at scale 1, for textures tiled per metre
    float uv_axes[2];   // which axis of the object's scale stretches uv_m's u and v (0 x, 1 y, 2 z)
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;    // three a triangle; empty when indices32 is used
    std::vector<std::uint32_t> indices32;  // for meshes of more than 65536 vertices
    std::vector<float> tangents;           // xyzw a vertex where a model has them, else empty
    float bounding_radius = 0.87f;         // around the origin, at scale 1
    std::size_t index_count() const { return indices32.empty() ? indices.size() : indices32.size(); }
    std::size_t triangle_count() const { return index_count() / 3; }
};

MeshData build_mesh_shape(MeshShape shape);

}  // namespace rm
