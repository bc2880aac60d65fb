/*
 * Keeps SDL's sensor subsystem running for the object's lifetime, opens the first accelerometer
 * that will open, and turns its readings by the display's rotation into Input::tilt.
 */
#include "engine/input/sdl/sdl_tilt.h"

#include "engine/input/input.h"
#include "engine/input/tilt.h"

namespace rm {

SdlTilt::SdlTilt() {
#ifndef __EMSCRIPTEN__
    started_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (!started_) return;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
            if (sensor_) break;
        }
#endif
}

SdlTilt::~SdlTilt() {
    if (sensor_) SDL_SensorClose(sensor_);
    // SDL counts subsystem starts, so only a successful one is undone.
    if (started_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

void SdlTilt::read(Input& input, SDL_Window* window) {
    if (!sensor_) return;
    float a[3] = {0, 0, 0};
    // A failed read leaves the previous tilt standing.
    if (SDL_SensorGetData(sensor_, a, 3) != 0) return;
    int angle = 0;
    // At rest in landscape the reading is about (9.8, 0, 0), which 90 turns into down (0, 1).
    switch (SDL_GetDisplayOrientation(window ? SDL_GetWindowDisplayIndex(window) : 0)) {
    case SDL_ORIENTATION_LANDSCAPE: angle = 90; break;  // the device's right side up
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: angle = 180; break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: angle = 270; break;
    default: break;
    }
    input.tilt = tilt_from_accelerometer({a[0], a[1], a[2]}, angle);
}

}  // namespace rm
