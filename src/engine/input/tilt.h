#pragma once
// How the player holds the device, from its motion sensors, for tilt steering: the direction of
// gravity in the plane of the screen as the player sees it (x to the right, y down the screen),
// in units of g. Held upright in front of the player it is (0, 1); lowering the screen's right
// edge turns it towards +x; lying flat it shrinks towards nothing. The browser reports the
// device's orientation, a phone's SDL its accelerometer: both come here through these.
#include "engine/core/math.h"

namespace rm {

struct TiltReading {
    bool known = false;  // a sensor has reported
    Vec2 down{0, 1};
};

// From the browser's device orientation: BETA (front to back) and GAMMA (left to right) in
// degrees, and the screen's orientation angle (0 upright, 90 turned to landscape by a quarter
// turn anticlockwise, 180, 270).
TiltReading tilt_from_orientation(float beta_deg, float gamma_deg, int screen_angle_deg);
// From an accelerometer in the device's own axes (x right, y up, z out of the screen, with the
// device upright), in m/s², which at rest reads gravity as an upward pull; SCREEN_ANGLE_DEG as above.
TiltReading tilt_from_accelerometer(Vec3 reading, int screen_angle_deg);

}  // namespace rm
