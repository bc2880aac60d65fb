#include "engine/render/gles3/ui_painter.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <stb_image.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace rm {

namespace {

// Latin-1 and Latin Extended-A hold every letter of German, English and Turkish (ä ö ü ß ç ğ ı İ
// ş); the rest are the dashes, quotes, ellipsis, euro sign and arrows that texts tend to use.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x2190, 0x2193, 0};

// Base font sizes at a 1080-pixel-high window; the atlas is built for the window's scale.
constexpr float kFontSizes[3] = {30, 60, 120};

ImU32 to_u32(const Color& c) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}
Color mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
ImVec2 iv(Vec2 v) { return {v.x, v.y}; }

// What a button looks like right now: lighter under the pointer, darker while pressed, faded
// when it cannot be used.
Color button_color(Color c, const Button& b) {
    if (!b.interactable) {
        const float g = luma(c);
        Color grey{g, g, g, c.a};
        c = mix(c, grey, 0.6f);
        c.a *= 0.55f;
    } else if (b.pressed) {
        c = {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a};
    } else if (b.hovered) {
        c = mix(c, Color{1, 1, 1, c.a}, 0.18f);
    }
    return c;
}

// The one look of every panel and button: rounded, on a soft shadow that falls a little down,
// with a faint sheen on a button's upper half. A pressed button sinks onto its shadow.
//
// The shadow is one picture in the font atlas, a rounded corner's falloff drawn in nine pieces
// (corners as they are, edges and middle stretched): one layer of blended pixels where three
// rounded rectangles of growing size and fading strength were, which on a software renderer cost
// a tenth of a drive's frame.
constexpr int kShadowPx = 48;           // the picture's side: four corners of 24 pixels
constexpr float kShadowRoundShare = 0.6f;  // of a corner piece, the rounding's share (18 of 30 at a button's)

// The picture: full strength inside a rounded rectangle, falling off smoothly over the rest of
// each corner piece; into AT, STRIDE bytes a row, as coverage (one byte a pixel) or as white with
// that alpha (four).
void draw_shadow_picture(unsigned char* at, int stride, int bytes_per_px) {
    const float half = kShadowPx * 0.5f;
    for (int y = 0; y < kShadowPx; ++y)
        for (int x = 0; x < kShadowPx; ++x) {
            // Mirrored into the four corners; 0 at the picture's edge, 1 at its middle lines.
            const float u = std::min(x + 0.5f, kShadowPx - x - 0.5f) / half;
            const float v = std::min(y + 0.5f, kShadowPx - y - 0.5f) / half;
            const float du = 1 - u, dv = 1 - v;
            const float out = std::sqrt(du * du + dv * dv) - kShadowRoundShare;  // past the rounding
            const float t = std::clamp(out / (1 - kShadowRoundShare), 0.0f, 1.0f);
            const float a = 1 - t * t * (3 - 2 * t);
            unsigned char* p = at + y * stride + x * bytes_per_px;
            const auto value = static_cast<unsigned char>(std::lround(a * 255));
            if (bytes_per_px == 1) p[0] = value;
            else p[0] = p[1] = p[2] = 255, p[3] = value;
        }
}

void paint_soft_shadow(ImDrawList& dl, const float uv[4], Vec2 min, Vec2 max, float rounding, float s, float strength) {
    const float drop = 6.0f * s, grow = 12.0f * s;
    const ImVec2 a{min.x - grow, min.y - grow + drop}, b{max.x + grow, max.y + grow + drop};
    // A corner piece holds the rounding and the falloff (the whole of GROW, however little the
    // rounding), no more than half the shadow's side.
    const float k = std::min({std::max(rounding + grow, grow / (1 - kShadowRoundShare)), (b.x - a.x) * 0.5f,
                              (b.y - a.y) * 0.5f});
    const float xs[4] = {a.x, a.x + k, b.x - k, b.x}, ys[4] = {a.y, a.y + k, b.y - k, b.y};
    const float mu = (uv[0] + uv[2]) * 0.5f, mv = (uv[1] + uv[3]) * 0.5f;
    const float us[4] = {uv[0], mu, mu, uv[2]}, vs[4] = {uv[1], mv, mv, uv[3]};
    const ImU32 col = IM_COL32(0, 0, 0, static_cast<int>(strength * 42.0f));
    dl.PrimReserve(9 * 6, 9 * 4);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            dl.PrimRectUV({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, col);
}

}  // namespace

