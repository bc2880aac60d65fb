#pragma once
// User-interface widgets. Each is a component on an object that also carries a RectLayout; the
// UiSystem places them, routes the pointers and keys to them, and the renderer draws them in tree
// order (later objects on top). The widgets that take a pointer (Button, Slider, TextInput and
// Image) tell the UiSystem when they become active and stop being active.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {

template <class T>
class TypeBuilder;

struct Rect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A widget that takes the pointer: known to the UiSystem while it is active.
class PointerWidget : public Component {
public:
    void on_enable() override;
    void on_disable() override;
};

// Scales the interface under it from a reference resolution to the window: the factor blends the
// width and height ratios (match 0: width only, 1: height only), so a layout keeps its proportions
// on a phone and on a desktop. With shorter_side the factor follows the window's shorter side
// alone (against the reference's shorter side): a layout made to fit a square of that side fits
// any window, held sideways or upright, and its text stays the same size on both.
class UiScaler : public Component {
public:
    Vec2 reference_resolution{1920, 1080};
    float match = 0.5f;
    bool shorter_side = false;
    static void describe(TypeBuilder<UiScaler>& t);
    float scale_for(Vec2 screen_px) const;
    void on_enable() override;
    void on_disable() override;
};

// Where a widget sits in its parent's rectangle, in reference-resolution units. Screen y grows
// downwards. With anchor_min == anchor_max the widget has SIZE and sits at POSITION from the anchor
// point; with a stretched anchor, SIZE is added to the stretched extent.
//
// A layout may say where the widget goes on a window taller than it is wide (a phone held
// upright): portrait_anchor, portrait_position and portrait_size, each falling back to the
// sideways value when not given. A widget with none of them sits the same way on both.
class RectLayout : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    // "center", "top-left", "top", "top-right", "left", "right", "bottom-left", "bottom",
    // "bottom-right" or "stretch": sets both anchors (and the pivot) at once.
    std::string anchor;
    std::string portrait_anchor;
    Vec2 portrait_position{kUnset, kUnset};
    Vec2 portrait_size{kUnset, kUnset};
    // Worked out from the above when the layout is made.
    Vec2 portrait_anchor_min{0.5f, 0.5f};
    Vec2 portrait_anchor_max{0.5f, 0.5f};
    Vec2 portrait_pivot{0.5f, 0.5f};
    bool has_portrait() const { return has_portrait_; }
    static void describe(TypeBuilder<RectLayout>& t);
    void on_create() override;
    void on_enable() override;
    void on_disable() override;

private:
    static constexpr float kUnset = -1e30f;
    bool has_portrait_ = false;
};

// Where a layout puts its widget on a window of one shape: the sideways values or the upright ones.
struct Placement {
    Vec2 anchor_min, anchor_max, pivot, position, size;
    static Placement of(const RectLayout& l, bool portrait);
};

class Label : public Component {
public:
    std::string text;
    float font_size = 36;  // reference units
    Color color{1, 1, 1, 1};
    std::string align = "center";  // left, center, right
    static void describe(TypeBuilder<Label>& t);
    void set_text(std::string t) { text = std::move(t); }
    void on_enable() override;
    void on_disable() override;
};

class Button : public PointerWidget {
public:
    ActionList on_click;
    bool interactable = true;
    static void describe(TypeBuilder<Button>& t);
    // What a completed press and release does.
    void click();
    bool hovered = false;  // for drawing feedback
    bool pressed = false;
    void on_disable() override;
};

class Image : public PointerWidget {
public:
    Color color{1, 1, 1, 1};
    float fill_amount = 1.0f;       // 0..1, filled from the left
    std::string picture;            // the base picture (a name of the picture table)
    std::string override_picture;   // shown instead of the base picture when set
    bool blocks_pointer = true;     // a shown image stops clicks from reaching what lies beneath
    static void describe(TypeBuilder<Image>& t);
    const std::string& shown_picture() const { return override_picture.empty() ? picture : override_picture; }
};

class Slider : public PointerWidget {
public:
    float min_value = 0;
    float max_value = 1;
    bool whole_numbers = false;
    ActionList on_value_changed;
    static void describe(TypeBuilder<Slider>& t);
    float value() const { return value_; }
    // Clamps into the range (and rounds with whole numbers); runs on_value_changed when it changed.
    void set_value(float v);
    void set_value_without_notify(float v);
    float normalized() const;
    void on_create() override;

private:
    float clamp(float v) const;
    float value_ = 0;
};

class TextInput : public PointerWidget {
public:
    int character_limit = 0;  // in characters (UTF-8 code points); 0: no limit
    ActionList on_value_changed;
    ActionList on_end_edit;
    static void describe(TypeBuilder<TextInput>& t);
    const std::string& text() const { return text_; }
    // Cuts to the character limit; runs on_value_changed when it changed.
    void set_text(std::string_view t);
    void set_text_without_notify(std::string_view t);
    void set_text_op(std::string t) { set_text(t); }
    // Typing: appends what fits, or removes the last character.
    void type(std::string_view utf8);
    void backspace();
    void end_edit();
    bool focused = false;
    std::string placeholder;
    void on_create() override;

private:
    std::string text_;
};

// Text in the 3D world (the number plate).
class Text3D : public Component {
public:
    std::string text;
    Color color{0, 0, 0, 1};
    float size = 0.2f;  // letter height in metres
    static void describe(TypeBuilder<Text3D>& t);
};

// Counts the characters (code points) of a UTF-8 text; bytes that do not form valid UTF-8 count
// one each.
std::size_t utf8_length(std::string_view s);
// The first N characters of S, never splitting a character.
std::string_view utf8_prefix(std::string_view s, std::size_t n);

}  // namespace rm
