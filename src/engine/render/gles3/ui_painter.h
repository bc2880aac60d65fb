#pragma once
// Draws the engine's widgets — images, pictures, labels, buttons, sliders, text fields — at the
// rectangles their layouts give, through Dear ImGui's draw lists (ImGui only draws here; the
// widget model, the layout and the pointer routing are the engine's own). Fonts are DejaVu Sans
// with every letter of German, English and Turkish, built for the window's size and rebuilt when
// it changes a lot, so text is sharp on a phone-sized window and on a desktop one.
#include <map>
#include <string>

#include "engine/core/math.h"
#include "engine/render/pictures.h"

struct SDL_Window;
struct ImFont;
struct ImDrawList;

namespace rm {

class World;
class SceneObject;
struct UiPiece;
class ContentLibrary;
class Log;

class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Starts ImGui's SDL and OpenGL ES 3 backends for WINDOW; false with ERROR (no font found).
    bool init(SDL_Window* window, void* gl_context, std::string& error);
    void shutdown();

    // Draws WORLD's interface over the current framebuffer, which is SCREEN_PX pixels.
    void draw(World& world, Vec2 screen_px);

    // The font atlas (alpha in every channel's place) and the largest font, for 3D text.
    unsigned atlas_texture() const { return atlas_texture_; }
    ImFont* large_font() const;
    const PictureLibrary& pictures() const { return pictures_; }

private:
    void ensure_fonts(Vec2 screen_px);
    void ensure_pictures(World& world);
    ImFont* font_for(float px) const;
    void paint(World& world, const UiPiece& piece, ImDrawList& dl);
    void paint_fade(World& world, Vec2 screen_px);
    void paint_text(ImDrawList& dl, const std::string& text, float px, const Vec2& min, const Vec2& max,
                    const std::string& align, unsigned color, bool wrap, bool shadow);
    void paint_picture(ImDrawList& dl, const Picture& p, Vec2 min, Vec2 max, const Color& tint);
    // A picture that is an image file: content/pictures/NAME.jpg (or .png), rendered by the
    // project's tools (the mode menu's tiles); loaded once, nullptr when there is none.
    struct ImageFile {
        unsigned texture = 0;
        float aspect = 1;
    };
    const ImageFile* image_file(World& world, const std::string& name);

    bool started_ = false;
    Vec2 io_screen_{0, 0};  // the window being painted, in pixels
    // The screen the fade-in is for, when it began (ImGui's clock) and the frames drawn since.
    std::string fade_scene_;
    int fade_index_ = -2;
    double fade_started_s_ = 0;
    int fade_frames_ = 0;
    std::string font_path_;
    float font_scale_ = 0;  // the window scale the fonts were built for
    ImFont* fonts_[3] = {nullptr, nullptr, nullptr};
    unsigned atlas_texture_ = 0;
    // Where the soft shadow's picture lies in the atlas (see paint_soft_shadow), in texture units.
    int shadow_rect_ = -1;
    float shadow_uv_[4] = {0, 0, 0, 0};
    PictureLibrary pictures_;
    const ContentLibrary* pictures_from_ = nullptr;
    std::string warned_pictures_;  // names said to be missing, one log line each
    std::map<std::string, ImageFile, std::less<>> image_files_;  // texture 0: tried, none there
};

// Where DejaVu Sans is: $ROADMERE_FONT, else the usual system places; empty if nowhere.
std::string find_ui_font();

}  // namespace rm