std::string find_ui_font() {
    namespace fs = std::filesystem;
    if (const char* f = std::getenv("ROADMERE_FONT"); f && *f && fs::exists(f)) return f;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/system/fonts/DejaVuSans.ttf"})
        if (fs::exists(p)) return p;
    return {};
}

UiPainter::~UiPainter() { shutdown(); }

bool UiPainter::init(SDL_Window* window, void* gl_context, std::string& error) {
    font_path_ = find_ui_font();
    if (font_path_.empty()) {
        error = "DejaVu Sans not found (install fonts-dejavu-core, or set ROADMERE_FONT to a .ttf file)";
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini: there are no ImGui windows to remember
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_InitForOpenGL(window, gl_context);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    started_ = true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    ensure_fonts({static_cast<float>(w), static_cast<float>(h)});
    return true;
}

void UiPainter::shutdown() {
    if (!started_) return;
    if (atlas_texture_) glDeleteTextures(1, &atlas_texture_);
    atlas_texture_ = 0;
    for (auto& [name, file] : image_files_)
        if (file.texture) glDeleteTextures(1, &file.texture);
    image_files_.clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    started_ = false;
}

void UiPainter::ensure_fonts(Vec2 screen_px) {
    // The scale a 1920x1080 layout is drawn at, as a UiScaler with match 0.5 works it out.
    const float scale = std::sqrt(std::max(1.0f, screen_px.x) / 1920.0f * std::max(1.0f, screen_px.y) / 1080.0f);
    if (font_scale_ > 0 && std::abs(scale / font_scale_ - 1) < 0.15f) return;
    const bool first = font_scale_ == 0;
    font_scale_ = scale;

    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    for (int i = 0; i < 3; ++i) {
        ImFontConfig cfg;
        const float px = std::max(12.0f, std::round(kFontSizes[i] * scale));
        cfg.OversampleH = px < 40 ? 2 : 1;  // sub-pixel placement matters for small text only
        cfg.OversampleV = 1;
        fonts_[i] = io.Fonts->AddFontFromFileTTF(font_path_.c_str(), px, &cfg, kGlyphs);
    }
    shadow_rect_ = io.Fonts->AddCustomRectRegular(kShadowPx, kShadowPx);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
#ifdef __EMSCRIPTEN__  // WebGL 2 has no texture swizzle: the atlas goes up as RGBA there
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    const int bytes_per_px = 4;
#else
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    const int bytes_per_px = 1;
#endif
    if (const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(shadow_rect_); r && r->IsPacked()) {
        draw_shadow_picture(pixels + (static_cast<std::size_t>(r->Y) * w + r->X) * bytes_per_px, w * bytes_per_px, bytes_per_px);
        ImVec2 uv0, uv1;
        io.Fonts->CalcCustomRectUV(r, &uv0, &uv1);
        shadow_uv_[0] = uv0.x;
        shadow_uv_[1] = uv0.y;
        shadow_uv_[2] = uv1.x;
        shadow_uv_[3] = uv1.y;
    }
    if (!atlas_texture_) glGenTextures(1, &atlas_texture_);
    GLint last = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    glBindTexture(GL_TEXTURE_2D, atlas_texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
#endif
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One channel of coverage read as white with that alpha: a quarter of the memory of RGBA.
#ifndef __EMSCRIPTEN__
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    if (first) {
        // The OpenGL backend makes its own RGBA copy of the atlas with its device objects; ours
        // replaces it.
        ImGui_ImplOpenGL3_CreateDeviceObjects();
        ImGui_ImplOpenGL3_DestroyFontsTexture();
    }
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlas_texture_)));
    io.Fonts->ClearTexData();
}

