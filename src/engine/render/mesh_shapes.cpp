#include "engine/render/mesh_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace rm {

namespace {

constexpr float kTau = 6.2831853f;

struct Builder {
    MeshData m;
    std::uint16_t add(Vec3 p, Vec3 n, Vec2 uv, Vec2 uv_m, Vec2 axes) {
        MeshVertex v{};
        for (int k = 0; k < 3; ++k) v.position[k] = p[k], v.normal[k] = n[k];
        v.uv[0] = uv.x, v.uv[1] = uv.y, v.uv_m[0] = uv_m.x, v.uv_m[1] = uv_m.y;
        v.uv_axes[0] = axes.x, v.uv_axes[1] = axes.y;
        m.vertices.push_back(v);
        return static_cast<std::uint16_t>(m.vertices.size() - 1);
    }
    Vec3 pos(std::uint16_t i) const { return {m.vertices[i].position[0], m.vertices[i].position[1], m.vertices[i].position[2]}; }
    Vec3 nrm(std::uint16_t i) const { return {m.vertices[i].normal[0], m.vertices[i].normal[1], m.vertices[i].normal[2]}; }
    // One triangle, wound so that it faces the way its vertex normals point (a degenerate one, at
    // a pole or an apex, is dropped).
    void tri(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3 f = glm::cross(pos(b) - pos(a), pos(c) - pos(a));
        if (glm::length(f) < 1e-9f) return;
        if (glm::dot(f, nrm(a) + nrm(b) + nrm(c)) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A flat quad with corners o, o+u, o+u+v, o+v facing N. U runs to the right and V up for
    // someone looking at the face, so textures stand upright and unmirrored.
    void quad(Vec3 o, Vec3 u, Vec3 v, Vec3 n, Vec2 axes) {
        const float lu = glm::length(u), lv = glm::length(v);
        const auto a = add(o, n, {0, 1}, {0, 0}, axes);
        const auto b = add(o + u, n, {1, 1}, {lu, 0}, axes);
        const auto c = add(o + u + v, n, {1, 0}, {lu, lv}, axes);
        const auto d = add(o + v, n, {0, 0}, {0, lv}, axes);
        tri(a, b, c);
        tri(a, c, d);
    }
    // A disc of RADIUS at height Y facing up (UP > 0) or down.
    void disc(float y, float radius, float up, int segments) {
        const Vec3 n(0, up > 0 ? 1.0f : -1.0f, 0);
        const auto c = add({0, y, 0}, n, {0.5f, 0.5f}, {0, 0}, {0, 2});
        for (int i = 0; i <= segments; ++i) {
            const float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
            const float x = std::sin(a) * radius, z = std::cos(a) * radius;
            const auto v = add({x, y, z}, n, {0.5f + x, 0.5f - z}, {x, z}, {0, 2});
            if (i > 0) tri(c, static_cast<std::uint16_t>(v - 1), v);
        }
    }
    // A surface of revolution about Y through the profile points (radius, height), with normals
    // from NORMALS; U runs round, V along the profile.
    void lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        const int rings = static_cast<int>(profile.size());
        float length = 0;
        std::vector<float> along(profile.size(), 0);
        for (int r = 1; r < rings; ++r) along[r] = length += glm::length(profile[r] - profile[r - 1]);
        for (int r = 0; r < rings; ++r)
            for (int i = 0; i <= segments; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(segments);
                const float a = kTau * t;
                const Vec3 p(std::sin(a) * profile[r].x, profile[r].y, std::cos(a) * profile[r].x);
                const Vec3 n = glm::normalize(Vec3(std::sin(a) * normals[r].x, normals[r].y, std::cos(a) * normals[r].x));
                const float v = length > 0 ? along[r] / length : 0;
                // Round the circumference of a unit-diameter shape (pi metres at scale 1, along x).
                add(p, n, {t, 1 - v}, {t * 3.14159265f, along[r]}, {0, 1});
            }
        const int stride = segments + 1;
        for (int r = 0; r + 1 < rings; ++r)
            for (int i = 0; i < segments; ++i) {
                const auto a = static_cast<std::uint16_t>(base + r * stride + i);
                const auto b = static_cast<std::uint16_t>(a + 1);
                const auto c = static_cast<std::uint16_t>(a + stride);
                const auto d = static_cast<std::uint16_t>(c + 1);
                tri(a, c, b);
                tri(b, c, d);
            }
    }
};

void box(Builder& b) {
    const float h = 0.5f;
    b.quad({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1});  // back (-Z)
    b.quad({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1});    // front (+Z)
    b.quad({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {2, 1});    // right (+X)
    b.quad({-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, {2, 1});  // left (-X)
    b.quad({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 2});    // top
    b.quad({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 2});  // bottom
}

void ramp(Builder& b) {
    const float h = 0.5f;
    // Floor, the tall back at +Z, the slope and the two triangular sides.
    b.quad({-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 2});
    b.quad({h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1});
    const Vec3 slope_n = glm::normalize(Vec3(0, 1, -1));
    b.quad({-h, -h, -h}, {1, 0, 0}, {0, 1, 1}, slope_n, {0, 2});
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 n(side, 0, 0);
        const float x = side * h;
        const auto p = b.add({x, -h, -h}, n, {0, 1}, {0, 0}, {2, 1});
        const auto q = b.add({x, -h, h}, n, {1, 1}, {1, 0}, {2, 1});
        const auto r = b.add({x, h, h}, n, {1, 0}, {1, 1}, {2, 1});
        b.tri(p, q, r);
    }
}

void cylinder(Builder& b, int seg) {
    b.lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, seg);
    b.disc(0.5f, 0.5f, 1, seg);
    b.disc(-0.5f, 0.5f, -1, seg);
}

void cone(Builder& b, int seg) {
    const Vec2 n = glm::normalize(Vec2(1, 0.5f));  // slope of a cone 1 wide and 1 tall
    b.lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n}, seg);
    b.disc(-0.5f, 0.5f, -1, seg);
}

