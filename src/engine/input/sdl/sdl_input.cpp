/*
 * Translates SDL's events into the engine's Input: keys and gamepad buttons by name, mouse and
 * finger positions in pixels, sticks and triggers as axes. pump drains the event queue once a
 * frame and passes each event to handle, then works out the window's state, part of which carries
 * over between frames. One gamepad is open at a time; its buttons arrive as events, while
 * read_gamepad samples its axes directly. Both must run after Input::begin_frame, which clears
 * presses and axes.
 */
#include "engine/input/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/input/input.h"

namespace rm {

SdlInput::SdlInput() {
    // A finger is the pointer in its own right: no mouse made up from touches, no touches from
    // the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL can start with text input already on, and key presses would then arrive as typed text as
    // well.
    SDL_StopTextInput();
}

SdlInput::~SdlInput() {
    // The controller has to be closed before the subsystem it belongs to shuts down.
    if (pad_) SDL_GameControllerClose(pad_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Gives nullptr for a button without a name, which callers skip. The names must match the gamepad
// table in bindings.cpp, or a button could be pressed but not bound.
const char* SdlInput::pad_button_name(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "pad_a";
        case SDL_CONTROLLER_BUTTON_B: return "pad_b";
        case SDL_CONTROLLER_BUTTON_X: return "pad_x";
        case SDL_CONTROLLER_BUTTON_Y: return "pad_y";
        case SDL_CONTROLLER_BUTTON_BACK: return "pad_back";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "pad_guide";
        case SDL_CONTROLLER_BUTTON_START: return "pad_start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "pad_leftstick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "pad_rightstick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "pad_leftshoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "pad_rightshoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad_dpad_up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad_dpad_down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad_dpad_left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad_dpad_right";
        case SDL_CONTROLLER_BUTTON_MISC1: return "pad_misc";
        case SDL_CONTROLLER_BUTTON_PADDLE1: return "pad_paddle1";
        case SDL_CONTROLLER_BUTTON_PADDLE2: return "pad_paddle2";
        case SDL_CONTROLLER_BUTTON_PADDLE3: return "pad_paddle3";
        case SDL_CONTROLLER_BUTTON_PADDLE4: return "pad_paddle4";
        case SDL_CONTROLLER_BUTTON_TOUCHPAD: return "pad_touchpad";
        default: return nullptr;
    }
}

// Takes a position in SDL's device list, not an instance id. It overwrites pad_, so callers make
// sure that no pad is open. The trigger states start afresh, since they describe the previous pad.
bool SdlInput::open_pad(int device_index) {
    if (!SDL_IsGameController(device_index)) return false;
    pad_ = SDL_GameControllerOpen(device_index);
    left_trigger_ = right_trigger_ = false;
    return pad_ != nullptr;
}

// Opens the first usable controller, leaving out the given instance, which SDL may still list
// while its removal is being handled. When none opens, pad_ stays null.
void SdlInput::open_any_pad(int except_instance) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) != except_instance && open_pad(i)) return;
}

// Needs an open pad. Every button name can be released without asking which were down, because
// Input::key_up ignores keys that are not held.
void SdlInput::close_pad(Input& input) {
    // Whatever the pad held is let go: a button of a pad that is gone is not held any more.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* name = pad_button_name(b)) input.key_up(name);
    input.key_up("pad_lefttrigger");
    input.key_up("pad_righttrigger");
    left_trigger_ = right_trigger_ = false;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
}

bool SdlInput::from_pad(int instance) const {
    return pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == instance;
}

// Axis events come for every small movement; only crossing the half-way point becomes a press or a
// release.
void SdlInput::set_trigger(Input& input, bool& state, bool past_half, const char* name) {
    if (state == past_half) return;
    state = past_half;
    if (past_half) input.key_down(name);
    else input.key_up(name);
}

// Works from the scancode, so a name stands for a key's place on the keyboard and not for the
// letter the player's layout puts there. "Left Shift" becomes "left_shift" and "Keypad 7" becomes
// "keypad_7", the spelling that Bindings::bindable expects.
std::string SdlInput::key_name(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_ENTER: return "enter";
        case SDL_SCANCODE_AC_BACK: return "escape";  // a phone's back button
        default: break;
    }
    std::string n = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    for (char& c : n) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

Vec2 SdlInput::to_pixels(SDL_Window* window, float x, float y) const {
    // Mouse positions are in window units, which are not pixels on a high-density screen.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // With a window 800 units wide and 1600 pixels across, x = 100 becomes 200. The max keeps a
    // window of size zero from dividing by zero.
    return {x * static_cast<float>(pw) / std::max(1, ww), y * static_cast<float>(ph) / std::max(1, wh)};
}

WindowHappenings SdlInput::pump(Input& input, SDL_Window* window) {
    // These three report something that happened during this call, so they start false. Minimised,
    // focus and sent_away_ are conditions that last until an opposite event.
    state_.quit = false;
    state_.toggle_fullscreen = false;
    state_.resized = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input, window);
    // Computed after the queue is empty, so losing and regaining focus within one call does not
    // count as background.
    state_.background = !focused_ || state_.minimised || sent_away_;
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // A size of zero is not passed on; the last usable screen size stays in place.
    if (pw > 0 && ph > 0) input.screen_px = Vec2(static_cast<float>(pw), static_cast<float>(ph));
    input.touch_device = SDL_GetNumTouchDevices() > 0;
    // A finger cannot stay on a game that went away: its lift may never be told.
    if (state_.background) input.fingers_lost();
    return state_;
}