ImFont* UiPainter::large_font() const { return fonts_[2]; }

ImFont* UiPainter::font_for(float px) const {
    // The smallest font that is not much smaller than asked for: drawn a little larger it stays
    // crisp; drawn much larger it blurs.
    for (ImFont* f : fonts_)
        if (f && f->FontSize * 1.2f >= px) return f;
    return fonts_[2];
}

void UiPainter::ensure_pictures(World& world) {
    if (pictures_from_ == &world.content()) return;
    pictures_from_ = &world.content();
    pictures_.load(world.content(), world.log());
    warned_pictures_.clear();
}

const UiPainter::ImageFile* UiPainter::image_file(World& world, const std::string& name) {
    if (auto it = image_files_.find(name); it != image_files_.end()) return it->second.texture ? &it->second : nullptr;
    ImageFile& file = image_files_[name];
    const std::filesystem::path found = picture_file(world.content(), name);
    if (found.empty()) return nullptr;
    {
        const std::string path = found.string();
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!pixels) {
            world.log().warning("RENDER: the picture file '" + path + "' cannot be read: " + stbi_failure_reason());
            return nullptr;
        }
        GLint last = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
        glGenTextures(1, &file.texture);
        glBindTexture(GL_TEXTURE_2D, file.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
        stbi_image_free(pixels);
        file.aspect = static_cast<float>(w) / static_cast<float>(std::max(1, h));
        return &file;
    }
    return nullptr;
}