// Half-spheres of radius R joined by a straight part of length STRAIGHT (0: a sphere).
void rounded(Builder& b, float r, float straight, int seg, int rings) {
    std::vector<Vec2> profile, normals;
    const int half = std::max(1, rings / 2);
    auto ring = [&](float a, float y_offset) {
        profile.push_back({std::cos(a) * r, std::sin(a) * r + y_offset});
        normals.push_back({std::cos(a), std::sin(a)});
    };
    for (int i = 0; i <= half; ++i) ring(-1.5707963f + 1.5707963f * static_cast<float>(i) / half, -straight / 2);
    // A capsule lays its equator out twice, at the bottom and the top of the straight part.
    for (int i = straight > 0 ? 0 : 1; i <= half; ++i) ring(1.5707963f * static_cast<float>(i) / half, straight / 2);
    b.lathe(profile, normals, seg);
}

void torus(Builder& b, int seg, int tube) {
    const float major = 0.4f, minor = 0.1f;
    std::vector<Vec2> profile, normals;
    for (int i = 0; i <= tube; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(tube);
        profile.push_back({major + std::cos(a) * minor, std::sin(a) * minor});
        normals.push_back({std::cos(a), std::sin(a)});
    }
    b.lathe(profile, normals, seg);
}

}  // namespace

bool mesh_shape_from_name(std::string_view name, MeshShape& out) {
    for (int i = 0; i < kMeshShapeCount; ++i)
        if (name == mesh_shape_name(static_cast<MeshShape>(i))) {
            out = static_cast<MeshShape>(i);
            return true;
        }
    return false;
}

const char* mesh_shape_name(MeshShape shape) {
    switch (shape) {
        case MeshShape::box: return "box";
        case MeshShape::plane: return "plane";
        case MeshShape::quad: return "quad";
        case MeshShape::cylinder: return "cylinder";
        case MeshShape::cone: return "cone";
        case MeshShape::sphere: return "sphere";
        case MeshShape::capsule: return "capsule";
        case MeshShape::ramp: return "ramp";
        case MeshShape::torus: return "torus";
    }
    return "box";
}

MeshData build_mesh_shape(MeshShape shape) {
    Builder b;
    switch (shape) {
        case MeshShape::box: box(b); break;
        case MeshShape::plane: b.quad({-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 2}); break;
        case MeshShape::quad: b.quad({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1}); break;
        case MeshShape::cylinder: cylinder(b, 28); break;
        case MeshShape::cone: cone(b, 24); break;
        case MeshShape::sphere: rounded(b, 0.5f, 0, 24, 14); break;
        case MeshShape::capsule: rounded(b, 0.5f, 1.0f, 24, 14); break;
        case MeshShape::ramp: ramp(b); break;
        case MeshShape::torus: torus(b, 28, 10); break;
    }
    float r = 0;
    for (const MeshVertex& v : b.m.vertices)
        r = std::max(r, std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                                  v.position[2] * v.position[2]));
    b.m.bounding_radius = r;
    return std::move(b.m);
}

}  // namespace rm