void SdlInput::handle(const SDL_Event& e, Input& input, SDL_Window* window) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: state_.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: sent_away_ = true; break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: sent_away_ = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: state_.resized = true; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: state_.minimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: state_.minimised = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const std::string name = key_name(e.key.keysym.scancode);
            // Repeats are left out, or holding F11 would keep switching back and forth. The key
            // still goes on to Input as "f11".
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) state_.toggle_fullscreen = true;
            if (e.key.repeat) {
                // Held backspace keeps deleting in a text field; other keys just stay held.
                if (text_on_ && name == "backspace") {
                    // key_down marks a press only for a key that is not held, so the release has
                    // to come first for each repeat to count as a new press.
                    input.key_up(name);
                    input.key_down(name);
                }
                break;
            }
            input.key_down(name);
            break;
        }
        case SDL_KEYUP: input.key_up(key_name(e.key.keysym.scancode)); break;
        case SDL_TEXTINPUT: input.type_text(e.text.text); break;
        case SDL_MOUSEMOTION:
            // Drops mouse events made up from touches; the finger events already report those.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.pointer_move(to_pixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 p = to_pixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) input.pointer_down(p);
            else input.pointer_up(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: finger(e, input, window); break;
        case SDL_CONTROLLERDEVICEADDED:
            // A pad plugged in while nothing is open drives from this frame on.
            if (!pad_) open_pad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
                // Closing comes first: it releases the old pad's keys and frees pad_, which
                // open_any_pad then fills again.
                close_pad(input);
                open_any_pad(e.cdevice.which);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons of other pads are ignored, so they cannot release a key that the open pad
            // holds.
            if (from_pad(e.cbutton.which))
                if (const char* name = pad_button_name(e.cbutton.button)) {
                    if (e.type == SDL_CONTROLLERBUTTONDOWN) input.key_down(name);
                    else input.key_up(name);
                }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (from_pad(e.caxis.which)) {
                // The triggers are buttons too, pressed past half way.
                const bool past_half = e.caxis.value > 16384;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                    set_trigger(input, left_trigger_, past_half, "pad_lefttrigger");
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                    set_trigger(input, right_trigger_, past_half, "pad_righttrigger");
            }
            break;
        default: break;
    }
}

// A position of 0.5 on a drawable 1600 pixels wide becomes 800.
void SdlInput::finger(const SDL_Event& e, Input& input, SDL_Window* window) {
    // Finger positions are 0..1 across the window.
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    const Vec2 p(e.tfinger.x * static_cast<float>(pw), e.tfinger.y * static_cast<float>(ph));
    // A finger id is unique on its own touch screen only: mixed with the screen's, two screens'
    // first fingers stay two pointers.
    const auto mixed = static_cast<std::uint64_t>(e.tfinger.fingerId) ^
                       (static_cast<std::uint64_t>(e.tfinger.touchId) * 0x9E3779B97F4A7C15ull);
    // The same finger on the same screen gives the same number every time, so its moves and its
    // lift find the pointer that its down created.
    const auto id = static_cast<std::int64_t>(mixed);
    if (e.type == SDL_FINGERDOWN) input.finger_down(id, p);
    else if (e.type == SDL_FINGERMOTION) input.finger_move(id, p);
    else input.finger_up(id, p);
}

// Samples the pad's present position, so a stick held still keeps steering although it sends no
// events.
void SdlInput::read_gamepad(Input& input) const {
    if (!pad_) return;
    auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad_, a) / 32767.0f; };
    // A dead zone at rest, then the full range again, so a worn stick does not drift.
    auto shape = [](float v, float dead) {
        const float m = std::abs(v);
        // With a dead zone of 0.15, a stick at 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, and at
        // -0.575 gives -0.5. The output grows from 0 at the zone's edge instead of jumping to
        // 0.15. The min is needed because SDL's lowest axis value, -32768, divides to slightly
        // beyond -1.
        return m < dead ? 0.0f : std::copysign(std::min(1.0f, (m - dead) / (1 - dead)), v);
    };
    // The d-pad and the shoulders are buttons (keys) that the player's bindings give meaning to.
    const float steer = shape(axis(SDL_CONTROLLER_AXIS_LEFTX), 0.15f);
    // The triggers act twice: as these analogue axes, and as the keys that set_trigger presses
    // past half way.
    const float throttle = shape(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.05f);
    const float brake = shape(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.05f);
    // The pad only speaks when it is used, so that on-screen controls in the same frame count.
    if (steer != 0) input.set_axis("steer", steer);
    if (throttle != 0) input.set_axis("throttle", throttle);
    if (brake != 0) input.set_axis("brake", brake);
}

// Can be called every frame with the same wish, since SDL is told only about a change. The flag
// also decides whether a held backspace repeats in handle.
void SdlInput::want_text(bool on) {
    if (on == text_on_) return;
    text_on_ = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

}  // namespace rm
