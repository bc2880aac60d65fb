#pragma once
// Input from SDL: keys by name (see input.h), the mouse as one pointer and every finger on a touch
// screen as a pointer of its own, typed text, and a gamepad for driving. Window-level happenings (quit, size,
// fullscreen, going to the background and coming back) are handed back to the caller, which owns
// the window and the app.
//
// Gamepad: the left stick steers ("steer", -1..1), the right trigger is "throttle" (0..1) and the
// left trigger "brake" (0..1). Every button is a key: "pad_a", "pad_b", "pad_x", "pad_y",
// "pad_back", "pad_guide", "pad_start", "pad_leftstick", "pad_rightstick", "pad_leftshoulder",
// "pad_rightshoulder", "pad_dpad_up", "pad_dpad_down", "pad_dpad_left", "pad_dpad_right",
// "pad_misc", "pad_paddle1".."pad_paddle4", "pad_touchpad", and the triggers pressed past half way
// are "pad_lefttrigger" and "pad_righttrigger" (what each one does is the player's bindings').
// One pad is open at a time: the first one found, or one plugged in while none is open; when it
// is pulled out, its held buttons are let go and another connected pad takes over.
#include <cstdint>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace rm {

class Input;

struct WindowHappenings {
    bool quit = false;
    bool toggle_fullscreen = false;  // F11
    bool resized = false;
    // The app's state as the window says it now: in the background (minimised, without focus, or
    // sent away by the phone) or not.
    bool background = false;
    bool minimised = false;  // nothing to draw
};

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Moves every pending SDL event into INPUT; WINDOW maps pointer positions to its pixels.
    WindowHappenings pump(Input& input, SDL_Window* window);
    // Once a frame, after pump(): the gamepad's sticks and triggers as driving axes.
    void read_gamepad(Input& input) const;
    // Asks for typed text (a phone shows its keyboard) while a text field is focused.
    void want_text(bool on);

    // The name input.h uses for an SDL scancode: lower case, spaces as underscores.
    static std::string key_name(int scancode);
    // The key name of an SDL game controller button, nullptr for none.
    static const char* pad_button_name(int button);
    bool has_pad() const { return pad_ != nullptr; }

private:
    void handle(const SDL_Event& e, Input& input, SDL_Window* window);
    Vec2 to_pixels(SDL_Window* window, float x, float y) const;
    bool open_pad(int device_index);
    void open_any_pad(int except_instance);
    void close_pad(Input& input);
    bool from_pad(int instance) const;
    static void set_trigger(Input& input, bool& state, bool past_half, const char* name);
    void finger(const SDL_Event& e, Input& input, SDL_Window* window);

    WindowHappenings state_;
    SDL_GameController* pad_ = nullptr;
    bool left_trigger_ = false;   // past half way, as a button
    bool right_trigger_ = false;
    bool text_on_ = false;
    bool focused_ = true;
    bool sent_away_ = false;    // the phone put the app in the background
};

}  // namespace rm
