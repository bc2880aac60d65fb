#pragma once
// The OpenGL ES 3 renderer: the World's 3D scene through its active camera (sky, sun with shadows,
// light from the sky, fog, point and spot lights, meshes with their physically based materials,
// particles, 3D text), drawn at the quality level's resolution scale and antialiasing into an
// offscreen target, then the interface on top at the window's full resolution. Meshes that share a
// shape and a material are drawn in one instanced call.
//
// Light is worked out in linear terms. From the Medium level up (where the driver can draw into
// half floats) the scene goes into a float target, the sky's prefiltered environment cube gives the
// reflections, a bloom pass makes what is brighter than white glow, and a tone-mapping pass brings
// it to the window, stretching it as it goes. Below that (or without float targets), each shader
// tone-maps its own output into an 8-bit target that is stretched to the window.
#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/frame_view.h"
#include "engine/render/gles3/gl_marks.h"
#include "engine/render/gles3/gl_shaders.h"
#include "engine/render/gles3/ui_painter.h"
#include "engine/render/material.h"
#include "engine/render/render_backend.h"
#include "engine/render/sun_shadows.h"

struct SDL_Window;

namespace rm {

class Log;
class Material;
class ModelLibrary;

class GlRenderer final : public RenderBackend {
public:
    explicit GlRenderer(Log& log) : log_(log) {}
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs WINDOW's GL context current; false with ERROR when a program does not build.
    bool init(SDL_Window* window, void* gl_context, std::string& error);
    void shutdown();
    // The window's framebuffer size in pixels, before each draw.
    void set_screen(Vec2 px) { screen_ = px; }
    void draw(World& world) override;
    // The share of the window's pixels the 3D scene is drawn at, from the frame-rate governor
    // (engine/render/frame_governor.h), at most the quality level's; 0 draws at the level's.
    void set_view_scale(float scale) { view_scale_ = scale; }
    // The governor's share of the level's draw distance (1: all of it).
    void set_view_reach(float reach) { view_reach_ = reach; }

    // The share of the level's resolution drawn this frame (a frame-rate governor's hand, 1 by
    // default): the targets keep the level's size and the scene is drawn in a corner of them.
    void set_render_scale(float k) { render_scale_ = k > 0.05f ? (k < 1 ? k : 1) : 0.05f; }

    struct Stats {
        int draw_calls = 0;
        int meshes = 0;       // instances drawn
        int triangles = 0;    // of the meshes in view (the shadow pass not counted)
        int culled = 0;
        int lights = 0;
        int particles = 0;
        int marks = 0;        // quads of tyre marks and tracks on the ground
        int target_w = 0, target_h = 0;  // the 3D scene's pixels
        int msaa = 0;
        int shadow_px = 0;        // the shadow map's width: its cascades side by side
        int shadow_cascades = 0;
        bool hdr = false;  // the float target and the tone-mapping pass (else the 8-bit path)
        int bloom_levels = 0;
        int environment_px = 0;  // the sky's cube, 0 for none
        int pool_lamps = 0;      // lamps in the pools' map
    };
    const Stats& stats() const { return stats_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
        GLenum index_type = GL_UNSIGNED_SHORT;
        Vec3 lo{0}, hi{0};  // the mesh's own box
    };
    struct Group {
        MeshId shape;
        const Material* material;
        int first;  // instance index
        int count;
        std::array<std::int8_t, kLightsPerItem> lights;  // the lights that reach it, -1 for none
        bool pooled = false;                             // lit by the lamps' pools too
        int variant = 0;  // the mesh program's features it is drawn with, but the frame's own
        bool lit() const { return lights[0] >= 0; }
    };
    struct MeshUniforms {
        GLint view_proj, tiling, tex_offset, color, mr, emission, camera, sun_dir, sun_color, sh, sky_zenith,
            sky_horizon, sky_ground, fog_color, fog, wet, snow, light_count, light_pos, light_color, light_dir,
            shadow_vp, shadow_atlas, shadow_bias, exposure, env_mips, premultiply, rim, pool_map;
    };
    // One variant of the mesh program (see gl::MeshFeature), built the first time a frame needs it.
    struct MeshProgram {
        GLuint id = 0;
        bool failed = false;
        MeshUniforms u{};
        unsigned frame = 0;  // the frame whose shared values it holds
    };

