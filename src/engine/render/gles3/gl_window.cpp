/*
 * Owns one SDL window and its GL context from open() until destruction. open() has to succeed
 * before the other methods are called, since they hand window_ to SDL unchecked or read from the
 * current context. A frame is drawn into the back buffer, may be read back by save_png(), and then
 * goes on screen with present().
 */
#include "engine/render/gles3/gl_window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace rm {

GlWindow::~GlWindow() {
    // The context goes first because it was made for this window. The null checks cover an open()
    // that failed halfway or never ran.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

bool GlWindow::open(const WindowOptions& o, std::string& error) {
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The 3D scene has its own target with depth; the window only takes the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval applies to the current context, hence after MakeCurrent. SDL returns 0 on
    // success, so a refused vsync leaves paced_ false.
    paced_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

Vec2 GlWindow::drawable_px() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GlWindow::present() { SDL_GL_SwapWindow(window_); }

void GlWindow::toggle_fullscreen() {
    // FULLSCREEN_DESKTOP contains the plain FULLSCREEN bit, so either mode counts as full.
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool GlWindow::save_png(const std::string& file, std::string& error) const {
    const Vec2 px = drawable_px();
    const int w = static_cast<int>(px.x), h = static_cast<int>(px.y);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; the picture's at the top. The window has no alpha to keep.
    std::vector<unsigned char> rows(pixels.size());
    // With h = 720, row 0 of the picture comes from GL row 719.
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<std::size_t>(h - 1 - y) * w * 4], static_cast<std::size_t>(w) * 4,
                    &rows[static_cast<std::size_t>(y) * w * 4]);
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    if (!stbi_write_png(file.c_str(), w, h, 4, rows.data(), w * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace rm
