/*
 * Draws the tyre marks and other ground marks of a FrameView by darkening what the target already
 * holds. For each MarkField in the view, draw() finds or makes a vertex buffer, sends the vertices
 * again if the field's version moved on, and issues one indexed draw with the mark's colour, age
 * limits and ring state as uniforms. All fields share one index buffer, which only grows. Each
 * draw() raises a frame counter and stamps the buffers it uses, and the sweep at its end frees
 * those left unstamped. Programs are built when first needed, one for linear targets and one for
 * display colours.
 */
#include "engine/render/gles3/gl_marks.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/frame_view.h"
#include "engine/render/gles3/gl_shaders.h"
#include "engine/render/ground_marks.h"
#include "engine/render/ibl.h"

namespace rm {

namespace {

// Two fades multiply here. By age: with a lifetime of 60 and a fade of 20, a mark aged 70 shows at
// half strength. By place in the ring: with 100 quads, one that is 90 behind the newest has 9
// left, and 9 / 15 gives 0.6, while the oldest, 99 behind, is already at 0 when its place is
// written over. The mod keeps the distance right after the serials wrap round.
const char* const kMarkVertex = R"(#version 300 es
layout(location = 0) in vec3 i_pos;
layout(location = 1) in vec2 i_uv;      // across 0..1, metres along the trail
layout(location = 2) in vec3 i_life;    // strength, game time laid, serial
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_fog_life;  // now, lifetime, fade
uniform vec3 u_ring;      // newest serial, quads in the ring, where serials wrap
out vec2 v_uv;
out float v_strength;
out float v_dist;
void main() {
    float age = u_fog_life.x - i_life.y;
    float fade = 1.0 - clamp((age - u_fog_life.y) / u_fog_life.z, 0.0, 1.0);
    // How many quads may still be laid before the ring takes this one: the last few fade out.
    float behind = mod(u_ring.x - i_life.z + u_ring.z, u_ring.z);
    float left = u_ring.y - 1.0 - behind;
    fade *= clamp(left / max(1.0, u_ring.y * 0.15), 0.0, 1.0);
    v_uv = i_uv;
    v_strength = i_life.x * fade;
    v_dist = length(i_pos - u_camera);
    gl_Position = u_view_proj * vec4(i_pos, 1.0);
}
)";

// The output is a factor for the blend and not a colour: k = 0 gives white, which leaves the road
// as it was. In the LDR variant the factor takes the same 1 / 2.2 power as the target's colours,
// because the power of a product is the product of the powers.
const char* const kMarkFragment = R"(
in vec2 v_uv;
in float v_strength;
in float v_dist;
uniform vec4 u_color;  // linear; alpha: how dark at full strength
uniform vec2 u_fog;
out vec4 o_color;
void main() {
    float u = v_uv.x;
    // Soft edges, the tread's grooves along the mark and its blocks across it, and some
    // unevenness, so that a mark reads as rubber laid down and not as paint.
    float edge = smoothstep(0.0, 0.1, u) * smoothstep(1.0, 0.9, u);
    float grooves = 0.78 + 0.22 * abs(sin(u * 15.7));
    float blocks = 0.86 + 0.14 * step(0.5, fract(v_uv.y * 7.0 + step(0.5, u) * 0.5));
    float uneven = 0.82 + 0.18 * sin(v_uv.y * 1.3 + sin(v_uv.y * 0.37) * 3.0);
    float fog = clamp((v_dist - u_fog.x) * u_fog.y, 0.0, 1.0);
    float k = clamp(u_color.a * v_strength * edge * grooves * blocks * uneven * (1.0 - fog), 0.0, 1.0);
    if (k <= 0.003) discard;
    vec3 f = mix(vec3(1.0), u_color.rgb, k);
#ifdef LDR
    // The target holds display colours: the same darkening as in linear light.
    f = pow(f, vec3(1.0 / 2.2));
#endif
    o_color = vec4(f, 1.0);
}
)";

}  // namespace

// Names are set back to zero and the list is emptied, so a second call, such as the destructor's
// after an explicit one, finds nothing to delete and makes no GL call.
void GlMarks::shutdown() {
    for (Buffer& b : buffers_) {
        glDeleteBuffers(1, &b.vbo);
        glDeleteVertexArrays(1, &b.vao);
    }
    buffers_.clear();
    if (ibo_) glDeleteBuffers(1, &ibo_);
    ibo_ = 0;
    ibo_quads_ = 0;
    for (GLuint& p : programs_) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
}

// Returns 0 when the program does not build. The failure is remembered, so the error is logged
// once and not every frame.
GLuint GlMarks::program(bool ldr, Log& log) {
    const int i = ldr ? 1 : 0;
    if (programs_[i] || failed_[i]) return programs_[i];
    std::string error;
    const std::string fs = gl::fragment(kMarkFragment, ldr);
    programs_[i] = gl::build_program(kMarkVertex, fs.c_str(), error);
    if (!programs_[i]) {
        failed_[i] = true;
        log.error(std::string("RENDER: the ground marks program does not build: ") + error);
    }
    return programs_[i];
}

