#pragma once
// Tilt from a device's accelerometer through SDL (phones and tablets that have one; a desktop has
// none and reports nothing), into Input::tilt once a frame. In a browser the page reports the
// device's orientation instead (web/src/pre.js).
#include <SDL.h>

namespace rm {

class Input;

class SdlTilt {
public:
    SdlTilt();
    ~SdlTilt();
    SdlTilt(const SdlTilt&) = delete;
    SdlTilt& operator=(const SdlTilt&) = delete;
    // The latest reading, turned to the screen as it is shown.
    void read(Input& input, SDL_Window* window);

private:
    SDL_Sensor* sensor_ = nullptr;
    bool started_ = false;
};

}  // namespace rm
