/*
 * Draws a frame of the world with OpenGL ES 3. draw() gathers the FrameView, fits the targets and
 * the shadow map to the quality level, renews the sky's light and runs scene_pass(); the result is
 * then blitted (8-bit path) or bloomed and tone-mapped (float path) to the window, with the
 * interface painted on top. Meshes are drawn in groups that index one shared instance array, so
 * the opaque, see-through, mirrored and shadow-casting groups must be filled before it is
 * uploaded. Programs beyond the first few are built when first used, and nothing is drawn until
 * init() has succeeded.
 */
#include "engine/render/gles3/gl_renderer.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/frame_governor.h"
#include "engine/render/gles3/gl_shaders.h"
#include "engine/render/ibl.h"
#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "engine/render/quality.h"
#include "engine/render/textures.h"
#include "engine/ui/widgets.h"

namespace rm {

namespace {

// Dividing the length of instances_ by this gives the next instance's number, so push_instance()
// has to append exactly this many floats: 16 of matrix and 4 of tint, read by the shader as five
// vec4 attributes.
constexpr int kInstanceFloats = 20;  // model matrix, tint
constexpr int kInstanceVec4s = kInstanceFloats / 4;
// Four floats, four and three: the attribute offsets 0, 4 and 8 in draw_particles() follow from
// this order.
constexpr int kParticleFloats = 11;  // position and size, colour, velocity

// How far ahead of the camera the sun's shadows reach, for cascades of PX pixels.
float shadow_reach_m(int px, int cascades) {
    // A larger map can be spread over more ground at the same sharpness. A single map of 2048
    // pixels reaches 60 m; with two cascades the same figure gives 90 m.
    const float reach = px <= 1024 ? 40.0f : px <= 2048 ? 60.0f : 80.0f;
    return cascades > 1 ? reach * 1.5f : reach;
}

constexpr int kBrdfPx = 32;
// These have to agree with the numbers 2, 3 and 4 that use_mesh_program() gives the samplers. Unit
// 0 is the material's picture and unit 1 the shadow map.
constexpr GLenum kEnvUnit = GL_TEXTURE2, kBrdfUnit = GL_TEXTURE3, kPoolUnit = GL_TEXTURE4;

// The Rec. 709 weights, meant for linear colours; they add up to 1, so white of strength 1 gives
// 1.
float luminance(Vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Where each face of a cube map looks, as GL lays them out: the texel's x, its y, the middle.
const glm::mat3 kCubeFaces[6] = {
    glm::mat3(Vec3(0, 0, -1), Vec3(0, -1, 0), Vec3(1, 0, 0)),  glm::mat3(Vec3(0, 0, 1), Vec3(0, -1, 0), Vec3(-1, 0, 0)),
    glm::mat3(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)),    glm::mat3(Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, -1, 0)),
    glm::mat3(Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, 1)),   glm::mat3(Vec3(-1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, -1)),
};

}  // namespace

// A renderer that is ready deletes its GL objects here, so the context has to live longer than the
// renderer.
GlRenderer::~GlRenderer() { shutdown(); }

// On failure it returns false with the reason in ERROR. ready_ is set as the last step, and draw()
// does nothing without it.
bool GlRenderer::init(SDL_Window* window, void* gl_context, std::string& error) {
    struct P {
        GLuint* out;
        const char* vs;
        const char* fs;
        const char* name;
    };
    for (const P& p : {P{&shadow_program_, gl::kShadowVertex, gl::kShadowFragment, "shadow"}}) {
        *p.out = gl::build_program(p.vs, p.fs, error);
        if (!*p.out) {
            error = std::string("the ") + p.name + " program: " + error;
            return false;
        }
    }
    // The plain mesh program is built now, so that a broken driver is found at start-up; the
    // other variants when a frame first needs them.
    if (!use_mesh_program(0)) {
        error = "the mesh program does not build (see the log)";
        return false;
    }
    glGenBuffers(1, &instance_vbo_);
    // The built-in shapes take the first places, so that a MeshId is also an index into meshes_.
    // sync_meshes() goes on from there with the models' meshes.
    for (int i = 0; i < kMeshShapeCount; ++i) {
        meshes_.emplace_back();
        upload_mesh(build_mesh_shape(static_cast<MeshShape>(i)), meshes_.back());
    }

    // One white texel stands in for a material without a picture, for a name that cannot be
    // generated, and for the lamps' pool map when there is none.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps. This texture has a single level, so without
    // these lines it would be incomplete and read as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // This vertex array serves twice: for the particles, and for the full-screen passes, which
    // need some array bound but read no attribute from it.
    glGenVertexArrays(1, &particle_vao_);
    glGenBuffers(1, &particle_vbo_);
    glGenVertexArrays(1, &text_vao_);
    glGenBuffers(1, &text_vbo_);
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples_);

    // Half-float targets need the driver to say it can draw into them (WebGL 2 and ES 3 alike).
    GLint extensions = 0;
    // What is found here overrules the quality level: draw() asks for float targets only if both
    // the level and the driver want them. ensure_targets() may still turn the flag off later, when
    // the driver's word proves wrong.
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && (std::strcmp(e, "GL_EXT_color_buffer_float") == 0 || std::strcmp(e, "EXT_color_buffer_float") == 0))
            float_targets_ = true;
    }
    if (!float_targets_) log_.info("RENDER: no float targets; every level draws the 8-bit way");

    // The split-sum lookup, worked out once: it depends on nothing but the BRDF.
    const std::vector<float> lut = brdf_lookup(kBrdfPx, 64);
    glGenTextures(1, &brdf_tex_);
    glBindTexture(GL_TEXTURE_2D, brdf_tex_);
    // Two floats per texel, so the table holds 32 x 32 x 2 = 2048 of them. The edges are clamped
    // because a lookup at one end of the table must not blend with the other end.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16F, kBrdfPx, kBrdfPx, 0, GL_RG, GL_FLOAT, lut.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (!painter_.init(window, gl_context, error)) return false;
    ready_ = true;
    return true;
}

// Needs the GL context, and returns at once when there is nothing set up. The keys of the sky's
// light and of the lamps' pools are cleared along with their textures, because the update methods
// skip their work as long as a key matches.
void GlRenderer::shutdown() {
    if (!ready_) return;
    painter_.shutdown();
    marks_.shutdown();
    release_targets();
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    shadow_fbo_ = shadow_tex_ = 0;
    // GL ignores a zero name in the glDelete calls, so textures that this run never made, such as
    // the cube on the 8-bit path, need no test of their own.
    GLuint env[] = {env_cube_, env_src_, brdf_tex_, pools_tex_};
    glDeleteTextures(4, env);
    pools_tex_ = 0;
    pools_key_ = 0;
    if (env_fbo_) glDeleteFramebuffers(1, &env_fbo_);
    env_cube_ = env_src_ = brdf_tex_ = env_fbo_ = 0;
    env_px_ = env_mips_ = 0;
    sky_known_ = false;
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    for (auto& [name, t] : textures_)
        if (t) glDeleteTextures(1, &t);
    textures_.clear();
    glDeleteTextures(1, &white_);
    GLuint buffers[] = {instance_vbo_, particle_vbo_, text_vbo_};
    glDeleteBuffers(3, buffers);
    GLuint vaos[] = {particle_vao_, text_vao_};
    glDeleteVertexArrays(2, vaos);
    for (MeshProgram& p : mesh_programs_) {
        if (p.id) glDeleteProgram(p.id);
        p = {};
    }
    glDeleteProgram(shadow_program_);
    for (GLuint& p : programs_) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
    ready_ = false;
}

// Only meshes added to the library since the last frame are sent. A mesh already uploaded is not
// compared or sent again, and this runs before the view's items are drawn, since their shapes
// index meshes_.
void GlRenderer::sync_meshes(const ModelLibrary& library) {
    while (meshes_.size() < library.mesh_count()) {
        meshes_.emplace_back();
        upload_mesh(library.mesh(static_cast<MeshId>(meshes_.size() - 1)), meshes_.back());
    }
}

// Sends a mesh to the GPU once and records its layout in a vertex array. The box it measures on
// the way, in the mesh's own space, is what find_mirror() uses to place a floor.
void GlRenderer::upload_mesh(const MeshData& d, Mesh& m) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    // Bound while the vertex array is, so the array remembers it and the draws need not bind the
    // indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    // A mesh with 32-bit indices uses those and ignores the 16-bit list. The type is kept because
    // the draw call has to name the one that was uploaded.
    if (d.indices32.empty()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint16_t)),
                     d.indices.data(), GL_STATIC_DRAW);
        m.index_type = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices32.size() * sizeof(std::uint32_t)),
                     d.indices32.data(), GL_STATIC_DRAW);
        m.index_type = GL_UNSIGNED_INT;
    }
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    auto attr = [&](GLuint slot, int n, std::size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attr(gl::kPosition, 3, offsetof(MeshVertex, position));
    attr(gl::kNormal, 3, offsetof(MeshVertex, normal));
    attr(gl::kUv, 2, offsetof(MeshVertex, uv));
    attr(gl::kUvMetres, 2, offsetof(MeshVertex, uv_m));
    attr(gl::kUvAxes, 2, offsetof(MeshVertex, uv_axes));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // A divisor of 1 moves these attributes on once per instance and not once per vertex. Where
    // they read from is left open here: set_instances() points them at a group's place before each
    // draw.
    for (GLuint k = 0; k < kInstanceVec4s; ++k) {
        glEnableVertexAttribArray(gl::kModel0 + k);
        glVertexAttribDivisor(gl::kModel0 + k, 1);
    }
    m.index_count = static_cast<GLsizei>(d.index_count());
    // The first vertex starts the box, so that a mesh lying away from the origin does not get a
    // box stretched to include it. A mesh without vertices is left with the box it had.
    if (!d.vertices.empty()) {
        const float* p0 = d.vertices[0].position;
        m.lo = m.hi = Vec3(p0[0], p0[1], p0[2]);
        for (const MeshVertex& v : d.vertices) {
            const Vec3 p(v.position[0], v.position[1], v.position[2]);
            m.lo = glm::min(m.lo, p);
            m.hi = glm::max(m.hi, p);
        }
    }
    glBindVertexArray(0);
}