void UiPainter::draw(World& world, Vec2 screen_px) {
    ensure_fonts(screen_px);
    ensure_pictures(world);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Our layout works in framebuffer pixels, so ImGui does too.
    io.DisplaySize = ImVec2(screen_px.x, screen_px.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    io_screen_ = screen_px;
    for (const UiPiece& piece : world.ui().pieces()) paint(world, piece, dl);
    paint_fade(world, screen_px);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::paint_fade(World& world, Vec2 screen_px) {
    // A new screen comes up out of the dark: over a fifth of a second, or eight frames where
    // frames come slower than that, so a slow machine still sees the screen it asked for.
    constexpr double kFadeS = 0.2;
    constexpr int kFadeFrames = 8;
    const double now = ImGui::GetTime();
    if (world.active_scene().name != fade_scene_ || world.active_scene().build_index != fade_index_) {
        fade_scene_ = world.active_scene().name;
        fade_index_ = world.active_scene().build_index;
        fade_started_s_ = now;
        fade_frames_ = 0;
    }
    const double t = std::max((now - fade_started_s_) / kFadeS, static_cast<double>(fade_frames_) / kFadeFrames);
    ++fade_frames_;
    if (t >= 1) return;
    const int alpha = static_cast<int>((1 - t) * (1 - t) * 255);
    ImGui::GetForegroundDrawList()->AddRectFilled({0, 0}, iv(screen_px), IM_COL32(11, 15, 22, alpha));
}

void UiPainter::paint(World& world, const UiPiece& piece, ImDrawList& dl) {
    const SceneObject& o = *piece.object;
    Image* const image = piece.image;
    Label* const label = piece.label;
    Button* const button = piece.button;
    Slider* const slider = piece.slider;
    TextInput* const field = piece.field;

    const Rect r = world.ui().rect_of(piece);
    const float s = world.ui().scale_of(piece);
    const Vec2 size = r.size();
    if (size.x <= 0 || size.y <= 0) return;
    const Vec2 screen = io_screen_;
    // A picture of the whole screen is a backdrop: square, with light from above.
    const bool backdrop = size.x >= screen.x - 1 && size.y >= screen.y - 1;
    const bool thin = size.y < 24.0f * s || size.x < 24.0f * s;  // bars, knobs, progress lines
    float rounding = 0.0f;
    if (button || field) rounding = std::min(18.0f * s, size.y * 0.5f);
    else if (image && !backdrop && !thin) rounding = std::min(26.0f * s, size.y * 0.25f);

    if (image) {
        const Color c = button ? button_color(image->color, *button) : image->color;
        const float fill = std::clamp(image->fill_amount, 0.0f, 1.0f);
        const Vec2 fill_max(r.min.x + size.x * fill, r.max.y);
        const std::string& name = image->shown_picture();
        const Picture* pic = name.empty() ? nullptr : pictures_.find(name);
        const ImageFile* file = name.empty() || pic ? nullptr : image_file(world, name);
        if (!name.empty() && !pic && !file && warned_pictures_.find("|" + name + "|") == std::string::npos) {
            warned_pictures_ += "|" + name + "|";
            world.log().warning("RENDER: no picture named '" + name + "' in pictures.json (on '" + o.path() + "')");
        }
        const bool solid = !pic && !file && fill >= 1 && c.a > 0.05f;
        if (file) {
            // Cover the rectangle, cutting the picture's overflow off evenly on both sides.
            const float want = size.x / size.y;
            Vec2 uv0(0, 0), uv1(1, 1);
            if (file->aspect > want) {
                const float cut = (1 - want / file->aspect) * 0.5f;
                uv0.x = cut;
                uv1.x = 1 - cut;
            } else {
                const float cut = (1 - file->aspect / want) * 0.5f;
                uv0.y = cut;
                uv1.y = 1 - cut;
            }
            dl.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(file->texture)), iv(r.min), iv(r.max),
                               iv(uv0), iv(uv1), to_u32(c), std::min(18.0f * s, size.y * 0.25f));
        }
        if (solid && !backdrop && !thin && c.a > 0.5f)
            paint_soft_shadow(dl, shadow_uv_, r.min, r.max, rounding, s, button && button->pressed ? 0.5f : 1.0f);
        if (solid && backdrop) {
            const Color top = mix(c, Color{1, 1, 1, c.a}, 0.10f);
            const Color bottom{c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, c.a};
            dl.AddRectFilledMultiColor(iv(r.min), iv(r.max), to_u32(top), to_u32(top), to_u32(bottom), to_u32(bottom));
        } else if (fill > 0 && !file) {
            if (pic) {
                dl.PushClipRect(iv(r.min), iv(fill_max), true);
                paint_picture(dl, *pic, r.min, r.max, c);
                dl.PopClipRect();
            } else {
                dl.AddRectFilled(iv(r.min), iv(fill_max), to_u32(c), fill < 1 ? 0.0f : rounding);
                if (button && fill >= 1 && !thin) {
                    // The sheen, and a rim of light along the top edge.
                    dl.AddRectFilled(iv(r.min), {r.max.x, r.min.y + size.y * 0.5f}, IM_COL32(255, 255, 255, 22), rounding,
                                     ImDrawFlags_RoundCornersTop);
                    dl.AddRect(iv(r.min), iv(r.max), IM_COL32(255, 255, 255, button->interactable ? 40 : 15), rounding, 0,
                               std::max(1.0f, 2.0f * s));
                }
            }
        }
    } else if (button && button->interactable && (button->hovered || button->pressed)) {
        dl.AddRectFilled(iv(r.min), iv(r.max), button->pressed ? IM_COL32(0, 0, 0, 60) : IM_COL32(255, 255, 255, 40),
                         rounding);
    }

    if (slider) {
        const float t = std::clamp(slider->normalized(), 0.0f, 1.0f);
        const float cy = r.center().y;
        const float track = std::max(4.0f, size.y * 0.28f);
        const float knob = std::max(6.0f, size.y * 0.45f);
        const float x = r.min.x + size.x * t;
        dl.AddRectFilled({r.min.x, cy - track / 2}, {r.max.x, cy + track / 2}, IM_COL32(38, 43, 54, 230), track / 2);
        dl.AddRectFilled({r.min.x, cy - track / 2}, {x, cy + track / 2}, IM_COL32(74, 163, 255, 255), track / 2);
        dl.AddCircleFilled({x, cy + knob * 0.08f}, knob, IM_COL32(0, 0, 0, 70));
        dl.AddCircleFilled({x, cy}, knob, IM_COL32(250, 250, 252, 255));
        dl.AddCircle({x, cy}, knob * 0.55f, IM_COL32(74, 163, 255, 255), 0, std::max(1.5f, knob * 0.16f));
    }

    if (field) {
        Color back = image ? image->color : Color{0.97f, 0.97f, 0.98f, 1};
        if (!image) dl.AddRectFilled(iv(r.min), iv(r.max), to_u32(back), rounding);
        dl.AddRect(iv(r.min), iv(r.max), field->focused ? IM_COL32(74, 163, 255, 255) : IM_COL32(120, 128, 140, 200),
                   rounding, 0, std::max(1.5f, (field->focused ? 4.0f : 2.0f) * s));
        const float px = size.y * 0.5f;
        const float pad = size.y * 0.28f;
        const bool dark_back = luma(back) < 0.5f;
        const std::string& shown = field->text().empty() ? field->placeholder : field->text();
        const ImU32 col = field->text().empty() ? IM_COL32(140, 146, 156, 255)
                                                : (dark_back ? IM_COL32(245, 245, 245, 255) : IM_COL32(24, 28, 36, 255));
        ImFont* f = font_for(px);
        const float width = f->CalcTextSizeA(px, FLT_MAX, 0, shown.c_str()).x;
        const float room = size.x - pad * 2;
        // A text longer than the field shows its end, where the typing happens.
        const float x = width > room && !field->text().empty() ? r.max.x - pad - width : r.min.x + pad;
        dl.PushClipRect({r.min.x + pad * 0.5f, r.min.y}, {r.max.x - pad * 0.5f, r.max.y}, true);
        dl.AddText(f, px, {x, r.center().y - px * 0.55f}, col, shown.c_str());
        if (field->focused && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
            const float cx = field->text().empty() ? r.min.x + pad : x + width + 2;
            dl.AddLine({cx, r.center().y - px * 0.5f}, {cx, r.center().y + px * 0.5f},
                       dark_back ? IM_COL32(245, 245, 245, 255) : IM_COL32(24, 28, 36, 255), std::max(1.5f, 2.5f * s));
        }
        dl.PopClipRect();
    }

    if (label && !label->text.empty()) {
        const float px = std::max(6.0f, label->font_size * s);
        const Color c = button && !button->interactable ? Color{label->color.r, label->color.g, label->color.b,
                                                                label->color.a * 0.6f}
                                                        : label->color;
        paint_text(dl, label->text, px, r.min, r.max, label->align, to_u32(c), true, luma(c) > 0.6f && c.a > 0.5f);
    }
}

