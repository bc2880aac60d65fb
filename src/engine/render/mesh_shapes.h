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
    std::vector<std::uint16_t> indices;
    float bounding_radius = 0.87f;  // around the origin, at scale 1
};

MeshData build_mesh_shape(MeshShape shape);

}  // namespace rm
