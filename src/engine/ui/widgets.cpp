/*
 * Gives the interface widgets their behaviour: how their fields are registered by name, how
 * layouts and scalers settle their values, and how sliders, buttons and text fields turn input
 * into actions. Enabling or disabling a widget tells the world's UiSystem, which makes its cached
 * targets or pieces again before it next reads them. Values loaded into the fields are settled in
 * on_create(), which fires no action. Later changes to a slider or a text field store the new
 * state first and then invoke the action. Text limits, lengths and backspace share one UTF-8 step,
 * so they agree on what a character is.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"

namespace rm {

static std::size_t utf8_char_len(std::string_view s, std::size_t i);

// UiSystem keeps the plain pointer given here until widget_off() removes it, so the two calls must
// stay paired.
void PointerWidget::on_enable() { world().ui().widget_on(*this); }
void PointerWidget::on_disable() { world().ui().widget_off(*this); }
// What the painter draws, and where, changes with these.
void UiScaler::on_enable() { world().ui().piece_changed(); }
void UiScaler::on_disable() { world().ui().piece_changed(); }
void RectLayout::on_enable() { world().ui().piece_changed(); }
void RectLayout::on_disable() { world().ui().piece_changed(); }
void Label::on_enable() { world().ui().piece_changed(); }
void Label::on_disable() { world().ui().piece_changed(); }

void UiScaler::describe(TypeBuilder<UiScaler>& t) {
    t.field("reference_resolution", &UiScaler::reference_resolution);
    t.field("match", &UiScaler::match);
    t.field("shorter_side", &UiScaler::shorter_side);
}

// With shorter_side the result does not change when the window is turned: a 1920x1080 reference
// gives 720/1080 = 0.67 for both 720x1280 and 1280x720. Otherwise the width and height ratios are
// blended by match, 0 for width alone and 1 for height alone. A reference below 1 counts as 1,
// which keeps the divisions finite.
float UiScaler::scale_for(Vec2 screen_px) const {
    if (shorter_side)
        return std::min(screen_px.x, screen_px.y) /
               std::max(1.0f, std::min(reference_resolution.x, reference_resolution.y));
    const float wr = screen_px.x / std::max(1.0f, reference_resolution.x);
    const float hr = screen_px.y / std::max(1.0f, reference_resolution.y);
    const float m = std::clamp(match, 0.0f, 1.0f);
    // Blending the logarithms gives a geometric mean: ratios 2 and 0.5 at match 0.5 give 1, where
    // a plain average would give 1.25.
    return std::exp(std::log(wr) * (1 - m) + std::log(hr) * m);
}

void RectLayout::describe(TypeBuilder<RectLayout>& t) {
    t.field("anchor", &RectLayout::anchor);
    t.field("anchor_min", &RectLayout::anchor_min);
    t.field("anchor_max", &RectLayout::anchor_max);
    t.field("pivot", &RectLayout::pivot);
    t.field("position", &RectLayout::position);
    t.field("size", &RectLayout::size);
    // The upright anchors and pivot have no fields here; on_create() derives them from this name
    // or copies the sideways ones.
    t.field("portrait_anchor", &RectLayout::portrait_anchor);
    t.field("portrait_position", &RectLayout::portrait_position);
    t.field("portrait_size", &RectLayout::portrait_size);
}

namespace {

// Sets MIN, MAX and PIVOT from a named anchor; false for a name it does not know.
bool named_anchor(const std::string& name, Vec2& min, Vec2& max, Vec2& pivot) {
    struct Named { const char* name; Vec2 point; };
    static const Named named[] = {
        {"center", {0.5f, 0.5f}}, {"top-left", {0, 0}},    {"top", {0.5f, 0}},     {"top-right", {1, 0}},
        {"left", {0, 0.5f}},      {"right", {1, 0.5f}},    {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},
        {"bottom-right", {1, 1}},
    };
    // Stretching leaves PIVOT as it was, since no single point is named. The points below have y
    // growing downwards, so "top" is y 0.
    if (name == "stretch") {
        min = {0, 0};
        max = {1, 1};
        return true;
    }
    for (const auto& n : named)
        if (name == n.name) {
            min = max = pivot = n.point;
            return true;
        }
    return false;
}

}  // namespace

void RectLayout::on_create() {
    if (!anchor.empty() && !named_anchor(anchor, anchor_min, anchor_max, pivot))
        world().log().warning("UI: unknown anchor '" + anchor + "' on '" + object().path() + "'; centred");
    // Must be worked out before the unset values are filled in below, as kUnset is gone after
    // that. An x of kUnset marks the whole pair as unset.
    has_portrait_ = !portrait_anchor.empty() || portrait_position.x != kUnset || portrait_size.x != kUnset;
    // Copied first, so a missing or unknown portrait anchor keeps the sideways placement, and
    // "stretch" keeps the sideways pivot.
    portrait_anchor_min = anchor_min;
    portrait_anchor_max = anchor_max;
    portrait_pivot = pivot;
    if (!portrait_anchor.empty() &&
        !named_anchor(portrait_anchor, portrait_anchor_min, portrait_anchor_max, portrait_pivot))
        world().log().warning("UI: unknown portrait anchor '" + portrait_anchor + "' on '" + object().path() +
                              "'; as sideways");
    if (portrait_position.x == kUnset) portrait_position = position;
    if (portrait_size.x == kUnset) portrait_size = size;
}

Placement Placement::of(const RectLayout& l, bool portrait) {
    if (portrait && l.has_portrait())
        return {l.portrait_anchor_min, l.portrait_anchor_max, l.portrait_pivot, l.portrait_position, l.portrait_size};
    return {l.anchor_min, l.anchor_max, l.pivot, l.position, l.size};
}

void Label::describe(TypeBuilder<Label>& t) {
    t.field("text", &Label::text);
    t.field("font_size", &Label::font_size);
    t.field("color", &Label::color);
    t.field("align", &Label::align);
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("on_click", &Button::on_click);
    t.field("interactable", &Button::interactable);
    t.op("click", &Button::click);
}

void Button::on_disable() {
    // The base call takes the button off UiSystem's list; without it a disabled button would stay
    // listed there.
    PointerWidget::on_disable();
    // Shown again later, it starts unpressed.
    hovered = false;
    pressed = false;
}

void Button::click() {
    // Checked here because click() is also registered as an operation, so calls need not come from
    // a pointer.
    if (!interactable || !active()) return;
    on_click.invoke(world());
}

void Image::describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("fill_amount", &Image::fill_amount);
    t.field("picture", &Image::picture);
    t.field("override_picture", &Image::override_picture);
    t.field("blocks_pointer", &Image::blocks_pointer);
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("min_value", &Slider::min_value);
    t.field("max_value", &Slider::max_value);
    t.field("whole_numbers", &Slider::whole_numbers);
    t.field("value", &Slider::value_);
    t.field("on_value_changed", &Slider::on_value_changed);
    t.op("set_value", &Slider::set_value);
}

// The range may be read after the value, so the scene's value is clamped once it is all read.
void Slider::on_create() { value_ = clamp(value_); }

float Slider::clamp(float v) const {
    // The ends are sorted because a slider may run backwards (min_value above max_value), and
    // std::clamp needs its low end first.
    const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    // A value that is not a number would stick; take the low end instead.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

void Slider::set_value(float v) {
    const float c = clamp(v);
    // Compared after clamping and rounding, so a drag from 3.2 to 3.4 on a whole-number slider
    // stays at 3 and fires nothing.
    if (c == value_) return;
    value_ = c;
    on_value_changed.invoke(world(), ActionArg::of(value_));
}

void Slider::set_value_without_notify(float v) { value_ = clamp(v); }

// The inverse of the mapping UiSystem uses for a drag. It also holds for a backwards range: from
// 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalized() const {
    const float span = max_value - min_value;
    return span == 0 ? 0 : (value_ - min_value) / span;
}

void TextInput::describe(TypeBuilder<TextInput>& t) {
    t.field("text", &TextInput::text_);
    t.field("character_limit", &TextInput::character_limit);
    t.field("placeholder", &TextInput::placeholder);
    t.field("on_value_changed", &TextInput::on_value_changed);
    t.field("on_end_edit", &TextInput::on_end_edit);
    t.op("set_text", &TextInput::set_text_op);
}

void TextInput::on_create() { set_text_without_notify(std::string(text_)); }

void TextInput::set_text_without_notify(std::string_view t) {
    // A limit of 0 or less means no limit. T may view text_ itself, as from backspace(), because
    // the new string is complete before it is assigned.
    text_ = character_limit > 0 ? std::string(utf8_prefix(t, static_cast<std::size_t>(character_limit))) : std::string(t);
}

void TextInput::set_text(std::string_view t) {
    const std::string before = text_;
    set_text_without_notify(t);
    if (text_ != before) on_value_changed.invoke(world(), ActionArg::of(text_));
}

void TextInput::type(std::string_view utf8) {
    if (utf8.empty()) return;
    // The limit cuts the joined text: with a limit of 5, "abcd" and "xyz" become "abcdx". A field
    // already full stays the same and fires nothing.
    set_text(text_ + std::string(utf8));
}

void TextInput::backspace() {
    if (text_.empty()) return;
    // Drop the last character as utf8_length counts them: a whole UTF-8 sequence, or one byte that
    // is not part of one. (Walking back over continuation bytes alone would also take the letter
    // before a run of stray bytes.)
    std::size_t last = 0;
    for (std::size_t i = 0; i < text_.size(); i += utf8_char_len(text_, i)) last = i;
    set_text(std::string_view(text_).substr(0, last));
}

void TextInput::end_edit() {
    // Cleared before the action runs, so a handler already sees the field as unfocused. The action
    // fires even when the text did not change.
    focused = false;
    on_end_edit.invoke(world(), ActionArg::of(text_));
}

void Text3D::describe(TypeBuilder<Text3D>& t) {
    t.field("text", &Text3D::text);
    t.field("color", &Text3D::color);
    t.field("size", &Text3D::size);
}

// A UTF-8 lead byte and the length of the character it starts; 1 for a byte that starts none.
static std::size_t utf8_char_len(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 110 for two bytes, 1110 for three, 11110 for
    // four.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return 1;
    // Each following byte must look like 10xxxxxx; if one does not, the lead byte counts alone and
    // the next step starts right after it.
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += utf8_char_len(s, i)) ++n;
    return n;
}

// Cuts between characters, never inside one: two characters of "aéb" are three bytes. The result
// views S and is valid only as long as its bytes are; an N beyond the length gives all of S.
std::string_view utf8_prefix(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < s.size(); ++k) i += utf8_char_len(s, i);
    return s.substr(0, i);
}

}  // namespace rm
