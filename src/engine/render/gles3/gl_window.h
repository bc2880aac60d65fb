#pragma once
// The game's window: SDL with an OpenGL ES 3.0 context, resizable, with a fullscreen toggle and a
// way to save what was drawn as a PNG.
#include <string>

#include "engine/core/math.h"

struct SDL_Window;

namespace rm {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;  // pace frames by the display; off for tests and benchmarks
    std::string title = "Roadmere";
};

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // SDL's video must be started. False with ERROR when no window or no ES 3 context can be had.
    bool open(const WindowOptions& options, std::string& error);
    SDL_Window* sdl() const { return window_; }
    void* gl_context() const { return context_; }
    // The drawable size in pixels (more than the window's size on a high-density screen).
    Vec2 drawable_px() const;
    void present();
    void toggle_fullscreen();
    // Whether the display paces present() (else the caller should).
    bool paced() const { return paced_; }
    // Writes what has been drawn this frame (before present) to FILE as a PNG.
    bool save_png(const std::string& file, std::string& error) const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool paced_ = false;
};

}  // namespace rm