void UiPainter::paint_text(ImDrawList& dl, const std::string& text, float px, const Vec2& min, const Vec2& max,
                           const std::string& align, unsigned color, bool wrap, bool shadow) {
    ImFont* f = font_for(px);
    const float scale = px / f->FontSize;
    const float width = max.x - min.x;
    // Break into lines that fit the width, at spaces where it can.
    struct Line {
        const char* begin;
        const char* end;
    };
    Line lines[64];
    int n = 0;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && n < 64) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = nl ? nl : end;
        const char* brk = wrap && width > px ? f->CalcWordWrapPositionA(scale, p, stop, width) : stop;
        if (brk <= p) brk = p + 1;
        lines[n++] = {p, brk};
        p = brk;
        while (p < end && *p == ' ') ++p;
        if (p < end && *p == '\n' && p == stop) ++p;
    }
    const float line_h = px * 1.12f;
    float y = (min.y + max.y) * 0.5f - line_h * static_cast<float>(n) * 0.5f + (line_h - px) * 0.5f;
    for (int i = 0; i < n; ++i, y += line_h) {
        const char* b = lines[i].begin;
        const char* e = lines[i].end;
        while (e > b && e[-1] == ' ') --e;
        const float w = f->CalcTextSizeA(px, FLT_MAX, 0, b, e).x;
        float x = min.x;
        if (align == "center") x = (min.x + max.x - w) * 0.5f;
        else if (align == "right") x = max.x - w;
        if (shadow) dl.AddText(f, px, {x + px * 0.04f, y + px * 0.06f}, IM_COL32(0, 0, 0, 90), b, e);
        dl.AddText(f, px, {x, y}, color, b, e);
    }
}

