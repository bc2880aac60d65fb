/*
 * Flattens the scene tree into the lists one frame is drawn from. Gather walks the tree once,
 * building world matrices and collecting meshes, lights, cameras and effects. build_frame_view()
 * then picks the camera, since detail levels, culling and light choice depend on it. Meshes are
 * filtered next, lights are culled, sorted and cut, and at last each visible mesh gets its few
 * strongest lights. The light step stores indices into the final light list, so it must stay last.
 */
#include "engine/render/frame_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/ibl.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "engine/render/quality.h"
#include "engine/ui/widgets.h"

namespace rm {

namespace {

// Stands in for a mesh without a material. It is static because draw items keep a pointer to it
// beyond the call.
const Material& plain_material() {
    static const Material m = [] {
        Material d;
        d.name = "(none)";
        d.set_color("_Color", {0.8f, 0.8f, 0.8f, 1});
        d.set_float("_Glossiness", 0.3f);
        return d;
    }();
    return m;
}

// Which level of which ModelLod a mesh belongs to; group -1 for a mesh drawn at every level.
struct LodTag {
    int group = -1;
    // 0 is the mesh on the ModelLod's own object; 1 and 2 are the subtrees under levels[0] and
    // levels[1].
    int level = 0;
};

// Center and radius are in world space. The pointer is not const because choose_levels() writes
// the chosen level back.
struct LodGroup {
    ModelLod* lod;
    Vec3 center;
    float radius_m;
};

// Several vectors run in parallel: the light_ ones share their index with scene_lights, and tags
// shares its index with out.items, so they must be pushed together. build_frame_view() fills the
// members by position, so their order matters too.
struct Gather {
    FrameView& out;
    const ModelLibrary& meshes;
    std::vector<Camera*> cameras;
    std::vector<const Light*> scene_lights;
    std::vector<Mat4> light_matrices;
    std::vector<const SceneObject*> light_bodies;  // the body it rides on, or below; nullptr: it stands still
    std::vector<float> light_ground;  // the height of its parent: a lamp's foot
    const Environment* environment = nullptr;
    std::vector<LodGroup> lod_groups;
    std::vector<LodTag> tags;  // one per item

    // BODY: the outermost object with a rigid body above O (O itself included), if any.
    void walk(const SceneObject& o, const Mat4& parent, LodTag tag = {}, const SceneObject* body = nullptr) {
        // Cuts off the whole subtree: nothing below a hidden or dying object is drawn.
        if (!o.shown() || o.destroy_pending()) return;
        // The first body met on the way down is kept for everything below it, which makes it the
        // outermost.
        if (!body && o.get_component<RigidBody>()) body = &o;
        const Mat4 m = parent * glm::translate(Mat4(1), o.local_position()) * glm::mat4_cast(o.local_rotation()) *
                       glm::scale(Mat4(1), o.local_scale());
        // A ModelLod inside another one's level subtree is ignored, so a mesh belongs to one group
        // at most.
        ModelLod* lod = nullptr;
        for (const auto& c : o.components())
            if (auto* l = dynamic_cast<ModelLod*>(c.get()); l && tag.group < 0) lod = l;
        int group = -1;
        if (lod) {
            group = static_cast<int>(lod_groups.size());
            // The columns' lengths are the scale along each axis. Taking the largest keeps the
            // sphere big enough under uneven scale: a radius of 1 scaled by (1, 2, 3) becomes 3.
            const float s = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
            lod_groups.push_back({lod, Vec3(m[3]), lod->radius_m * s});
        }
        const LodTag own = lod ? LodTag{group, 0} : tag;
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            if (!comp->active()) continue;
            if (auto* r = dynamic_cast<MeshRenderer*>(comp)) add_mesh(*r, m, own, body);
            else if (auto* l = dynamic_cast<Light*>(comp)) {
                scene_lights.push_back(l);
                light_matrices.push_back(m);
                light_bodies.push_back(body);
                // Taken from the parent's matrix, not the light's own, so it is the height of the
                // parent's origin.
                light_ground.push_back(parent[3].y);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) cameras.push_back(cam);
            else if (auto* t = dynamic_cast<Text3D*>(comp)) {
                if (!t->text.empty()) out.texts.push_back({t, m});
            } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
                if (p->field().size()) out.particles.push_back({&p->field().particles(), &p->look()});
            } else if (auto* e = dynamic_cast<Environment*>(comp)) environment = e;
            else if (auto* gm = dynamic_cast<GroundMarks*>(comp)) add_marks(*gm);
        }
        for (const SceneObject* ch : o.children()) {
            // A child that is neither level object inherits the tag from above, not the level 0 of
            // its parent's own meshes. Under a ModelLod such a child is therefore drawn at every
            // level.
            LodTag t = tag;
            if (lod && ch == lod->levels[0]) t = {group, 1};
            else if (lod && ch == lod->levels[1]) t = {group, 2};
            walk(*ch, m, t, body);
        }
    }