    // The small programs, each built the first time it is needed.
    enum Program : int {
        kSkyHdr, kSkyLdr, kSkyBake, kPrefilter, kParticleHdr, kParticleLdr, kTextHdr, kTextLdr,
        kBloomPrefilter, kBloomBlur, kToneMap, kProgramCount
    };
    GLuint program(Program which);
    void sky_uniforms(GLuint p);
    void ensure_targets(int w, int h, int samples, bool hdr);
    void update_sky_light(const QualityLevel& q);
    bool bake_environment(int px, int samples);
    void bloom_pass(int levels, int vw, int vh);
    void tone_map_pass(int vw, int vh, int bloom_levels);
    // Uploads the meshes the model library has that are not on the GPU yet (the built-in shapes
    // at the start, a model's when it is first read).
    void sync_meshes(const ModelLibrary& library);
    void upload_mesh(const MeshData& d, Mesh& m);
    void ensure_shadow_map(int px, int cascades);
    // The sun's cascades for this frame's view, with the casters of each.
    void fit_shadows(const QualityLevel& q);
    GLuint texture(const std::string& name);
    void set_instances(const Mesh& m, int first);
    void upload_instances();
    void push_instance(const DrawItem& d);
    void shadow_pass(int px);
    void scene_pass(const World& world, int w, int h);
    void draw_sky();
    // The lamps' pools: made again whenever a lamp that stands still comes, goes or changes.
    void update_lamp_pools();
    // A glossy floor (a see-through material with _Mirror) shows what stands on it mirrored
    // beneath it: found with its casters' instances, then drawn before the scene, where the floor is.
    void find_mirror(const std::vector<const DrawItem*>& solid, const std::vector<const DrawItem*>& clear);
    void mirror_pass();
    // LAMPS false leaves the point and spot lights out (the mirror's reflection).
    void draw_groups(const std::vector<Group>& groups, bool premultiplied, bool lamps = true);
    MeshProgram* use_mesh_program(int features);
    void frame_uniforms(MeshProgram& p);
    void apply_material(const MeshProgram& p, const Material& m, const ShadingParams& shading);
    // The features of the mesh program a material needs this frame (varnish, a picture, a matte face).
    int material_variant(const Material& m, const ShadingParams& shading) const;
    // A material's shading values, read from it by name once a frame (the garage's paint changes
    // between frames, never within one).
    ShadingParams shading_of(const Material& m);
    void apply_lights(const MeshProgram& p, const Group& g);
    void draw_particles();
    void draw_texts();
    void release_targets();

    Log& log_;
    bool ready_ = false;
    Vec2 screen_{1280, 720};
    float view_scale_ = 0;
    float view_reach_ = 1;
    FrameView view_;
    Stats stats_;
    UiPainter painter_;

    std::vector<Mesh> meshes_;  // by MeshId
    MeshProgram mesh_programs_[gl::kMeshVariants];
    int frame_features_ = 0;  // shadows, weather and the 8-bit path, for every mesh this frame
    bool matte_ = false;      // rough faces may take the sky's reflection from its gradient this frame
    std::vector<std::pair<const Material*, ShadingParams>> shading_;  // this frame's, see shading_of
    unsigned frame_no_ = 0;
    bool ldr_ = true;         // this frame takes the 8-bit path
    bool premultiply_ = false;
    float render_scale_ = 1;
    GLuint shadow_program_ = 0;
    GLuint programs_[kProgramCount] = {};
    bool program_failed_[kProgramCount] = {};
    GLuint instance_vbo_ = 0;
    std::size_t instance_capacity_ = 0;  // bytes
    std::vector<float> instances_;       // staging, 20 floats per instance
    std::vector<Group> opaque_, transparent_;
    std::array<std::vector<Group>, kMaxShadowCascades> casters_;
    std::vector<Group> mirrored_;
    int mirror_floor_ = -1;  // its group in transparent_, -1 for none
    float mirror_y_ = 0;     // the floor's top
    // What the mesh programs see the frame from: the camera, or the mirror's camera under the floor.
    Mat4 pass_view_proj_{1};
    Vec3 pass_camera_{0};

    GLuint white_ = 0;
    std::map<std::string, GLuint, std::less<>> textures_;

    // The 3D scene's target: multisampled when antialiasing, resolved into the plain one (a
    // texture, read by the bloom and tone-mapping passes).
    GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
    GLuint scene_fbo_ = 0, scene_color_ = 0, scene_depth_ = 0;
    int target_w_ = 0, target_h_ = 0, target_samples_ = -1;
    bool target_hdr_ = false;
    bool float_targets_ = false;  // the driver draws into half floats (EXT_color_buffer_float)
    struct BloomLevel {
        GLuint fbo = 0, tex = 0;
        int w = 0, h = 0;
    };
    std::vector<BloomLevel> bloom_;
    // The tone-mapped picture at the 3D scene's own size, where that is well under the screen's
    // (the frame-rate governor has lowered it): stretched over the screen from there.
    GLuint mapped_fbo_ = 0, mapped_tex_ = 0;

    // Light from the sky: its diffuse harmonics and, at the float levels, its prefiltered cube,
    // made again whenever the sky (or the level's cube) changes.
    std::array<float, 21> sky_key_{};
    bool sky_known_ = false;
    std::array<Vec3, 9> sh_{};
    GLuint env_cube_ = 0, env_src_ = 0, env_fbo_ = 0, brdf_tex_ = 0;
    int env_px_ = 0, env_mips_ = 0;
    bool env_failed_ = false;

    GLuint pools_tex_ = 0;
    std::uint64_t pools_key_ = 0;
    LampPools pools_;

    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    // The sun's shadow map: its cascades side by side, each SHADOW_PX_ square.
    int shadow_px_ = 0, shadow_count_ = 0;
    SunShadows shadows_;
    bool shadow_on_ = false;

    GLuint particle_vao_ = 0, particle_vbo_ = 0;
    std::size_t particle_capacity_ = 0;
    std::vector<float> particle_data_;
    GlMarks marks_;  // tyre marks and tracks on the ground
    GLuint text_vao_ = 0, text_vbo_ = 0;
    std::size_t text_capacity_ = 0;
    std::vector<float> text_data_;
    Vec2 fog_{0, 0};
    double sky_time_s_ = 0;  // drifts the clouds
    int max_samples_ = 0;
};

}  // namespace rm