// Makes the shared index buffer cover at least QUADS quads, growing by doubling: a first call for
// 10 makes 256, a later one for 300 makes 512. The caller passes at most 16384, since four
// vertices each then end at index 65535, the last that 16 bits hold.
void GlMarks::ensure_indices(int quads) {
    if (quads <= ibo_quads_) return;
    const int n = std::max(quads, std::min(16384, std::max(256, ibo_quads_ * 2)));
    std::vector<GLushort> idx;
    idx.reserve(static_cast<std::size_t>(n) * 6);
    for (int q = 0; q < n; ++q) {
        const auto b = static_cast<GLushort>(q * 4);
        // The corners are stored as in a triangle strip: 0-1-2 and 2-1-3 share the edge between
        // corners 1 and 2.
        idx.insert(idx.end(), {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                               static_cast<GLushort>(b + 2), static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 3)});
    }
    if (!ibo_) glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLushort)), idx.data(),
                 GL_STATIC_DRAW);
    ibo_quads_ = n;
}

// A field is known by its address. The reference returned points into buffers_, so it holds only
// until another buffer is added or removed; draw() uses it within one turn of its loop.
GlMarks::Buffer& GlMarks::buffer_for(const MarkField& field) {
    for (Buffer& b : buffers_)
        if (b.field == &field) return b;
    Buffer b;
    b.field = &field;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    const auto stride = static_cast<GLsizei>(kMarkVertexFloats * sizeof(float));
    const auto at = [](int floats) { return reinterpret_cast<const void*>(static_cast<std::size_t>(floats) * sizeof(float)); };
    // Three floats of position, two of uv and three of life make the offsets 0, 3 and 5. They have
    // to agree with kMarkVertexFloats and with the layout locations in kMarkVertex.
    for (GLuint k = 0; k < 3; ++k) glEnableVertexAttribArray(k);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(3));
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(5));
    glBindVertexArray(0);
    buffers_.push_back(b);
    return buffers_.back();
}

int GlMarks::draw(const FrameView& view, Vec2 fog, bool ldr, Log& log) {
    // Counted even when there is nothing to draw, so that the sweep below still sees old buffers
    // as unused.
    ++frame_;
    quads_ = 0;
    int calls = 0;
    const GLuint prog = view.marks.empty() ? 0 : program(ldr, log);
    if (prog) {
        glUseProgram(prog);
        auto u = [&](const char* n) { return glGetUniformLocation(prog, n); };
        glUniformMatrix4fv(u("u_view_proj"), 1, GL_FALSE, &view.view_projection[0][0]);
        glUniform3fv(u("u_camera"), 1, &view.camera_position[0]);
        glUniform2f(u("u_fog"), fog.x, fog.y);
        const GLint life = u("u_fog_life"), ring = u("u_ring"), color = u("u_color");
        glEnable(GL_BLEND);
        // What lies under a mark, times the mark's colour; the target's alpha stays.
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        // Marks are tested against the road's depth but write none, so marks that cross both
        // darken it.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        // Lifted a little already; the offset keeps it off the road's top where they meet.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        for (const MarkItem& m : view.marks) {
            const MarkField& f = *m.field;
            const int quads = std::min(f.count(), 16384);
            if (quads <= 0) continue;
            Buffer& b = buffer_for(f);
            b.frame = frame_;
            glBindVertexArray(b.vao);
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            if (b.version != f.version()) {
                const std::size_t bytes = static_cast<std::size_t>(quads) * kMarkQuadFloats * sizeof(float);
                if (bytes > b.bytes) {
                    // Room for the whole ring at once, so that it is made only once.
                    b.bytes = std::max(bytes, static_cast<std::size_t>(f.capacity()) * kMarkQuadFloats * sizeof(float));
                    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.bytes), nullptr, GL_DYNAMIC_DRAW);
                }
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.vertices().data());
                b.version = f.version();
            }
            // The index buffer's binding belongs to the vertex array, so the array is bound before
            // this. The explicit bind that follows is needed because ensure_indices() returns
            // early, binding nothing, when the buffer is already large enough.
            ensure_indices(quads);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
            const Vec3 c = srgb_to_linear(m.look.color);
            glUniform4f(color, c.r, c.g, c.b, m.look.color.a);
            glUniform3f(life, m.now_s, m.look.lifetime_s, m.look.fade_s);
            glUniform3f(ring, static_cast<float>(f.newest_serial()), static_cast<float>(f.capacity()),
                        static_cast<float>(kMarkSerialWrap));
            glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
            quads_ += quads;
            ++calls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }
    // Marks of a field gone (a scene left) or faded away give their buffers back.
    for (std::size_t i = 0; i < buffers_.size();) {
        // A freed slot is filled with the last buffer, which has not been looked at yet, so i
        // stays where it is after a removal.
        if (buffers_[i].frame == frame_) {
            ++i;
            continue;
        }
        glDeleteBuffers(1, &buffers_[i].vbo);
        glDeleteVertexArrays(1, &buffers_[i].vao);
        buffers_[i] = buffers_.back();
        buffers_.pop_back();
    }
    return calls;
}

}  // namespace rm