    void add_marks(const GroundMarks& gm) {
        const MarkField& f = gm.field();
        const MarkLook look = gm.look();
        const float now = gm.now_s();
        // Faded away altogether: nothing to draw.
        if (f.count() == 0 || now - f.newest_s() > look.lifetime_s + look.fade_s) return;
        out.marks.push_back({&f, look, now});
    }

    void add_mesh(const MeshRenderer& r, const Mat4& m, LodTag tag, const SceneObject* body) {
        DrawItem d;
        d.body = body;
        d.shape = r.mesh_id();
        const Material* mat = r.material_in_use();
        d.material = mat ? mat : &plain_material();
        d.model = m;
        d.tint = r.tint.vec();
        const float s = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        d.center = Vec3(m[3]);
        d.radius_m = meshes.radius(d.shape) * s;
        d.cast_shadows = r.cast_shadows;
        // The two alphas multiply: a material at 0.8 with a tint at 0.5 gives 0.4. The margin
        // below 1 lets nearly opaque meshes count as opaque.
        d.transparent = d.material->color("_Color").a * d.tint.a < 0.995f;
        out.items.push_back(d);
        tags.push_back(tag);
    }

    // The level each model shows from this camera: its height on screen against the screen's.
    void choose_levels(const Vec3& eye, float fov_deg, float bias) {
        // The share below is the model's radius against half the screen's height at its distance.
        // At 60 degrees, a radius of 2 m seen from 20 m gives 2 / (20 * 0.577), about 0.17; a bias
        // above 1 acts as if the model were nearer.
        const float tan_half = std::tan(glm::radians(std::clamp(fov_deg, 1.0f, 179.0f)) * 0.5f);
        for (LodGroup& g : lod_groups) {
            const float d = std::max(glm::length(g.center - eye), 0.01f);
            const float share = g.radius_m / (d * tan_half) * bias;
            // The present level goes into the choice and the result stays on the component, so it
            // carries over to the next frame.
            g.lod->level = ModelLod::choose(share, g.lod->level);
        }
    }
    // A level-2 choice on a model without lod2 draws lod1.
    bool drawn(std::size_t item) const {
        const LodTag& t = tags[item];
        if (t.group < 0) return true;
        const ModelLod& l = *lod_groups[static_cast<std::size_t>(t.group)].lod;
        const int level = l.level == 2 && !l.levels[1] ? 1 : l.level;
        return t.level == level;
    }
};

// A weight for ranking lights on a mesh, not a shading value; 0 means the light does not reach it.
// The gap runs to the mesh's sphere, not its center: halfway through the range the color sum
// counts a quarter.
float light_reach(const LightItem& l, const DrawItem& d) {
    const Vec3 to = d.center - l.position;
    const float gap = std::max(0.0f, glm::length(to) - d.radius_m);
    if (gap >= l.range_m) return 0;
    if (l.kind == Light::Kind::spot) {
        // A lamp does not light the car it is mounted on (it shines away from it), nor what lies
        // outside its cone: either would take a place among the mesh's few lights, and cost every
        // pixel of the mesh its shading, for nothing.
        if (d.body && d.body == l.body) return 0;
        if (!sphere_in_cone(d.center, d.radius_m, l.position, l.direction, l.cos_outer)) return 0;
    }
    const float k = 1 - gap / l.range_m;
    return (l.color.r + l.color.g + l.color.b) * k * k;
}

}  // namespace

// Adds and subtracts the matrix's rows to get left, right, bottom, top, near and far, with the
// positive side inside. GLM stores columns, hence m[column][row]. The near plane r3 + r2 holds for
// a clip depth of -1 to 1, which Camera::projection() produces. Dividing by the normal's length
// turns plane distances into meters, as sphere_in_frustum() needs.
std::array<Vec4, 6> frustum_planes(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<Vec4, 6> p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& v : p) v /= std::max(1e-8f, glm::length(Vec3(v)));
    return p;
}

