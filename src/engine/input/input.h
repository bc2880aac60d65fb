#pragma once
// Input state for one frame: the pointers (the mouse, and every finger on a touch screen, each a
// pointer of its own from touch-down to touch-up) and keys by name. Backends (scripted for
// scenarios and tests, SDL for the window) feed events between frames; begin_frame() clears what
// only lasts one frame. Key names are lower case: "w", "a", "space", "escape", "up",
// "left", "return", "f11", ...; a gamepad's buttons are keys as well: "pad_a", "pad_start",
// "pad_dpad_up", "pad_leftshoulder", "pad_lefttrigger" (a trigger past half way), ... (bindings.h
// lists them all).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/bindings.h"
#include "engine/input/tilt.h"

namespace rm {

// Which pointer: the mouse, or a finger by the id its touch screen gave it (SDL's finger id; on
// the web the same through SDL's touch events). An id is only unique while its finger is down.
struct PointerId {
    bool finger = false;
    std::int64_t id = 0;  // 0 for the mouse
    bool operator==(const PointerId&) const = default;
};

struct PointerState {
    PointerId id;
    Vec2 position_px{0, 0};
    bool held = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool moved = false;     // went somewhere else this frame (a press and a release count too)
};

struct KeyState {
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
};

class Input {
public:
    // Called by the frame loop before backends deliver a new frame's events.
    void begin_frame();

    void key_down(std::string_view name);
    void key_up(std::string_view name);
    // The mouse (its first button).
    void pointer_move(Vec2 px);
    void pointer_down(Vec2 px);
    void pointer_up(Vec2 px);
    // A finger: down starts a pointer of its own, move and up follow it; a move or up of a
    // finger that is not down is ignored, and a second down of a finger that is down moves it.
    void finger_down(std::int64_t finger, Vec2 px);
    void finger_move(std::int64_t finger, Vec2 px);
    void finger_up(std::int64_t finger, Vec2 px);
    // Lets go of every finger (the touch screen went away, or the app lost its window).
    void fingers_lost();
    // Text typed this frame (UTF-8), for the focused text field.
    void type_text(std::string_view utf8) { typed_ += utf8; }

    bool key_held(std::string_view name) const;
    bool key_went_down(std::string_view name) const;
    bool key_went_up(std::string_view name) const;
    // Every key that went down this frame, in no particular order.
    std::vector<std::string_view> keys_went_down() const;
    // The mouse pointer.
    const PointerState& pointer() const { return pointers_.front(); }
    // Every pointer of this frame: the mouse first, then the fingers in the order they went down,
    // those that lifted this frame included (released, not held).
    const std::vector<PointerState>& pointers() const { return pointers_; }
    // Fingers down now.
    int fingers_held() const;
    // The player plays by touch: a finger went down more lately than a key or a mouse button, or
    // nothing has been pressed yet and the machine has a touch screen. Hints name what to tap
    // instead of keys then.
    bool plays_by_touch() const { return last_ == Last::touch || (last_ == Last::none && touch_device); }
    const std::string& typed_text() const { return typed_; }

    // Driving axes that on-screen controls and gamepads add to (-1..1), cleared every frame.
    void set_axis(std::string_view name, float value) { axes_[std::string(name)] = value; }
    float axis(std::string_view name) const;

    // The player's controls (see bindings.h), and the driving actions through them: any key of the
    // action held, or pressed this frame. They live as long as the World; the game fills them
    // from its settings.
    Bindings& bindings() { return bindings_; }
    const Bindings& bindings() const { return bindings_; }
    bool action_held(std::string_view action) const { return bindings_.held(*this, action); }
    bool action_went_down(std::string_view action) const { return bindings_.went_down(*this, action); }

    // Size of the window (or of the headless screen) in pixels.
    Vec2 screen_px{1280, 720};
    // The machine has a touch screen (the backend says so; headless: none).
    bool touch_device = false;
    // How far a phone's notch and rounded corners reach in from each edge, in pixels (left, top,
    // right, bottom): the interface keeps inside.
    Vec4 safe_insets_px{0, 0, 0, 0};
    // The device's tilt, as its sensors last said (tilt steering).
    TiltReading tilt;
    // Vibrates the device for MS milliseconds where it can; unset where it cannot.
    std::function<void(int ms)> vibrate;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, KeyState, Hash, std::equal_to<>> keys_;
    std::unordered_map<std::string, float, Hash, std::equal_to<>> axes_;
    PointerState* finger(std::int64_t finger);
    std::vector<PointerState> pointers_{PointerState{}};
    enum class Last { none, touch, keys_or_mouse };
    Last last_ = Last::none;
    std::string typed_;
    Bindings bindings_;
};

}  // namespace rm