void UiPainter::paint_picture(ImDrawList& dl, const Picture& pic, Vec2 min, Vec2 max, const Color& tint) {
    Vec2 size = max - min;
    if (pic.aspect > 0) {
        // Fit inside the rectangle, keeping the picture's shape.
        const Vec2 fit = size.x / size.y > pic.aspect ? Vec2(size.y * pic.aspect, size.y) : Vec2(size.x, size.x / pic.aspect);
        min += (size - fit) * 0.5f;
        size = fit;
    }
    auto at = [&](Vec2 u) { return ImVec2(min.x + u.x * size.x, min.y + u.y * size.y); };
    const float h = size.y;
    for (const PictureShape& sh : pic.shapes) {
        const ImU32 col = to_u32(mul(sh.color, tint));
        switch (sh.kind) {
            case PictureShape::Kind::rect:
                dl.AddRectFilled(at(sh.points[0]), at(sh.points[1]), col, sh.rounding * h);
                break;
            case PictureShape::Kind::circle: dl.AddCircleFilled(at(sh.points[0]), sh.radius * h, col); break;
            case PictureShape::Kind::ring: dl.AddCircle(at(sh.points[0]), sh.radius * h, col, 0, sh.width * h); break;
            case PictureShape::Kind::poly: {
                ImVec2 pts[64];
                const int n = std::min<int>(64, static_cast<int>(sh.points.size()));
                float area = 0;
                for (int i = 0; i < n; ++i) {
                    pts[i] = at(sh.points[i]);
                    const Vec2& a = sh.points[i];
                    const Vec2& b = sh.points[(i + 1) % n];
                    area += a.x * b.y - b.x * a.y;
                }
                // ImGui's anti-aliased fill wants one winding; take the points either way round.
                if (area < 0) std::reverse(pts, pts + n);
                // Shapes built of several polys that touch (a crescent) would show their seams
                // through the soft edges, so polys are filled sharp.
                const ImDrawListFlags flags = dl.Flags;
                dl.Flags &= ~ImDrawListFlags_AntiAliasedFill;
                dl.AddConvexPolyFilled(pts, n, col);
                dl.Flags = flags;
                break;
            }
            case PictureShape::Kind::line: {
                ImVec2 pts[64];
                const int n = std::min<int>(64, static_cast<int>(sh.points.size()));
                for (int i = 0; i < n; ++i) pts[i] = at(sh.points[i]);
                dl.AddPolyline(pts, n, col, 0, sh.width * h);
                break;
            }
            case PictureShape::Kind::text: {
                const float px = sh.size * h;
                ImFont* f = font_for(px);
                const ImVec2 ts = f->CalcTextSizeA(px, FLT_MAX, 0, sh.text.c_str());
                const ImVec2 c = at(sh.points[0]);
                dl.AddText(f, px, {c.x - ts.x * 0.5f, c.y - ts.y * 0.5f}, col, sh.text.c_str());
                break;
            }
        }
    }
}

}  // namespace rm