// AXIS must have unit length. With a half angle of 45 degrees, a center 10 m along and 12 m off
// the axis lies (12 - 10) * 0.707 = 1.41 m outside the cone, so a radius of 1 misses and a radius
// of 2 touches.
bool sphere_in_cone(const Vec3& c, float r, const Vec3& apex, const Vec3& axis, float cos_half) {
    const Vec3 v = c - apex;
    const float dist = glm::length(v);
    if (dist <= r) return true;
    if (cos_half <= -1.0f) return true;  // all round
    const float sin_half = std::sqrt(std::max(0.0f, 1 - cos_half * cos_half));
    const float along = glm::dot(v, axis);
    // Rounding can push the difference just below zero for a center on the axis, and the root
    // would then be NaN.
    const float off = std::sqrt(std::max(0.0f, dist * dist - along * along));  // from the axis
    // Nearest to the apex itself (behind a cone narrower than a half space): the sphere is clear.
    if (along * cos_half + off * sin_half < 0) return false;
    // Otherwise its distance to the cone's surface.
    return off * cos_half - along * sin_half <= r;
}

// Errs towards keeping: a sphere near a corner can pass all six tests while lying outside, which
// costs a draw but loses nothing visible.
bool sphere_in_frustum(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

// OUT is reset first, so one FrameView can be filled again for the next frame.
void build_frame_view(const World& world, float aspect, const QualityLevel& quality, FrameView& out) {
    out.items.clear();
    out.lights.clear();
    out.particles.clear();
    out.marks.clear();
    out.texts.clear();
    out.pool_lamps.clear();
    out.culled = 0;
    out.triangles = 0;
    out.has_camera = false;

    Gather g{out, world.models(), {}, {}, {}, {}, {}, nullptr, {}, {}};
    for (const SceneObject* root : world.roots()) g.walk(*root, Mat4(1));

    // The camera: highest priority, the last one in tree order among equals.
    Camera* cam = nullptr;
    for (Camera* c : g.cameras)
        if (!cam || c->priority >= cam->priority) cam = c;

    out.has_environment = g.environment != nullptr;
    out.look = EnvironmentLook{};
    if (g.environment) {
        out.look = g.environment->look();
        if (!g.environment->weather().particles().empty())
            out.particles.push_back({&g.environment->weather().particles(), &g.environment->weather_look()});
    }
    out.sun_direction = out.look.sun_direction();
    // The environment's sun comes first; a directional light found further down replaces it.
    out.sun_color = Vec3(out.look.sun.r, out.look.sun.g, out.look.sun.b) * out.look.sun_intensity;
    out.sun_linear = srgb_to_linear(out.look.sun) * out.look.sun_intensity;
    out.sun_shadows = true;

    // Returns before the lights are handled, so the sun stays the environment's and each gathered
    // mesh counts as culled.
    if (!cam) {
        out.culled = static_cast<int>(out.items.size());
        out.items.clear();
        return;
    }
    out.has_camera = true;
    out.draw_distance_m = quality.draw_distance_m;
    out.camera_position = cam->object().position();
    out.camera_forward = cam->object().forward();
    out.near_m = cam->near_m;
    out.far_m = std::min(cam->far_m, quality.draw_distance_m);
    out.fov_deg = cam->vertical_fov_deg(aspect);
    out.view = cam->view();
    out.projection = cam->projection(aspect, quality.draw_distance_m);
    out.view_projection = out.projection * out.view;
    const auto planes = frustum_planes(out.view_projection);
    // Must come before the loop below, because drawn() reads the levels set here.
    g.choose_levels(out.camera_position, out.fov_deg, quality.lod_bias);

    // Meshes: beyond the draw distance they go; out of view they stay only to cast shadows.
    std::size_t kept = 0;
    // Packs the kept items to the front of the same list; kept is at most i, so no unread item is
    // overwritten. Afterwards the indices no longer match g.tags, so drawn() cannot be used past
    // this loop.
    for (std::size_t i = 0; i < out.items.size(); ++i) {
        if (!g.drawn(i)) continue;
        DrawItem d = out.items[i];
        d.distance_m = glm::length(d.center - out.camera_position);
        // Compares the near edge of the sphere: with a draw distance of 500 m, a mesh of radius 30
        // m centered at 510 m still draws.
        if (d.distance_m - d.radius_m > quality.draw_distance_m) {
            ++out.culled;
            continue;
        }
        d.visible = sphere_in_frustum(planes, d.center, d.radius_m);
        if (!d.visible) {
            // A mesh kept for its shadow is counted here as well, so culled and the list's size
            // can overlap.
            ++out.culled;
            if (!d.cast_shadows || d.transparent) continue;
        }
        if (d.visible) out.triangles += static_cast<int>(world.models().mesh(d.shape).triangle_count());
        out.items[kept++] = d;
    }
    out.items.resize(kept);

    // Lights: the last shown directional light is the sun; point and spot lights in view, nearest
    // first.
    for (std::size_t i = 0; i < g.scene_lights.size(); ++i) {
        const Light& l = *g.scene_lights[i];
        const Mat4& m = g.light_matrices[i];
        const Vec3 color = Vec3(l.color.r, l.color.g, l.color.b) * l.intensity;
        const Vec3 forward = glm::normalize(Vec3(m[2]));
        if (l.kind_value() == Light::Kind::directional) {
            // The light shines along its forward axis, while sun_direction points towards the sun.
            out.sun_direction = -forward;
            out.sun_color = color;
            out.sun_linear = srgb_to_linear(l.color) * l.intensity;
            out.sun_shadows = l.cast_shadows;
            continue;
        }
        LightItem li;
        li.kind = l.kind_value();
        li.position = Vec3(m[3]);
        li.direction = forward;
        li.color = color;
        li.linear = srgb_to_linear(l.color) * l.intensity;
        li.range_m = std::max(0.01f, l.range_m);
        li.size_m = std::max(0.0f, l.size_m);
        li.body = g.light_bodies[i];
        li.fixed = li.kind == Light::Kind::point && !li.body;
        // Listed before the distance and view tests below, so fixed lamps out of view are in
        // pool_lamps too. The foot is held at or below the lamp.
        if (li.fixed && l.intensity > 0)
            out.pool_lamps.push_back({li.position, li.linear, li.range_m, std::min(g.light_ground[i], li.position.y)});
        if (li.kind == Light::Kind::spot) {
            // The angle is the full cone. At 60 degrees the outer edge is 30 degrees off the axis,
            // cosine 0.866, and the inner one 22.5, cosine 0.924.
            const float half = glm::radians(std::clamp(l.spot_angle_deg, 1.0f, 179.0f)) * 0.5f;
            li.cos_outer = std::cos(half);
            li.cos_inner = std::cos(half * 0.75f);
        }
        // Tests the sphere of the light's range, so a lamp out of view still counts when its light
        // can reach into view.
        if (glm::length(li.position - out.camera_position) - li.range_m > quality.draw_distance_m) continue;
        if (!sphere_in_frustum(planes, li.position, li.range_m)) continue;
        out.lights.push_back(li);
    }
    // Sorted before the cut, so the lights dropped are the farthest from the camera.
    std::sort(out.lights.begin(), out.lights.end(), [&](const LightItem& a, const LightItem& b) {
        return glm::length(a.position - out.camera_position) < glm::length(b.position - out.camera_position);
    });
    const auto frame_lights = static_cast<std::size_t>(std::clamp(quality.lights_per_frame, 0, kMaxSceneLights));
    if (out.lights.size() > frame_lights) out.lights.resize(frame_lights);

    // Each visible mesh takes the lights that reach it most.
    const int per_item = std::clamp(quality.lights_per_object, 0, kLightsPerItem);
    for (DrawItem& d : out.items) {
        if (!d.visible) continue;
        d.pooled = d.radius_m > kPooledRadiusM;
        std::array<float, kLightsPerItem> best{};
        for (std::size_t li = 0; li < out.lights.size(); ++li) {
            // Large meshes leave fixed lamps out, which keeps their few places for lights that
            // move and for spots.
            if (d.pooled && out.lights[li].fixed) continue;
            const float w = light_reach(out.lights[li], d);
            if (w <= 0) continue;
            // Inserts into a list held strongest first; a negative index marks a free place. With
            // weights 0.9 and 0.4 held, a 0.6 takes the second place and pushes 0.4 down, or out
            // if there is no third. On a tie the earlier light, the one nearer the camera, stays
            // ahead.
            for (int k = 0; k < per_item; ++k)
                if (d.lights[k] < 0 || w > best[k]) {
                    for (int s = per_item - 1; s > k; --s) {
                        d.lights[s] = d.lights[s - 1];
                        best[s] = best[s - 1];
                    }
                    d.lights[k] = static_cast<std::int8_t>(li);
                    best[k] = w;
                    break;
                }
        }
    }
}

}  // namespace rm
