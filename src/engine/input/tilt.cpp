#include "engine/input/tilt.h"

#include <cmath>

namespace rm {

namespace {

// DOWN in the device's axes onto the screen as it is turned.
TiltReading on_screen(Vec3 down, int screen_angle_deg) {
    const float a = glm::radians(static_cast<float>(screen_angle_deg));
    const float c = std::cos(a), s = std::sin(a);
    TiltReading r;
    r.known = true;
    r.down = {down.x * c - down.y * s, -down.x * s - down.y * c};
    return r;
}

}  // namespace

TiltReading tilt_from_orientation(float beta_deg, float gamma_deg, int screen_angle_deg) {
    const float b = glm::radians(beta_deg), g = glm::radians(gamma_deg);
    // The earth's down seen from the device, for a turn of beta about its x axis then gamma about y.
    const Vec3 down{std::cos(b) * std::sin(g), -std::sin(b), -std::cos(b) * std::cos(g)};
    return on_screen(down, screen_angle_deg);
}

TiltReading tilt_from_accelerometer(Vec3 reading, int screen_angle_deg) {
    constexpr float kG = 9.80665f;
    return on_screen(-reading / kG, screen_angle_deg);
}

}  // namespace rm
