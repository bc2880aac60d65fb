#pragma once
// Marks on the ground (tyre marks, tracks in snow) for the OpenGL ES 3 renderer: each GroundMarks
// is one buffer on the GPU, sent again only when its marks changed, and one draw call that
// multiplies what is already drawn under the marks by their colour. The marks fade with their
// age and before the ring takes them again in the vertex program, so a standing car costs no
// upload at all.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace rm {

class Log;
class MarkField;
struct FrameView;

class GlMarks {
public:
    GlMarks() = default;
    ~GlMarks() { shutdown(); }
    GlMarks(const GlMarks&) = delete;
    GlMarks& operator=(const GlMarks&) = delete;

    // Draws VIEW's marks into the bound target over its depth (opaque meshes drawn, depth
    // written), with FOG (start metres, 1 / its length) and LDR when the target holds display
    // colours. Leaves blending off, depth writes and face culling on. Returns the draw calls made.
    int draw(const FrameView& view, Vec2 fog, bool ldr, Log& log);
    // Needs the GL context; safe to call twice.
    void shutdown();
    // Quads drawn in the last draw().
    int quads() const { return quads_; }

private:
    struct Buffer {
        const MarkField* field = nullptr;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0;
        std::size_t bytes = 0;  // the buffer's size on the GPU
        unsigned frame = 0;     // the last frame it was drawn in
    };
    GLuint program(bool ldr, Log& log);
    Buffer& buffer_for(const MarkField& field);
    void ensure_indices(int quads);

    GLuint programs_[2] = {};
    bool failed_[2] = {};
    GLuint ibo_ = 0;
    int ibo_quads_ = 0;
    std::vector<Buffer> buffers_;
    unsigned frame_ = 0;
    int quads_ = 0;
};

}  // namespace rm
