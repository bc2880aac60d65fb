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
    SDL_StopTextInput();
}

SdlInput::~SdlInput() {
    if (pad_) SDL_GameControllerClose(pad_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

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
    return {x * static_cast<float>(pw) / std::max(1, ww), y * static_cast<float>(ph) / std::max(1, wh)};
}

WindowHappenings SdlInput::pump(Input& input, SDL_Window* window) {
    state_.quit = false;
    state_.toggle_fullscreen = false;
    state_.resized = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input, window);
    state_.background = !focused_ || state_.minimised || sent_away_;
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    if (pw > 0 && ph > 0) input.screen_px = Vec2(static_cast<float>(pw), static_cast<float>(ph));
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
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) state_.toggle_fullscreen = true;
            if (e.key.repeat) {
                // Held backspace keeps deleting in a text field; other keys just stay held.
                if (text_on_ && name == "backspace") {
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
            if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
                input.pointer_move(to_pixels(window, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_ >= 0) break;
            const Vec2 p = to_pixels(window, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) input.pointer_down(p);
            else input.pointer_up(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are 0..1 across the window.
            int pw = 0, ph = 0;
            SDL_GL_GetDrawableSize(window, &pw, &ph);
            const Vec2 p(e.tfinger.x * static_cast<float>(pw), e.tfinger.y * static_cast<float>(ph));
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN && finger_ < 0) {
                finger_ = id;
                input.pointer_down(p);
            } else if (id == finger_) {
                if (e.type == SDL_FINGERMOTION) input.pointer_move(p);
                else {
                    input.pointer_up(p);
                    finger_ = -1;
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name = nullptr;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: name = "pad_a"; break;
                case SDL_CONTROLLER_BUTTON_B: name = "pad_b"; break;
                case SDL_CONTROLLER_BUTTON_X: name = "pad_x"; break;
                case SDL_CONTROLLER_BUTTON_Y: name = "pad_y"; break;
                case SDL_CONTROLLER_BUTTON_START: name = "pad_start"; break;
                default: break;
            }
            if (name) {
                if (e.type == SDL_CONTROLLERBUTTONDOWN) input.key_down(name);
                else input.key_up(name);
            }
            break;
        }
        default: break;
    }
}

void SdlInput::read_gamepad(Input& input) const {
    if (!pad_) return;
    auto axis = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad_, a) / 32767.0f; };
    auto button = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad_, b) != 0; };
    // A dead zone at rest, then the full range again, so a worn stick does not drift.
    auto shape = [](float v, float dead) {
        const float m = std::abs(v);
        return m < dead ? 0.0f : std::copysign(std::min(1.0f, (m - dead) / (1 - dead)), v);
    };
    float steer = shape(axis(SDL_CONTROLLER_AXIS_LEFTX), 0.15f);
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) steer = -1;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) steer = 1;
    float throttle = shape(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.05f);
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP)) throttle = 1;
    float brake = shape(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.05f);
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) brake = 1;
    // The pad only speaks when it is used, so that on-screen controls in the same frame count.
    if (steer != 0) input.set_axis("steer", steer);
    if (throttle != 0) input.set_axis("throttle", throttle);
    if (brake != 0) input.set_axis("brake", brake);
    if (button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) input.set_axis("handbrake", 1);
}

void SdlInput::want_text(bool on) {
    if (on == text_on_) return;
    text_on_ = on;
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
}

}  // namespace rm