// Leaves the mesh's vertex array bound, ready for the draw that has to follow. For FIRST = 3 the
// matrix starts at byte 3 x 20 x 4 = 240 and the tint at 240 + 64 = 304.
void GlRenderer::set_instances(const Mesh& m, int first) {
    // ES 3 has no base instance, so the per-instance attributes are pointed at the group's place.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    const std::size_t base = static_cast<std::size_t>(first) * kInstanceFloats * sizeof(float);
    for (GLuint k = 0; k < kInstanceVec4s; ++k)
        glVertexAttribPointer(gl::kModel0 + k, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + k * 4 * sizeof(float)));
}

// Makes a texture when its name is first asked for and keeps it until shutdown(). A name that
// cannot be generated is stored as 0, so the warning comes once and later calls get the white
// texel without trying again. A first use also changes what is bound to the active unit, which is
// why callers bind the result themselves.
GLuint GlRenderer::texture(const std::string& name) {
    if (name.empty()) return white_;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second ? it->second : white_;
    TextureImage img;
    GLuint t = 0;
    if (generate_texture(name, img)) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Painted in sRGB: the sampler hands the shader linear colours.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        log_.warning("RENDER: no texture named '" + name + "'; drawn without one");
    }
    textures_[name] = t;
    return t ? t : white_;
}

// The size of zero and the sample count of -1 match no request, so the next ensure_targets() is
// sure to build. Names that are zero are ignored by GL, so this also works on half-made targets.
void GlRenderer::release_targets() {
    GLuint fbos[] = {msaa_fbo_, scene_fbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaa_color_, msaa_depth_, scene_depth_};
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &scene_color_);
    msaa_fbo_ = scene_fbo_ = msaa_color_ = msaa_depth_ = scene_color_ = scene_depth_ = 0;
    for (BloomLevel& b : bloom_) {
        glDeleteFramebuffers(1, &b.fbo);
        glDeleteTextures(1, &b.tex);
    }
    bloom_.clear();
    glDeleteFramebuffers(1, &mapped_fbo_);
    glDeleteTextures(1, &mapped_tex_);
    mapped_fbo_ = mapped_tex_ = 0;
    target_w_ = target_h_ = 0;
    target_samples_ = -1;
}

