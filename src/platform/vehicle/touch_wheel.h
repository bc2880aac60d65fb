#pragma once
// An on-screen steering wheel for touch screens: a finger that goes down on it grabs it, and
// dragging that finger sideways steers, full lock half the wheel's width from where it went down.
// Lifting that finger centres it; other fingers do not move it. The player's car reads every shown TouchWheel of the scene in each physics step, as it does
// the HoldButtons. KNOB (optional) is a child that slides with the steering.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/refs.h"
#include "platform/vehicle/sliding_knob.h"

namespace rm {
template <class T>
class TypeBuilder;
struct UiPointer;
class RectLayout;
}

namespace rm::platform {

class TouchWheel : public Component {
public:
    ObjectRef knob;
    static void describe(TypeBuilder<TouchWheel>& t);

    // -1 (full left) .. 1 (full right); 0 while nobody holds the wheel.
    float steer() const;
    bool grabbed() const { return grabbed_; }

    void on_frame() override;
    void on_disable() override { grabbed_ = false; }

private:
    // The finger that holds the wheel, nullptr once it has lifted.
    const UiPointer* grip() const;
    bool grabbed_ = false;
    PointerId grip_;
    Vec2 press_px_{0, 0};
    SlidingKnob knob_;
};

}  // namespace rm::platform
