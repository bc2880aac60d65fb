#pragma once
// The OpenGL ES 3 renderer: the World's 3D scene through its active camera (sky, sun with shadows,
// ambient light, fog, point and spot lights, meshes with their materials, particles, 3D text),
// drawn at the quality level's resolution scale and antialiasing into an offscreen target and
// stretched to the window, then the interface on top at the window's full resolution. Meshes that
// share a shape and a material are drawn in one instanced call.
#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/frame_view.h"
#include "engine/render/gles3/gl_shaders.h"
#include "engine/render/gles3/ui_painter.h"
#include "engine/render/render_backend.h"

struct SDL_Window;

namespace rm {

class Log;
class Material;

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

    struct Stats {
        int draw_calls = 0;
        int meshes = 0;       // instances drawn
        int culled = 0;
        int lights = 0;
        int particles = 0;
        int target_w = 0, target_h = 0;  // the 3D scene's pixels
        int msaa = 0;
        int shadow_px = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
    };
    struct Group {
        MeshShape shape;
        const Material* material;
        int first;  // instance index
        int count;
        std::array<std::int8_t, kLightsPerItem> lights;  // the lights that reach it, -1 for none
        bool lit() const { return lights[0] >= 0; }
    };
    struct MeshUniforms {
        GLint view_proj, tiling, tex_offset, color, emission, gloss, shine, use_tex, camera, sun_dir, sun_color, amb_sky,
            amb_ground, sky, fog_color, fog, wet, snow, light_count, light_pos, light_color, light_dir, shadow_vp;
    };
    // One variant of the mesh program (see gl::MeshFeature), built the first time a frame needs it.
    struct MeshProgram {
        GLuint id = 0;
        bool failed = false;
        MeshUniforms u{};
        unsigned frame = 0;  // the frame whose shared values it holds
    };

    void make_meshes();
    void ensure_targets(int w, int h, int samples);
    void ensure_shadow_map(int px);
    GLuint texture(const std::string& name);
    void set_instances(const Mesh& m, int first);
    void upload_instances();
    void push_instance(const DrawItem& d);
    void shadow_pass(int px);
    void scene_pass(const World& world, int w, int h);
    void draw_sky();
    void draw_groups(const std::vector<Group>& groups);
    MeshProgram* use_mesh_program(int features);
    void frame_uniforms(MeshProgram& p);
    void apply_material(const MeshProgram& p, const Material& m);
    void apply_lights(const MeshProgram& p, const Group& g);
    void draw_particles();
    void draw_texts();
    void release_targets();

    Log& log_;
    bool ready_ = false;
    Vec2 screen_{1280, 720};
    float view_scale_ = 0;
    FrameView view_;
    Stats stats_;
    UiPainter painter_;

    Mesh meshes_[kMeshShapeCount];
    MeshProgram mesh_programs_[gl::kMeshVariants];
    int frame_features_ = 0;  // shadows and weather, for every mesh this frame
    unsigned frame_no_ = 0;
    GLuint shadow_program_ = 0, sky_program_ = 0, particle_program_ = 0, text_program_ = 0;
    GLuint instance_vbo_ = 0;
    std::size_t instance_capacity_ = 0;  // bytes
    std::vector<float> instances_;       // staging, 20 floats per instance
    std::vector<Group> opaque_, transparent_, casters_;

    GLuint white_ = 0;
    std::map<std::string, GLuint, std::less<>> textures_;

    // The 3D scene's target: multisampled when antialiasing, resolved into the plain one.
    GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
    GLuint scene_fbo_ = 0, scene_color_ = 0, scene_depth_ = 0;
    int target_w_ = 0, target_h_ = 0, target_samples_ = -1;

    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    int shadow_px_ = 0;
    Mat4 shadow_vp_{1};
    bool shadow_on_ = false;

    GLuint particle_vao_ = 0, particle_vbo_ = 0;
    std::size_t particle_capacity_ = 0;
    std::vector<float> particle_data_;
    GLuint text_vao_ = 0, text_vbo_ = 0;
    std::size_t text_capacity_ = 0;
    std::vector<float> text_data_;
    Vec2 fog_{0, 0};
    int max_samples_ = 0;
};

}  // namespace rm
