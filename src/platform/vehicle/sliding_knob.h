#pragma once
// The knob of an on-screen steering display (the touch wheel, the tilt display): slides sideways
// from where the scene put it, half the display's own layout width at full lock.
#include "engine/core/math.h"

namespace rm {
class SceneObject;
}

namespace rm::platform {

class SlidingKnob {
public:
    // Places KNOB (may be null) for STEER (-1 .. 1) on DISPLAY.
    void place(SceneObject* knob, const SceneObject& display, float steer);

private:
    Vec2 home_{0, 0};
    bool home_known_ = false;
};

}  // namespace rm::platform
