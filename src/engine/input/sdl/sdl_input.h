#pragma once
// Input from SDL: keys by name (see input.h), the mouse and the first finger on a touch screen as
// the primary pointer, typed text, and a gamepad for driving. Window-level happenings (quit, size,
// fullscreen, going to the background and coming back) are handed back to the caller, which owns
// the window and the app.
//
// Gamepad: left stick and d-pad steer ("steer", -1..1), right trigger or d-pad up is "throttle"
// (0..1), left trigger or d-pad down is "brake" (0..1), the right shoulder is "handbrake" (0 or
// 1); the face buttons and Start are the keys "pad_a", "pad_b", "pad_x", "pad_y", "pad_start".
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

private:
    void handle(const SDL_Event& e, Input& input, SDL_Window* window);
    Vec2 to_pixels(SDL_Window* window, float x, float y) const;

    WindowHappenings state_;
    SDL_GameController* pad_ = nullptr;
    std::int64_t finger_ = -1;  // the finger that is the pointer, -1 for none
    bool text_on_ = false;
    bool focused_ = true;
    bool sent_away_ = false;    // the phone put the app in the background
};

}  // namespace rm
