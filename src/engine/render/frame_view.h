#pragma once
// What one frame shows, gathered from the World for a drawing backend: the camera, the
// environment and sun, the meshes within the draw distance (with the lights that reach each), the
// particles and the 3D texts. Backend-neutral, so the choices (which camera, what is culled, which
// lights reach what) are the same in every backend and can be checked without a window.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/environment.h"
#include "engine/render/ground_marks.h"
#include "engine/render/lamp_pools.h"
#include "engine/render/light.h"
#include "engine/render/mesh_shapes.h"

namespace rm {

class World;
class SceneObject;
class Material;
class Text3D;
struct QualityLevel;

constexpr int kMaxSceneLights = 32;  // point and spot lights a frame keeps, nearest first
constexpr int kLightsPerItem = 4;    // of those, how many light one mesh

struct DrawItem {
    MeshId shape = mesh_id(MeshShape::box);  // a built-in shape or a model's mesh
    const Material* material = nullptr;  // never nullptr: a plain grey one stands in
    Mat4 model{1};
    Vec4 tint{1, 1, 1, 1};
    Vec3 center{0};        // world bounding sphere
    float radius_m = 0;
    float distance_m = 0;  // from the camera
    bool visible = false;  // inside the camera's view (else only here to cast a shadow)
    bool cast_shadows = true;
    bool transparent = false;
    // Too long for a few lights to cover (a road, a pavement, the ground): the lamps' pools light
    // it, and its lights are only those that move (headlights, a police car's).
    bool pooled = false;
    std::array<std::int8_t, kLightsPerItem> lights{-1, -1, -1, -1};  // indices into FrameView::lights
    const SceneObject* body = nullptr;  // the moving body (a car) it belongs to, if any
};

// A mesh whose bounding sphere is wider than this takes the lamps' pools (see DrawItem::pooled).
constexpr float kPooledRadiusM = 12.0f;

struct LightItem {
    Light::Kind kind = Light::Kind::point;
    Vec3 position{0};
    Vec3 direction{0, 0, 1};  // where it shines
    Vec3 color{1};            // colour times intensity
    Vec3 linear{1};           // the same in linear light (the colour is authored in sRGB)
    float range_m = 10;
    float cos_outer = -1;     // spot: cosine of half the cone angle; -1 for a point light
    float cos_inner = -1;     // spot: where the edge of the cone starts to soften
    float size_m = 0;         // point: the lamp's radius
    bool fixed = false;       // a point light that stands still: in the lamps' pools too
    const SceneObject* body = nullptr;  // the moving body (a car) it is mounted on, if any
};

struct ParticleItem {
    const std::vector<struct Particle>* particles = nullptr;
    const struct EmitterLook* look = nullptr;
};

// Marks on the ground (GroundMarks) with something still showing.
struct MarkItem {
    const MarkField* field = nullptr;
    MarkLook look;
    float now_s = 0;  // on the field's clock
};

struct TextItem {
    const Text3D* text = nullptr;
    Mat4 model{1};
};

struct FrameView {
    bool has_camera = false;
    Mat4 view{1}, projection{1}, view_projection{1};
    Vec3 camera_position{0};
    Vec3 camera_forward{0, 0, 1};
    float near_m = 0.1f, far_m = 1000;
    float fov_deg = 60;
    float draw_distance_m = 1000;

    EnvironmentLook look;          // the day look when the scene has no Environment
    bool has_environment = false;
    Vec3 sun_direction{0, 1, 0};   // towards the sun
    Vec3 sun_color{1};             // colour times intensity
    Vec3 sun_linear{1};            // the same in linear light
    bool sun_shadows = true;

    std::vector<DrawItem> items;   // within the draw distance; see DrawItem::visible
    std::vector<LightItem> lights;
    std::vector<PoolLamp> pool_lamps;  // every shown point light that stands still, wherever it is
    std::vector<ParticleItem> particles;
    std::vector<MarkItem> marks;
    std::vector<TextItem> texts;
    int culled = 0;                // meshes left out (beyond the draw distance or out of view)
    int triangles = 0;             // of the meshes in view
};

// Fills OUT (keeping its lists' memory) for a view of ASPECT (width / height) at the quality
// level's draw distance.
void build_frame_view(const World& world, float aspect, const QualityLevel& quality, FrameView& out);

// The six planes of a view-projection matrix (left-handed, GL depth), normalised, pointing in.
std::array<Vec4, 6> frustum_planes(const Mat4& view_projection);
bool sphere_in_frustum(const std::array<Vec4, 6>& planes, const Vec3& center, float radius);
// Whether the sphere at CENTER of RADIUS touches the cone from APEX along AXIS (unit) whose half
// angle has the cosine COS_HALF (-1: all round).
bool sphere_in_cone(const Vec3& center, float radius, const Vec3& apex, const Vec3& axis, float cos_half);

}  // namespace rm