// Builds the framebuffers for a W by H scene, or returns at once when the present ones fit. The
// size is the quality level's and leaves out the governor's render scale, which only draws into a
// smaller corner; otherwise every change of that scale would remake them all.
void GlRenderer::ensure_targets(int w, int h, int samples, bool hdr) {
    // Limited before the comparison, so that a level asking for 8 samples where the driver has 4
    // compares 4 with 4 and does not rebuild each frame.
    samples = std::min(samples, max_samples_);
    if (w == target_w_ && h == target_h_ && samples == target_samples_ && hdr == target_hdr_) return;
    release_targets();
    const GLenum format = hdr ? GL_RGBA16F : GL_RGBA8;
    auto texture_2d = [](GLuint& t, GLenum fmt, int tw, int th) {
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Immutable storage with a single level; the linear filter set below does not look for
        // mipmaps, so the texture is complete.
        glTexStorage2D(GL_TEXTURE_2D, 1, fmt, tw, th);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    // Makes one framebuffer with colour and depth. With S of 0 the colour is a texture that later
    // passes can sample; otherwise it is a multisampled renderbuffer, which can only be resolved
    // by a blit. Colour and depth get the same S, as a framebuffer with unequal sample counts is
    // incomplete.
    auto make = [&](GLuint& fbo, GLuint& color, GLuint& depth, int s) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (s > 0) {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        } else {
            // The resolved scene is a texture: the bloom and the tone-mapping pass read it.
            texture_2d(color, format, w, h);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // With a stencil: a mirroring floor marks where its reflection may show.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    if (!make(scene_fbo_, scene_color_, scene_depth_, 0)) {
        if (hdr) {
            // Said to work, yet it does not: the 8-bit path for good.
            log_.warning("RENDER: no float scene target; drawing the 8-bit way");
            // Clearing the flag makes draw() ask for 8-bit targets from the next frame on. For
            // this frame the nested call builds them, and target_hdr_ ends up false, from which
            // draw() learns which path to take.
            float_targets_ = false;
            release_targets();
            ensure_targets(w, h, samples, false);
            return;
        }
        log_.error("RENDER: the scene target cannot be made");
    }
    if (hdr) {
        // The bloom's chain: a quarter of the scene, then halvings, as many as any level asks.
        int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
        // For a scene of 1920 x 1080 the chain is 480 x 270, 240 x 135, 120 x 67, 60 x 33 and 30 x
        // 16. No side goes under 1, which a texture needs.
        for (int i = 0; i < 5; ++i) {
            BloomLevel b;
            b.w = bw;
            b.h = bh;
            texture_2d(b.tex, GL_RGBA16F, bw, bh);
            glGenFramebuffers(1, &b.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.tex, 0);
            bloom_.push_back(b);
            bw = std::max(1, bw / 2);
            bh = std::max(1, bh / 2);
        }
        texture_2d(mapped_tex_, GL_RGBA8, w, h);
        glGenFramebuffers(1, &mapped_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, mapped_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mapped_tex_, 0);
        // Without this target tone_map_pass() finds mapped_fbo_ at zero and writes straight to the
        // window at full size.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &mapped_fbo_);
            mapped_fbo_ = 0;
        }
    }
    // The antialiased target comes on top of the plain one, which is still needed to resolve into.
    // If it cannot be made, msaa_fbo_ stays 0 and scene_pass() draws into the plain target.
    if (samples > 0 && !make(msaa_fbo_, msaa_color_, msaa_depth_, samples)) {
        log_.warning("RENDER: no antialiasing target with " + std::to_string(samples) + " samples; drawing without");
        glDeleteFramebuffers(1, &msaa_fbo_);
        msaa_fbo_ = 0;
        samples = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_w_ = w;
    target_h_ = h;
    target_samples_ = samples;
    target_hdr_ = hdr;
}

// PX is the side of one cascade; the texture is px x cascades wide and px high, so two of 1024
// make 2048 x 1024. A PX of 0 leaves no framebuffer, which fit_shadows() takes as no shadows.
void GlRenderer::ensure_shadow_map(int px, int cascades) {
    if (px <= 0) cascades = 0;
    if (px == shadow_px_ && cascades == shadow_count_) return;
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    shadow_fbo_ = shadow_tex_ = 0;
    // Noted before the map is made, so a size the driver refuses is tried, and warned about, only
    // once until the request changes.
    shadow_px_ = px;
    shadow_count_ = cascades;
    if (px <= 0) return;
    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, px * cascades, px, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Compared in the sampler, with filtering: each tap is a soft 2x2 step for the price of one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    // Only depth is attached, so drawing to and reading from colour are switched off for this
    // framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log_.warning("RENDER: no shadow map of " + std::to_string(px * cascades) + "x" + std::to_string(px) +
                     " pixels; drawing without shadows");
        glDeleteFramebuffers(1, &shadow_fbo_);
        glDeleteTextures(1, &shadow_tex_);
        shadow_fbo_ = shadow_tex_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Appends one instance: the matrix column by column, as glm stores it and GL reads it, then the
// tint in linear light. The tint's alpha is a share and not a colour, so it is not converted.
void GlRenderer::push_instance(const DrawItem& d) {
    const float* m = &d.model[0][0];
    instances_.insert(instances_.end(), m, m + 16);
    // Tints are authored in sRGB, like every colour.
    instances_.insert(instances_.end(),
                      {srgb_to_linear(d.tint.x), srgb_to_linear(d.tint.y), srgb_to_linear(d.tint.z), d.tint.w});
}

// Sends all instances of the frame in one go; whatever is pushed after this call is not drawn. The
// capacity at least doubles when it has to grow: with room for 1000 bytes, a need of 1100 makes
// 2000.
void GlRenderer::upload_instances() {
    const std::size_t bytes = instances_.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    if (bytes > instance_capacity_) {
        instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // A fresh store each frame, so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

// The order of the steps matters. The targets are made before the sky's light, because
// update_sky_light() reads target_hdr_ to know whether a cube is wanted; ldr_ is settled after
// both, since either can fall back; and scene_pass() picks its programs by ldr_.
void GlRenderer::draw(World& world) {
    if (!ready_) return;
    const QualityLevel& q = world.quality().current();
    // At least one pixel each way, so that a window shrunk to nothing still asks for a valid size.
    const int sw = std::max(1, static_cast<int>(std::lround(screen_.x * q.resolution_scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(screen_.y * q.resolution_scale)));
    sync_meshes(world.models());
    // The frame-rate governor's share of the window, as a share of the level's own resolution.
    if (view_scale_ > 0) set_render_scale(std::min(view_scale_, q.resolution_scale) / q.resolution_scale);
    if (view_reach_ < 1.0f) {
        // Drawn less far for the governor: culling, the far plane and the fog all follow.
        QualityLevel nearer = q;
        // Changed in a copy, so that the level itself keeps its full distance.
        nearer.draw_distance_m *= view_reach_;
        build_frame_view(world, screen_.x / std::max(1.0f, screen_.y), nearer, view_);
    } else {
        build_frame_view(world, screen_.x / std::max(1.0f, screen_.y), q, view_);
    }
    sky_time_s_ = world.time().game_s;
    // Shading is worked out per material and kept for one frame only, so a material edited between
    // frames is read anew.
    shading_.clear();
    stats_ = {};
    stats_.culled = view_.culled;
    stats_.triangles = view_.triangles;
    stats_.lights = static_cast<int>(view_.lights.size());

    if (view_.has_camera) {
        const bool hdr = q.hdr && float_targets_;
        ensure_targets(sw, sh, q.msaa_samples, hdr);
        {
            // Two cascades share the level's map side by side, each at least 1024 texels.
            const int cascades = std::clamp(q.shadow_cascades, 1, kMaxShadowCascades);
            const int px = view_.sun_shadows ? shadow_map_for_screen(q.shadow_map_px, sw, sh) : 0;
            // A map of 4096 split in two gives cascades of 2048. One of 2048 or 1024 gives 1024
            // each, and a map of 512 gives 512 each, since min(px, 1024) does not enlarge a small
            // one. A px of 0 stays 0.
            ensure_shadow_map(cascades > 1 ? std::max(std::min(px, 1024), px / cascades) : px, cascades);
        }
        update_sky_light(q);
        // Without its cube the float path would have no reflections: the 8-bit one then.
        ldr_ = !target_hdr_ || !env_cube_;
        // The governor's share: drawn in the corner of the level's targets.
        const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(sw) * render_scale_)));
        // The picture fills only this part of the target, so each later step has to be told vw and
        // vh: the resolve, the bloom, the tone map and the stretch.
        const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(sh) * render_scale_)));
        stats_.target_w = vw;
        stats_.target_h = vh;
        stats_.msaa = target_samples_;
        stats_.hdr = !ldr_;
        stats_.environment_px = ldr_ ? 0 : env_px_;
        scene_pass(world, vw, vh);
        if (msaa_fbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_fbo_);
            // Resolves the samples. ES 3 allows this only between equal rectangles, so any
            // stretching waits for the next step. Depth stays behind, as nothing later reads it.
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        const int W = static_cast<int>(screen_.x), H = static_cast<int>(screen_.y);
        if (ldr_) {
            // Tone-mapped already: stretched over the window.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Blending neighbours would gain nothing when the sizes are equal, so texels are then
            // copied one to one.
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, vw == W && vh == H ? GL_NEAREST : GL_LINEAR);
        } else {
            // A level may ask for more steps than the chain holds. With 0 the bloom is left out,
            // and the tone map is told so.
            const int levels = std::min(q.bloom_levels, static_cast<int>(bloom_.size()));
            if (levels > 0) bloom_pass(levels, vw, vh);
            stats_.bloom_levels = levels;
            tone_map_pass(vw, vh, levels);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        // Without a camera the window is cleared to a dark colour, and the interface is still
        // painted over it below.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, static_cast<GLsizei>(screen_.x), static_cast<GLsizei>(screen_.y));
        glClearColor(0.07f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The passes before this leave their own viewport and tests behind; the interface is drawn
    // over the whole window, with no depth and from either side.
    glViewport(0, 0, static_cast<GLsizei>(screen_.x), static_cast<GLsizei>(screen_.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    painter_.draw(world, screen_);
}

// Draws the 3D scene into the lower-left W by H of the targets. First all groups are built and
// their instances pushed, then they are uploaded, and only then does the first pass draw. After
// that come the mirror, the opaque meshes, the marks, the sky, the texts, the particles and the
// glass, each relying on the depth left by those before.
void GlRenderer::scene_pass(const World& world, int w, int h) {
    // Sort what is seen into groups of one shape and one material; see-through meshes go last,
    // furthest first.
    std::vector<const DrawItem*> solid, clear;
    for (const DrawItem& d : view_.items) {
        // Items out of view are in the list only as shadow casters; fit_shadows() goes through
        // view_.items itself and picks them up there.
        if (!d.visible) continue;
        (d.transparent ? clear : solid).push_back(&d);
    }
    // Within a group nearest first, and groups in the order of their nearest member, so that
    // what is hidden behind near things fails the depth test before it is shaded.
    std::sort(solid.begin(), solid.end(), [](const DrawItem* a, const DrawItem* b) {
        // Ids and pointers are compared just to bring equal ones together. Which of two materials
        // comes first means nothing, as the groups are put in order of distance afterwards.
        if (a->shape != b->shape) return a->shape < b->shape;
        if (a->material != b->material) return a->material < b->material;
        // Meshes lit by the same lights draw together, with those lights.
        if (a->lights != b->lights) return a->lights < b->lights;
        if (a->pooled != b->pooled) return a->pooled < b->pooled;
        return a->distance_m < b->distance_m;
    });
    std::sort(clear.begin(), clear.end(), [](const DrawItem* a, const DrawItem* b) { return a->distance_m > b->distance_m; });
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    for (const DrawItem* d : solid) {
        // A new group starts wherever shape, material, lights or pooling differ from the last
        // item's. Its first is the number of instances pushed so far, and the items that follow
        // raise its count.
        if (opaque_.empty() || opaque_.back().shape != d->shape || opaque_.back().material != d->material ||
            opaque_.back().lights != d->lights || opaque_.back().pooled != d->pooled)
            opaque_.push_back({d->shape, d->material, static_cast<int>(instances_.size() / kInstanceFloats), 0, d->lights,
                               d->pooled});
        push_instance(*d);
        ++opaque_.back().count;
    }
    // The opaque instances were pushed first, into an empty array, so a group's first is also the
    // index in solid of its nearest member. Moving the groups about does not disturb this, since
    // each keeps its own first and count.
    std::stable_sort(opaque_.begin(), opaque_.end(), [&](const Group& a, const Group& b) {
        return solid[static_cast<std::size_t>(a.first)]->distance_m < solid[static_cast<std::size_t>(b.first)]->distance_m;
    });
    for (const DrawItem* d : clear) {
        // One group per item, even for equal neighbours, so that the order from far to near
        // survives. It also makes transparent_[i] the group of clear[i], which mirror_pass()
        // counts on when it looks up the floor by mirror_floor_.
        transparent_.push_back(
            {d->shape, d->material, static_cast<int>(instances_.size() / kInstanceFloats), 1, d->lights, d->pooled});
        push_instance(*d);
    }
    // The mirror draws what stands on the floor a second time: from Medium up (the levels with
    // shadows), not on the weakest devices.
    if (world.quality().current().shadow_map_px > 0) find_mirror(solid, clear);
    else {
        mirrored_.clear();
        mirror_floor_ = -1;
    }

    // Pushes the casters' instances after those of the scene, so it has to come before the upload.
    fit_shadows(world.quality().current());
    upload_instances();
    stats_.meshes = static_cast<int>(solid.size() + clear.size());
    if (shadow_on_) shadow_pass(shadow_px_);
    stats_.shadow_px = shadow_on_ ? shadow_px_ * shadows_.count : 0;
    stats_.shadow_cascades = shadow_on_ ? shadows_.count : 0;

    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_ ? msaa_fbo_ : scene_fbo_);
    glViewport(0, 0, w, h);
    const Color& hz = view_.look.horizon;
    // A clear writes its value as given: the 8-bit target holds display colours, the float one
    // linear light.
    const Vec3 bg = ldr_ ? Vec3(hz.r, hz.g, hz.b) : srgb_to_linear(hz);
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear obeys the depth mask; with writes off the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const EnvironmentLook& L = view_.look;
    // The fog is complete a little before the draw distance, so that meshes are already hidden
    // where they get culled. With a draw distance of 500 m and an authored fog from 400 to 2000 m,
    // the end becomes 485 m, the start 339.5 m and the factor 1 / 145.5.
    const float fog_end = std::max(1.0f, std::min(L.fog_end_m, view_.draw_distance_m * 0.97f));
    const float fog_start = std::min(L.fog_start_m, fog_end * 0.7f);
    fog_ = {fog_start, 1.0f / std::max(1.0f, fog_end - fog_start)};

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Meshes wind counter-clockwise in right-handed terms; the left-handed view mirrors that.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // A new number makes use_mesh_program() give the shared uniforms again to each variant on its
    // first use in this pass.
    ++frame_no_;
    frame_features_ = (shadow_on_ ? gl::kShadows : 0) | (shadow_on_ && shadows_.count > 1 ? gl::kShadowCascades : 0) |
                      (L.wetness > 0 || L.snow_cover > 0 ? gl::kWeather : 0) | (ldr_ ? gl::kLdr : 0);
    // Rain makes rough roads smooth enough to mirror the sky: the cube then, for every face.
    matte_ = !ldr_ && L.wetness <= 0;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_on_ ? shadow_tex_ : 0);
    glActiveTexture(kEnvUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, ldr_ ? 0 : env_cube_);
    glActiveTexture(kBrdfUnit);
    glBindTexture(GL_TEXTURE_2D, brdf_tex_);
    // May make or refill the pool map, so it comes before the map is bound; it is also what
    // settles pools_tex_, on which draw_groups() chooses the pooled variants.
    update_lamp_pools();
    glActiveTexture(kPoolUnit);
    glBindTexture(GL_TEXTURE_2D, pools_tex_ ? pools_tex_ : white_);
    // Left on unit 0, because apply_material() binds the picture to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_BLEND);
    pass_view_proj_ = view_.view_projection;
    pass_camera_ = view_.camera_position;
    // The reflection goes first, while the depth buffer is still empty. It lies deeper than the
    // floor, so opaque meshes standing in front of the floor then draw over it.
    if (mirror_floor_ >= 0) mirror_pass();
    // Then by the program each group is drawn with, nearest first within each: the browser's
    // software renderer pays more for every change of program (its state and uniforms given
    // again) than drawing the whole frame nearest first saves; a desktop's runs the same either way.
    const Material* last = nullptr;
    int material_features = 0;
    for (Group& g : opaque_) {
        if (g.material != last) material_features = material_variant(*(last = g.material), shading_of(*g.material));
        // Only a key for the sort below. draw_groups() works out the real variant itself, with the
        // features of the whole frame added.
        g.variant = material_features | (g.lit() ? gl::kPointLights : 0) | (g.pooled ? gl::kPools : 0);
    }
    // Stable, so that groups with the same variant keep the order by distance made above.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const Group& a, const Group& b) { return a.variant < b.variant; });
    draw_groups(opaque_, false);
    // Tyre marks darken the road they lie on, before anything see-through goes over it.
    stats_.draw_calls += marks_.draw(view_, fog_, ldr_, log_);
    stats_.marks = marks_.quads();
    // After the opaque meshes, so that the depth test spares the sky's shading wherever something
    // already stands.
    draw_sky();
    draw_texts();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through things are hidden by what is solid but do not hide each other; the order they
    // are drawn in does the rest.
    glDepthMask(GL_FALSE);
    draw_particles();
    // Glass: its tint lets light through by its alpha, but what it reflects is not faded by it.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw_groups(transparent_, true);
    // Put back for the next frame, whose clears and solid meshes need depth writes.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Decides whether the sun casts shadows this frame, fits the cascades to the camera and collects
// each cascade's casters. The groups of the last frame are emptied first, also when the result is
// no shadows.
void GlRenderer::fit_shadows(const QualityLevel& q) {
    for (auto& c : casters_) c.clear();
    // A low or faint sun (the moon at night) casts shadows nobody would see: skip them.
    const float sun_light = view_.sun_color.r + view_.sun_color.g + view_.sun_color.b;
    // A height of 0.03 is a sun less than two degrees above the horizon. The light is the sum of
    // three channels, so a grey sun has to be stronger than 0.3 in each.
    shadow_on_ = shadow_fbo_ && view_.sun_direction.y > 0.03f && sun_light > 0.9f;
    if (!shadow_on_) return;
    ShadowFit fit;
    fit.camera = view_.camera_position;
    fit.forward = view_.camera_forward;
    fit.tan_half_fov = std::tan(glm::radians(view_.fov_deg) * 0.5f);
    fit.aspect = screen_.x / std::max(1.0f, screen_.y);
    fit.sun = view_.sun_direction;
    fit.cascades = shadow_count_;
    fit.px = shadow_px_;
    // The reach goes by the level's whole map and not by one cascade's share: a level of 2048
    // split into two of 1024 still reaches 60 x 1.5 = 90 m.
    fit.reach_m = shadow_reach_m(std::max(q.shadow_map_px, shadow_px_), shadow_count_);
    shadows_ = fit_sun_shadows(fit);
    // Each cascade's casters, grouped by shape: a caster that reaches both is drawn into both.
    std::vector<const DrawItem*> cast;
    for (int i = 0; i < shadows_.count; ++i) {
        cast.clear();
        const ShadowCascade& c = shadows_.cascades[static_cast<std::size_t>(i)];
        for (const DrawItem& d : view_.items)
            if (d.cast_shadows && !d.transparent && casts_into(c, d.center, d.radius_m)) cast.push_back(&d);
        // The shadow program needs no material or lights, so the shape alone makes a group, and
        // meshes that differ in colour only are drawn together.
        std::sort(cast.begin(), cast.end(), [](const DrawItem* a, const DrawItem* b) { return a->shape < b->shape; });
        std::vector<Group>& groups = casters_[static_cast<std::size_t>(i)];
        for (const DrawItem* d : cast) {
            if (groups.empty() || groups.back().shape != d->shape)
                groups.push_back(
                    {d->shape, nullptr, static_cast<int>(instances_.size() / kInstanceFloats), 0, {-1, -1, -1, -1}});
            push_instance(*d);
            ++groups.back().count;
        }
    }
}

// Draws the casters' depths into the cascades, which lie side by side in one texture. PX is the
// side of one cascade.
void GlRenderer::shadow_pass(int px) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, px * shadows_.count, px);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // planes and open shapes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, more on steep faces, so that a lit face
    // does not fall behind its own depth in the map.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadow_program_);
    const GLint vp = glGetUniformLocation(shadow_program_, "u_view_proj");
    for (int i = 0; i < shadows_.count; ++i) {
        // Clipping confines a cascade's triangles to its own square: the second of two 1024
        // cascades starts at x = 1024.
        glViewport(px * i, 0, px, px);
        glUniformMatrix4fv(vp, 1, GL_FALSE, &shadows_.cascades[static_cast<std::size_t>(i)].view_proj[0][0]);
        for (const Group& g : casters_[static_cast<std::size_t>(i)]) {
            const Mesh& m = meshes_[g.shape];
            set_instances(m, g.first);
            glDrawElementsInstanced(GL_TRIANGLES, m.index_count, m.index_type, nullptr, g.count);
            ++stats_.draw_calls;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Bakes the light of the standing lamps into a map, but only when the key made from the lamps
// changes. An unchanged key is still not enough when there are lamps and no texture: then the bake
// is tried again.
void GlRenderer::update_lamp_pools() {
    stats_.pool_lamps = static_cast<int>(view_.pool_lamps.size());
    const std::uint64_t key = lamp_pools_key(view_.pool_lamps);
    if (key == pools_key_ && (pools_tex_ || view_.pool_lamps.empty())) return;
    pools_key_ = key;
    bake_lamp_pools(view_.pool_lamps, pools_);
    // Nothing to bake. With the texture gone, draw_groups() drops the pooled variant and
    // frame_uniforms() sends a map of zero size.
    if (pools_.width <= 0) {
        if (pools_tex_) glDeleteTextures(1, &pools_tex_);
        pools_tex_ = 0;
        return;
    }
    if (!pools_tex_) glGenTextures(1, &pools_tex_);
    glActiveTexture(kPoolUnit);
    glBindTexture(GL_TEXTURE_2D, pools_tex_);
    // Gives the whole image anew, so the map may change its size from one bake to the next under
    // the same name.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, pools_.width, pools_.height, 0, GL_RGBA, GL_FLOAT, pools_.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Picks the mirroring floor and pushes a second set of instances for what stands over it. It needs
// them of its own because only part of an opaque group may be over the floor, and a draw can only
// take instances that lie together. mirror_floor_ ends at -1 when there is no such floor or
// nothing over it.
void GlRenderer::find_mirror(const std::vector<const DrawItem*>& solid, const std::vector<const DrawItem*>& clear) {
    mirrored_.clear();
    mirror_floor_ = -1;
    // The nearest see-through floor that mirrors; the reflection shows through it by its alpha.
    const DrawItem* floor = nullptr;
    for (std::size_t i = 0; i < clear.size(); ++i)
        if (clear[i]->material->get_float("_Mirror") > 0 && (!floor || clear[i]->distance_m < floor->distance_m)) {
            floor = clear[i];
            mirror_floor_ = static_cast<int>(i);
        }
    if (!floor) return;
    const Mesh& fm = meshes_[floor->shape];
    Vec3 lo(1e30f), hi(-1e30f);
    // The three bits of c choose the low or the high side for x, y and z: c = 5 is high x, low y,
    // high z. All eight corners are turned into the world, since a rotated box can reach furthest
    // with any of them.
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner((c & 1) ? fm.hi.x : fm.lo.x, (c & 2) ? fm.hi.y : fm.lo.y, (c & 4) ? fm.hi.z : fm.lo.z);
        const Vec3 w = Vec3(floor->model * Vec4(corner, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // The reflection is taken over a level plane at the top of the floor's box.
    mirror_y_ = hi.y;
    // What stands over the floor, in the opaque groups' order.
    for (const DrawItem* d : solid) {
        // A mesh wholly under the plane is left out, while one that cuts through it is kept. The
        // next test compares its sphere with the floor's box, seen from above.
        if (d->center.y + d->radius_m <= mirror_y_) continue;
        if (d->center.x + d->radius_m < lo.x || d->center.x - d->radius_m > hi.x || d->center.z + d->radius_m < lo.z ||
            d->center.z - d->radius_m > hi.z)
            continue;
        if (mirrored_.empty() || mirrored_.back().shape != d->shape || mirrored_.back().material != d->material ||
            mirrored_.back().lights != d->lights || mirrored_.back().pooled != d->pooled)
            mirrored_.push_back({d->shape, d->material, static_cast<int>(instances_.size() / kInstanceFloats), 0,
                                 d->lights, d->pooled});
        push_instance(*d);
        ++mirrored_.back().count;
    }
    if (mirrored_.empty()) mirror_floor_ = -1;
}

// Draws the reflection in two steps: the floor's shape into the stencil, then the mirrored groups
// where the stencil is set. It requires uploaded instances and a mirror_floor_ of 0 or more, and
// leaves the pass's camera as it found it.
void GlRenderer::mirror_pass() {
    // The floor marks the stencil: the reflection shows there only.
    const Group& floor = transparent_[static_cast<std::size_t>(mirror_floor_)];
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // The shadow program only has to place the vertices here, as no colour and no depth are
    // written.
    glUseProgram(shadow_program_);
    glUniformMatrix4fv(glGetUniformLocation(shadow_program_, "u_view_proj"), 1, GL_FALSE, &view_.view_projection[0][0]);
    const Mesh& fm = meshes_[floor.shape];
    set_instances(fm, floor.first);
    glDrawElementsInstanced(GL_TRIANGLES, fm.index_count, fm.index_type, nullptr, 1);
    ++stats_.draw_calls;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // From here on the stencil is only read, so the reflected meshes cannot widen the area.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The things themselves, seen from a camera as far under the floor as ours is over it: the
    // same light falls on them, and the picture is turned over the floor's plane.
    Mat4 flip(1);
    // Maps y to 2 x mirror_y_ - y: with the floor at 0.1, a point at 1.1 goes to -0.9, and one on
    // the plane stays. Multiplied in on the right, it turns the world over before the camera sees
    // it.
    flip[1][1] = -1;
    flip[3][1] = 2 * mirror_y_;
    pass_view_proj_ = view_.view_projection * flip;
    pass_camera_ = view_.camera_position;
    // The same turn for the viewpoint, so that highlights and fog distances are those of the
    // reflected line of sight.
    pass_camera_.y = 2 * mirror_y_ - pass_camera_.y;
    // The shared uniforms hold the camera, so they have to be given again for the mirrored one,
    // and once more for the real one after this pass.
    ++frame_no_;
    glFrontFace(GL_CCW);  // turned over, the faces wind the other way
    // Seen through the floor's tint, the reflection takes the sky's and the sun's light only: the
    // showroom lamps' highlights hardly show there, and each would cost every reflected pixel.
    draw_groups(mirrored_, false, false);
    glFrontFace(GL_CW);
    glDisable(GL_STENCIL_TEST);
    pass_view_proj_ = view_.view_projection;
    pass_camera_ = view_.camera_position;
    ++frame_no_;
}

// Fills what the opaque meshes left open with one large triangle. GL_LEQUAL also lets through a
// fragment at exactly the cleared depth, and no depth is written, so later things are not hidden
// by the sky.
void GlRenderer::draw_sky() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    const GLuint sky = program(ldr_ ? kSkyLdr : kSkyHdr);
    if (!sky) return;
    glUseProgram(sky);
    // Takes a point on the screen back into the world, from which the direction to look up in the
    // sky follows.
    const Mat4 inv = glm::inverse(view_.view_projection);
    auto u = [&](const char* n) { return glGetUniformLocation(sky, n); };
    glUniformMatrix4fv(u("u_inv_view_proj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(u("u_camera"), 1, &view_.camera_position[0]);
    sky_uniforms(sky);
    glUniform1f(u("u_stars"), view_.look.stars);
    // The clouds drift with the wind, a degree or so a minute.
    const float t = static_cast<float>(std::fmod(sky_time_s_, 20000.0));
    // The time is wrapped while it is still a double. A float grows coarser with size, and under
    // 20000 it still tells steps of about 0.002 s apart, so the clouds do not start to jerk in a
    // long game.
    glUniform2f(u("u_cloud_drift"), t * 0.004f, t * 0.0017f);
    glBindVertexArray(particle_vao_);  // no attributes: the triangle comes from the vertex index
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

// Returns the program for a set of feature bits, built on first use and made current, with this
// pass's shared uniforms in place. FEATURES is the index itself. A variant that failed gives
// nullptr from then on; draw_groups() uses the plain variant instead.
GlRenderer::MeshProgram* GlRenderer::use_mesh_program(int features) {
    MeshProgram& p = mesh_programs_[features];
    if (p.failed) return nullptr;
    if (!p.id) {
        std::string error;
        const std::string fs = gl::mesh_fragment(features);
        p.id = gl::build_program(gl::kMeshVertex, fs.c_str(), error);
        if (!p.id) {
            p.failed = true;
            log_.error("RENDER: mesh program " + std::to_string(features) + " does not build: " + error);
            return nullptr;
        }
        auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        // Filled by position, so the names have to stand in the order in which MeshUniforms
        // declares its members; two swapped locations would go unnoticed by the compiler.
        p.u = {u("u_view_proj"),   u("u_tiling"),      u("u_tex_offset"),  u("u_color"),      u("u_mr"),
               u("u_emission"),    u("u_camera"),      u("u_sun_dir"),    u("u_sun_color"),
               u("u_sh"),          u("u_sky_zenith"),  u("u_sky_horizon"), u("u_sky_ground"), u("u_fog_color"),
               u("u_fog"),         u("u_wet"),         u("u_snow"),        u("u_light_count"), u("u_light_pos"),
               u("u_light_color"), u("u_light_dir"),   u("u_shadow_vp"),   u("u_shadow_atlas"), u("u_shadow_bias"),
               u("u_exposure"),    u("u_env_mips"),
               u("u_premultiply"), u("u_rim"),         u("u_pool_map")};
        // glUniform acts on the current program, so it is selected first. A program remembers its
        // samplers' units, so once is enough.
        glUseProgram(p.id);
        glUniform1i(u("u_tex"), 0);
        glUniform1i(u("u_shadow"), 1);
        glUniform1i(u("u_env"), 2);
        glUniform1i(u("u_brdf"), 3);
        glUniform1i(u("u_pools"), 4);
    }
    glUseProgram(p.id);
    if (p.frame != frame_no_) frame_uniforms(p);
    return &p;
}

// Expects the program of P to be current. The mirror pass counts as a frame of its own here,
// because it has another camera.
void GlRenderer::frame_uniforms(MeshProgram& p) {
    // What every mesh of the frame shares, given to each variant once a frame when it is first used.
    p.frame = frame_no_;
    const MeshUniforms& u = p.u;
    const EnvironmentLook& L = view_.look;
    glUniformMatrix4fv(u.view_proj, 1, GL_FALSE, &pass_view_proj_[0][0]);
    glUniform3fv(u.camera, 1, &pass_camera_[0]);
    sky_uniforms(p.id);
    glUniform3fv(u.sh, 9, &sh_[0][0]);
    const Vec3 fogc = srgb_to_linear(L.fog);
    glUniform3fv(u.fog_color, 1, &fogc[0]);
    glUniform2f(u.fog, fog_.x, fog_.y);
    // The number of the last mip and not how many there are: 7 mips give 6, the level of full
    // roughness. Without a cube it is 0.
    glUniform1f(u.env_mips, static_cast<float>(std::max(0, env_mips_ - 1)));
    glUniform1f(u.exposure, L.exposure);
    // The rim: the horizon's light, and a little of its own so that it shows under a night sky.
    const Vec3 rim = srgb_to_linear(L.fog) * 0.3f + Vec3(0.05f, 0.06f, 0.09f) / std::max(1.0f, L.exposure);
    glUniform3fv(u.rim, 1, &rim[0]);
    glUniform1f(u.wet, L.wetness);
    // A starting value; apply_material() sets it again, scaled by the material's own _SnowCover.
    glUniform1f(u.snow, L.snow_cover);
    // Where the lamps' pools lie: the map's corner and one over its size; none, a zero size.
    if (pools_tex_ && pools_.width > 0)
        glUniform4f(u.pool_map, pools_.origin.x, pools_.origin.y, 1.0f / (pools_.texel_m * static_cast<float>(pools_.width)),
                    1.0f / (pools_.texel_m * static_cast<float>(pools_.height)));
    else
        glUniform4f(u.pool_map, 0, 0, 0, 0);
    if (shadow_on_) {
        // Both cascades' matrices (the far one twice when there is one), the map's layout, and how
        // far each pushes a point off its face: a texel and a half of its own, so that no face
        // shadows itself in stripes.
        const int n = shadows_.count;
        const Mat4 vps[2] = {shadows_.cascades[0].view_proj, shadows_.cascades[static_cast<std::size_t>(n - 1)].view_proj};
        glUniformMatrix4fv(u.shadow_vp, 2, GL_FALSE, &vps[0][0][0]);
        const float w = static_cast<float>(shadow_px_ * n), h = static_cast<float>(shadow_px_);
        // How many cascades there are, the share of the width that each has, and the size of one
        // texel. Two of 1024 give 2, 0.5, 1 / 2048 and 1 / 1024.
        glUniform4f(u.shadow_atlas, static_cast<float>(n), 1.0f / static_cast<float>(n), 1.0f / w, 1.0f / h);
        glUniform2f(u.shadow_bias, 1.5f * shadows_.cascades[0].texel_m,
                    1.5f * shadows_.cascades[static_cast<std::size_t>(n - 1)].texel_m);
    }
}

// Gives the current program the lights of one group. The indices are filled from the front, so the
// first -1 ends the list.
void GlRenderer::apply_lights(const MeshProgram& p, const Group& g) {
    Vec4 lp[kLightsPerItem], lc[kLightsPerItem], ld[kLightsPerItem];
    // Beside a bright sun, headlights barely show, as in the street: by day they would otherwise
    // white out the walls in front of them. (Point lights are left as they are: a showroom's.)
    const float daylight = luminance(view_.sun_linear) * std::max(0.0f, view_.sun_direction.y);
    // Up to a daylight of 0.05 spots keep their full strength, at 0.2 they have 0.54 of it, and
    // from 0.35 on only 0.08.
    const float by_day = 1 - 0.92f * glm::smoothstep(0.05f, 0.35f, daylight);
    int n = 0;
    for (; n < kLightsPerItem && g.lights[n] >= 0; ++n) {
        const LightItem& l = view_.lights[static_cast<std::size_t>(g.lights[n])];
        lp[n] = Vec4(l.position, l.range_m);
        // A point light's fourth colour value is its size (a spot's, where its cone softens).
        lc[n] = Vec4(l.linear * (l.kind == Light::Kind::spot ? by_day : 1.0f),
                     l.kind == Light::Kind::spot ? l.cos_inner : l.size_m);
        // A point light passes -1 as its cosine, which no direction falls below, so the cone
        // leaves nothing out.
        ld[n] = Vec4(l.direction, l.cos_outer);
    }
    glUniform1i(p.u.light_count, n);
    if (n) {
        glUniform4fv(p.u.light_pos, n, &lp[0][0]);
        glUniform4fv(p.u.light_color, n, &lc[0][0]);
        glUniform4fv(p.u.light_dir, n, &ld[0][0]);
    }
}

// Gives the current program what belongs to one material. Unit 0 has to be active, since the
// picture is bound last to the active unit.
void GlRenderer::apply_material(const MeshProgram& p, const Material& m, const ShadingParams& s) {
    const MeshUniforms& u = p.u;
    glUniform4fv(u.color, 1, &s.base[0]);
    glUniform4f(u.mr, s.metallic, s.roughness, s.coat, s.coat_roughness);
    glUniform3fv(u.emission, 1, &s.emission[0]);
    // Tells the shader which blending is set: draw_groups() is called with true for glass, whose
    // blend function adds the colour without multiplying it by alpha.
    glUniform1f(u.premultiply, premultiply_ ? 1.0f : 0.0f);
    const Vec2 off = m.texture_offset("_MainTex");
    glUniform2f(u.tex_offset, off.x, off.y);
    glUniform1f(u.tiling, m.get_float("_Tiling"));
    // Snow lies on the fields; a road that traffic keeps clear (_SnowCover below 1) stays dark.
    glUniform1f(u.snow, view_.look.snow_cover * (m.has_float("_SnowCover") ? m.get_float("_SnowCover") : 1.0f));
    glBindTexture(GL_TEXTURE_2D, texture(m.texture));
}

// Looks the material up by address in this frame's short list, or works it out and adds it. It
// returns a copy, so a caller's values stay good when the list grows and moves.
ShadingParams GlRenderer::shading_of(const Material& m) {
    for (const auto& [material, shading] : shading_)
        if (material == &m) return shading;
    shading_.emplace_back(&m, shading_params(m));
    return shading_.back().second;
}

// The feature bits that depend on the material. matte_ is set in scene_pass() for the whole frame
// and has to be settled before this is asked.
int GlRenderer::material_variant(const Material& m, const ShadingParams& s) const {
    return (s.coat > 0 ? gl::kCoat : 0) | (m.texture.empty() ? 0 : gl::kTexture) |
           (matte_ && reflects_sky_blurred(s) ? gl::kMatte : 0);
}

// Draws the groups in the order given and passes on only what changes from one to the next.
// PREMULTIPLIED has to match the blend function the caller has set; with LAMPS false the groups
// are drawn without their own lights.
void GlRenderer::draw_groups(const std::vector<Group>& groups, bool premultiplied, bool lamps) {
    premultiply_ = premultiplied;
    const Material* last = nullptr;
    const MeshProgram* program = nullptr;
    ShadingParams shading;
    int material_features = 0;
    for (const Group& g : groups) {
        if (g.material != last) {
            // Varnish and a picture are each a variant of their own: most of the world has neither.
            shading = shading_of(*g.material);
            material_features = material_variant(*g.material, shading);
        }
        const bool lit = lamps && g.lit();
        // A pooled group asks for the pools only if there is a map to read; otherwise it is drawn
        // without that feature.
        const int features = frame_features_ | material_features | (lit ? gl::kPointLights : 0) |
                             (g.pooled && pools_tex_ ? gl::kPools : 0);
        MeshProgram* p = use_mesh_program(features);
        // A variant that does not build is replaced by the plain one, so the mesh loses its
        // effects and not its place. The group is skipped only if that is missing too.
        if (!p && !(p = use_mesh_program(0))) continue;
        // Uniforms belong to a program, so after a change of program the material is given again
        // even when it is the same one.
        if (g.material != last || p != program) apply_material(*p, *g.material, shading);
        if (lit) apply_lights(*p, g);
        last = g.material;
        program = p;
        const Mesh& m = meshes_[g.shape];
        set_instances(m, g.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.index_count, m.index_type, nullptr, g.count);
        ++stats_.draw_calls;
    }
}

// Puts the particles of all emitters into one buffer and draws each emitter as a batch, since
// streaks and light are uniforms and differ between emitters.
void GlRenderer::draw_particles() {
    if (view_.particles.empty()) return;
    particle_data_.clear();
    struct Batch {
        const EmitterLook* look;
        int first, count;
    };
    std::vector<Batch> batches;
    for (const ParticleItem& item : view_.particles) {
        // Counted in particles and not in floats, so that the byte offset of the batch can be
        // worked out below.
        const int first = static_cast<int>(particle_data_.size() / kParticleFloats);
        for (const Particle& p : *item.particles) {
            const Color c = ParticleField::color_of(p, *item.look);
            const float size = ParticleField::size_of(p, *item.look);
            particle_data_.insert(particle_data_.end(), {p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b,
                                                         c.a, p.velocity.x, p.velocity.y, p.velocity.z});
        }
        batches.push_back({item.look, first, static_cast<int>(item.particles->size())});
    }
    stats_.particles = static_cast<int>(particle_data_.size() / kParticleFloats);
    glBindVertexArray(particle_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, particle_vbo_);
    const std::size_t bytes = particle_data_.size() * sizeof(float);
    if (bytes > particle_capacity_) particle_capacity_ = std::max(bytes, particle_capacity_ * 2);
    // A new store for every frame, at the full capacity, so that the driver need not wait for
    // draws still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particle_data_.data());
    const GLuint prog = program(ldr_ ? kParticleLdr : kParticleHdr);
    if (!prog) return;
    glUseProgram(prog);
    auto u = [&](const char* n) { return glGetUniformLocation(prog, n); };
    const Mat4& v = view_.view;
    // The rows of a view matrix's rotation are the camera's axes in the world, and glm indexes by
    // column first. With them a particle's quad can be spread to face the camera.
    const Vec3 right(v[0][0], v[1][0], v[2][0]), up(v[0][1], v[1][1], v[2][1]);
    glUniformMatrix4fv(u("u_view_proj"), 1, GL_FALSE, &view_.view_projection[0][0]);
    glUniform3fv(u("u_camera"), 1, &view_.camera_position[0]);
    glUniform3fv(u("u_right"), 1, &right[0]);
    glUniform3fv(u("u_up"), 1, &up[0]);
    const Vec3 fogc = srgb_to_linear(view_.look.fog);
    glUniform3fv(u("u_fog_color"), 1, &fogc[0]);
    glUniform2f(u("u_fog"), fog_.x, fog_.y);
    glUniform1f(u("u_exposure"), view_.look.exposure);
    // One light for all particles that do not glow, from the ambient colour and the sun. Below it
    // is kept between 0.01 and 1.2, so smoke is neither black at night nor as bright as a spark.
    const Vec3 lit = srgb_to_linear(view_.look.ambient) * 0.8f + view_.sun_linear * 0.45f;
    glDisable(GL_CULL_FACE);
    const auto stride = static_cast<GLsizei>(kParticleFloats * sizeof(float));
    for (const Batch& b : batches) {
        const std::size_t base = static_cast<std::size_t>(b.first) * kParticleFloats * sizeof(float);
        // ES 3 cannot start at a given instance, so the attributes are pointed at each batch:
        // particle 10 starts at 10 x 44 = 440 bytes. The divisor moves them on once per particle,
        // while the four vertices make its quad.
        for (GLuint k = 0; k < 3; ++k) {
            glEnableVertexAttribArray(k);
            glVertexAttribDivisor(k, 1);
        }
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 4 * sizeof(float)));
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + 8 * sizeof(float)));
        glUniform1f(u("u_streak"), b.look->streaks ? 1.0f : 0.0f);
        // What glows (sparks, fire) is brighter than white, so that it blooms.
        const Vec3 light = b.look->glows ? Vec3(3.0f) : glm::min(Vec3(1.2f), glm::max(lit, Vec3(0.01f)));
        glUniform3fv(u("u_light"), 1, &light[0]);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, b.count);
        ++stats_.draw_calls;
    }
    // The full-screen passes use the same vertex array and expect no attributes, so they are
    // switched off again.
    for (GLuint k = 0; k < 3; ++k) glDisableVertexAttribArray(k);
    glEnable(GL_CULL_FACE);
}

// Draws each text as flat quads from the interface's font atlas, one draw per text. Without a
// loaded font or a working program nothing is drawn.
void GlRenderer::draw_texts() {
    ImFont* font = painter_.large_font();
    if (view_.texts.empty() || !font) return;
    const GLuint prog = program(ldr_ ? kTextLdr : kTextHdr);
    if (!prog) return;
    glUseProgram(prog);
    auto u = [&](const char* n) { return glGetUniformLocation(prog, n); };
    glUniformMatrix4fv(u("u_view_proj"), 1, GL_FALSE, &view_.view_projection[0][0]);
    glUniform3fv(u("u_camera"), 1, &view_.camera_position[0]);
    const Vec3 fogc = srgb_to_linear(view_.look.fog);
    glUniform3fv(u("u_fog_color"), 1, &fogc[0]);
    glUniform2f(u("u_fog"), fog_.x, fog_.y);
    glUniform1f(u("u_exposure"), view_.look.exposure);
    const Vec3 lit = glm::min(Vec3(1.0f), srgb_to_linear(view_.look.ambient) + view_.sun_linear * 0.6f);
    glUniform3fv(u("u_light"), 1, &lit[0]);
    glUniform1i(u("u_atlas"), 0);
    glBindTexture(GL_TEXTURE_2D, painter_.atlas_texture());
    glBindVertexArray(text_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, text_vbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);  // in front of the plate it is printed on
    // The texts are blended at their edges, so they write no depth: the clear parts of a glyph's
    // quad must not hide what is drawn later.
    glDepthMask(GL_FALSE);
    for (const TextItem& t : view_.texts) {
        // Glyph quads in the object's XY plane, centred on its origin, reading along +X.
        text_data_.clear();
        // SIZE is the height of a capital letter, about 0.72 of the font's line height.
        const float k = t.text->size / (font->FontSize * 0.72f);
        // The pen moves in the font's own pixels; k turns them into metres only when a corner is
        // written.
        float pen = 0;
        const char* s = t.text->text.c_str();
        const char* end = s + t.text->text.size();
        while (s < end) {
            unsigned int c = 0;
            const int n = ImTextCharFromUtf8(&c, s, end);
            // A sequence that cannot be decoded still moves on by a byte, so the loop comes to its
            // end on any text.
            s += n > 0 ? n : 1;
            const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
            if (!g) continue;
            const float x0 = (pen + g->X0) * k, x1 = (pen + g->X1) * k;
            // The font measures down from the top of the line, the object up from its middle. With
            // a font size of 50 and k of 0.01, a glyph top at 10 comes to (25 - 10) x 0.01 = 0.15.
            const float y0 = (font->FontSize * 0.5f - g->Y0) * k, y1 = (font->FontSize * 0.5f - g->Y1) * k;
            // Two triangles, six vertices of five floats each: position, then the place in the
            // atlas.
            text_data_.insert(text_data_.end(), {x0, y0, 0, g->U0, g->V0, x1, y0, 0, g->U1, g->V0, x1, y1, 0, g->U1, g->V1,
                                                 x0, y0, 0, g->U0, g->V0, x1, y1, 0, g->U1, g->V1, x0, y1, 0, g->U0, g->V1});
            pen += g->AdvanceX;
        }
        if (text_data_.empty()) continue;
        const float shift = -pen * k * 0.5f;
        // Half the text's width to the left: a pen at 120 with k of 0.01 is 1.2 wide, so each x
        // moves by -0.6. The width is known only after the last glyph, hence this second run over
        // every fifth float.
        for (std::size_t i = 0; i < text_data_.size(); i += 5) text_data_[i] += shift;
        const std::size_t bytes = text_data_.size() * sizeof(float);
        if (bytes > text_capacity_) text_capacity_ = std::max(bytes, text_capacity_ * 2);
        // A fresh store for each text, because the draw of the text before may still be waiting to
        // read the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(text_capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), text_data_.data());
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        // The object's scale would squash the letters (a plate box is flat): only its place and turn count.
        Mat4 model = t.model;
        // Only the three axes are brought to length 1; the fourth column, the place, is left
        // alone.
        for (int c = 0; c < 3; ++c) model[c] = Vec4(glm::normalize(Vec3(model[c])), 0);
        glUniformMatrix4fv(u("u_model"), 1, GL_FALSE, &model[0][0]);
        const Vec3 c = srgb_to_linear(t.text->color);
        glUniform4f(u("u_color"), c.r, c.g, c.b, t.text->color.a);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(text_data_.size() / 5));
        ++stats_.draw_calls;
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// Builds one of the fixed programs on first use and keeps it; 0 means that it does not build. The
// failure is remembered, so it is logged once, and callers have to test for 0.
GLuint GlRenderer::program(Program which) {
    if (programs_[which] || program_failed_[which]) return programs_[which];
    struct Source {
        const char* vertex;
        const char* body;
        bool ldr;
        const char* defines;
        const char* name;
    };
    // Indexed by the Program value, so the rows must stay in the order of that enumeration. The
    // prefilter has no body because its source is complete as it stands and is not put together by
    // gl::fragment().
    static const Source sources[kProgramCount] = {
        {gl::kSkyVertex, gl::kSkyFragment, false, "", "sky"},
        {gl::kSkyVertex, gl::kSkyFragment, true, "", "sky (8-bit)"},
        {gl::kCubeFaceVertex, gl::kSkyFragment, false, "#define BAKE\n", "sky bake"},
        {gl::kCubeFaceVertex, nullptr, false, "", "prefilter"},
        {gl::kParticleVertex, gl::kParticleFragment, false, "", "particle"},
        {gl::kParticleVertex, gl::kParticleFragment, true, "", "particle (8-bit)"},
        {gl::kTextVertex, gl::kTextFragment, false, "", "text"},
        {gl::kTextVertex, gl::kTextFragment, true, "", "text (8-bit)"},
        {gl::kPostVertex, gl::kBloomFragment, false, "#define PREFILTER\n", "bloom threshold"},
        {gl::kPostVertex, gl::kBloomFragment, false, "", "bloom"},
        {gl::kPostVertex, gl::kToneMapFragment, false, "", "tone mapping"},
    };
    const Source& src = sources[which];
    const std::string fs = src.body ? gl::fragment(src.body, src.ldr, src.defines) : gl::kPrefilterFragment;
    std::string error;
    programs_[which] = gl::build_program(src.vertex, fs.c_str(), error);
    if (!programs_[which]) {
        program_failed_[which] = true;
        log_.error(std::string("RENDER: the ") + src.name + " program does not build: " + error);
    }
    return programs_[which];
}

// Gives program P the sky's colours. P has to be current, as glUniform writes to the current
// program. The sky, the bake and the meshes share it: a name that a program does not use has the
// location -1, which GL ignores.
void GlRenderer::sky_uniforms(GLuint p) {
    const SkyColors sky = sky_colors(view_.look, view_.sun_direction, view_.sun_linear);
    auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
    // As square roots: see kSkySnippet.
    const Vec3 zenith = glm::sqrt(sky.zenith), horizon = glm::sqrt(sky.horizon), ground = glm::sqrt(sky.ground);
    glUniform3fv(u("u_sky_zenith"), 1, &zenith[0]);
    glUniform3fv(u("u_sky_horizon"), 1, &horizon[0]);
    glUniform3fv(u("u_sky_ground"), 1, &ground[0]);
    glUniform3fv(u("u_sun_dir"), 1, &sky.sun_direction[0]);
    glUniform3fv(u("u_sun_color"), 1, &sky.sun_color[0]);
    glUniform1f(u("u_exposure"), view_.look.exposure);
    glUniform1f(u("u_clouds"), view_.look.clouds);
}

// Works out the light that comes from the whole sky: nine harmonics for diffuse light and, on the
// float path, a cube for reflections. Both are costly, so they are made only when something in the
// key differs from the last time.
void GlRenderer::update_sky_light(const QualityLevel& q) {
    const SkyColors sky = sky_colors(view_.look, view_.sun_direction, view_.sun_linear);
    const bool want_cube = target_hdr_ && q.ibl_cube_px > 0 && !env_failed_;
    const Vec3 amb = srgb_to_linear(view_.look.ambient);
    // Everything the light from the sky depends on: when it changes (a scene load, a new
    // condition, another level), the harmonics and the cube are made again.
    const std::array<float, 21> key = {sky.zenith.r,        sky.zenith.g,        sky.zenith.b,
                                       sky.horizon.r,       sky.horizon.g,       sky.horizon.b,
                                       sky.ground.r,        sky.ground.g,        sky.ground.b,
                                       sky.sun_direction.x, sky.sun_direction.y, sky.sun_direction.z,
                                       sky.sun_color.r,     sky.sun_color.g,     sky.sun_color.b,
                                       amb.r,               amb.g,               amb.b,
                                       want_cube ? static_cast<float>(q.ibl_cube_px) : 0.0f,
                                       static_cast<float>(q.ibl_samples), view_.look.clouds};
    if (sky_known_ && key == sky_key_) return;
    sky_key_ = key;
    sky_known_ = true;
    // Diffuse light: the sky's own harmonics, brought to the scene's ambient light overhead, so
    // that the sky decides where the light comes from and the scene how strong and what colour.
    const Sh9 sh = sh9_irradiance(sh9_project([&](Vec3 d) { return sky_radiance(sky, d); }, 32));
    // What the sky alone would give a face looking straight up. The small floor keeps the division
    // below from reaching zero under a black sky.
    const Vec3 up = glm::max(sh9_eval(sh, Vec3(0, 1, 0)), Vec3(1e-4f));
    // Taken per channel: an ambient of 0.3 over a sky's 0.6 halves all harmonics of that channel.
    // The limits of 0.2 and 5 stop a very dark or very bright sky from being stretched out of all
    // proportion.
    const Vec3 k = glm::clamp(amb / up, Vec3(0.2f), Vec3(5.0f));
    for (int i = 0; i < 9; ++i) sh_[static_cast<std::size_t>(i)] = sh.c[static_cast<std::size_t>(i)] * k;
    // A failed bake is not tried again: env_failed_ turns want_cube off from then on.
    if (want_cube && !bake_environment(q.ibl_cube_px, q.ibl_samples)) env_failed_ = true;
}

// Draws the sky into a source cube and filters that into env_cube_, one mip per step of roughness.
// It returns false when a program is missing or the driver cannot draw into the cube. It runs
// before scene_pass(), which sets its own framebuffer, viewport and depth state again.
bool GlRenderer::bake_environment(int px, int samples) {
    const GLuint bake = program(kSkyBake), prefilter = program(kPrefilter);
    if (!bake || !prefilter) return false;
    const int src_px = px * 2;
    // Down to a single texel: 64 pixels give log2(64) + 1 = 7 mips. The source has twice the side,
    // so 128 pixels and 8 mips.
    const int mips = static_cast<int>(std::log2(static_cast<float>(px))) + 1;
    // Storage made by glTexStorage2D cannot change its size, so another size needs new textures.
    // With the same size the old ones are drawn over.
    if (px != env_px_) {
        GLuint old[] = {env_cube_, env_src_};
        glDeleteTextures(2, old);
        auto cube = [](GLuint& t, int size, int levels) {
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_CUBE_MAP, t);
            glTexStorage2D(GL_TEXTURE_CUBE_MAP, levels, GL_RGBA16F, size, size);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        };
        cube(env_src_, src_px, static_cast<int>(std::log2(static_cast<float>(src_px))) + 1);
        cube(env_cube_, px, mips);
        if (!env_fbo_) glGenFramebuffers(1, &env_fbo_);
        env_px_ = px;
        env_mips_ = mips;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, env_fbo_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particle_vao_);  // no attributes: the triangle comes from the vertex index
    // The sky into the source cube, its mips for the prefilter's wide samples.
    glUseProgram(bake);
    sky_uniforms(bake);
    const GLint face_u = glGetUniformLocation(bake, "u_face");
    glViewport(0, 0, src_px, src_px);
    for (int f = 0; f < 6; ++f) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f),
                               env_src_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_.warning("RENDER: the sky's environment cube cannot be drawn; reflections from its gradient");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDepthMask(GL_TRUE);
            return false;
        }
        // The six faces have consecutive GL numbers in the order of kCubeFaces; the matrix tells
        // the shader which way this face looks.
        glUniformMatrix3fv(face_u, 1, GL_FALSE, &kCubeFaces[f][0][0]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, env_src_);
    // Only after all six faces are drawn, as the smaller levels are made from them.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    // One mip of the environment per roughness step.
    glUseProgram(prefilter);
    auto u = [&](const char* n) { return glGetUniformLocation(prefilter, n); };
    glUniform1i(u("u_src"), 0);
    glUniform1f(u("u_src_px"), static_cast<float>(src_px));
    glUniform1i(u("u_samples"), std::clamp(samples, 1, 64));
    const GLint pf_face = u("u_face"), rough = u("u_rough");
    for (int m = 0; m < mips; ++m) {
        const int size = std::max(1, px >> m);
        glViewport(0, 0, size, size);
        // Roughness runs evenly from 0 on the first mip to 1 on the last. With 64 pixels, mip 3 of
        // 7 is 8 pixels wide and stands for 3 / 6 = 0.5. The test avoids dividing by zero when
        // there is only one mip.
        glUniform1f(rough, mips > 1 ? static_cast<float>(m) / static_cast<float>(mips - 1) : 0.0f);
        for (int f = 0; f < 6; ++f) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                   static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), env_cube_, m);
            glUniformMatrix3fv(pf_face, 1, GL_FALSE, &kCubeFaces[f][0][0]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthMask(GL_TRUE);
    return true;
}

// Makes the glow around bright places and leaves it in bloom_[0] for tone_map_pass(). LEVELS has
// to be at least 1 and no more than the chain holds. One triangle per step covers the picture, so
// depth and culling are off.
void GlRenderer::bloom_pass(int levels, int vw, int vh) {
    const GLuint pre = program(kBloomPrefilter), blur = program(kBloomBlur);
    if (!pre || !blur) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particle_vao_);
    glActiveTexture(GL_TEXTURE0);
    // Every target holds the picture in the same share of itself (see set_render_scale).
    const float share = static_cast<float>(vw) / static_cast<float>(target_w_);
    const float share_y = static_cast<float>(vh) / static_cast<float>(target_h_);
    auto pass = [&](GLuint prog, GLuint src, int src_w, int src_h, const BloomLevel& dst) {
        glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
        // Only the corner in use is drawn: with the scene at 1440 of 1920 the share is 0.75, and a
        // level 480 wide is drawn 360 wide. Rounded up, so that a part of a texel at the edge is
        // still covered.
        glViewport(0, 0, std::max(1, static_cast<int>(std::ceil(static_cast<float>(dst.w) * share))),
                   std::max(1, static_cast<int>(std::ceil(static_cast<float>(dst.h) * share_y))));
        glUseProgram(prog);
        glUniform1i(glGetUniformLocation(prog, "u_src"), 0);
        glUniform2f(glGetUniformLocation(prog, "u_src_scale"), share, share_y);
        glUniform2f(glGetUniformLocation(prog, "u_texel"), 1.0f / static_cast<float>(src_w), 1.0f / static_cast<float>(src_h));
        // What the tone map would show brighter than white is what glows.
        glUniform1f(glGetUniformLocation(prog, "u_threshold"), 1.0f / std::max(0.05f, view_.look.exposure));
        glBindTexture(GL_TEXTURE_2D, src);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.draw_calls;
    };
    glDisable(GL_BLEND);
    pass(pre, scene_color_, target_w_, target_h_, bloom_[0]);
    // Downwards each level is replaced, so blending is off. No pass reads the texture it is
    // drawing into.
    for (int i = 1; i < levels; ++i) pass(blur, bloom_[i - 1].tex, bloom_[i - 1].w, bloom_[i - 1].h, bloom_[i]);
    // Back up: each level blurred into the one above it, adding to what is there.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    // From the smallest upwards: with three levels, 2 goes into 1 and then 1 into 0. With a single
    // level neither loop runs, and the bright parts are used as they are.
    for (int i = levels - 1; i > 0; --i) pass(blur, bloom_[i].tex, bloom_[i].w, bloom_[i].h, bloom_[i - 1]);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Turns the float scene and its bloom into display colours in the window. VW and VH are the part
// of the scene target that holds the picture.
void GlRenderer::tone_map_pass(int vw, int vh, int bloom_levels) {
    const GLuint prog = program(kToneMap);
    const int W = static_cast<int>(screen_.x), H = static_cast<int>(screen_.y);
    // A scene of fewer than 60% of the screen's pixels is tone-mapped at its own size and then
    // stretched, as the 8-bit levels are: on a software renderer the pass over every pixel of
    // the screen, with its two float reads, costs more than the 3D scene itself at the governor's
    // floor.
    const bool small = mapped_fbo_ && static_cast<float>(vw) * static_cast<float>(vh) <
                                          0.6f * static_cast<float>(W) * static_cast<float>(H);
    // For a window of 1920 x 1080, a scene of 1440 x 810 is 56% of the pixels and takes the
    // detour, while one of 1536 x 864 is 64% and goes straight to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, small ? mapped_fbo_ : 0);
    if (small) glViewport(0, 0, vw, vh);
    else glViewport(0, 0, W, H);
    if (!prog) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(prog);
    glBindVertexArray(particle_vao_);
    auto u = [&](const char* n) { return glGetUniformLocation(prog, n); };
    glUniform1i(u("u_scene"), 0);
    glUniform1i(u("u_bloom"), 1);
    // The picture covers only a corner of its texture, so the lookups are scaled down to it; the
    // bloom holds it in the same share.
    glUniform2f(u("u_src_scale"), static_cast<float>(vw) / static_cast<float>(target_w_),
                static_cast<float>(vh) / static_cast<float>(target_h_));
    glUniform1f(u("u_exposure"), view_.look.exposure);
    // The levels add up on the way back: the strength is shared out among them.
    glUniform1f(u("u_bloom_strength"), bloom_levels > 0 ? 0.5f / static_cast<float>(bloom_levels) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom_levels > 0 ? bloom_[0].tex : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_color_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glActiveTexture(GL_TEXTURE1);
    // Let go, so that the bloom texture is not still bound for reading when the next frame draws
    // into it; unit 1 is also where the mesh programs look for the shadow map.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (small) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mapped_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Already display colours, so stretching is all that is left. The window is bound again
        // afterwards for the interface.
        glBlitFramebuffer(0, 0, vw, vh, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, W, H);
    }
}

}  // namespace rm
