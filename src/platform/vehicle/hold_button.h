#pragma once
// An on-screen pedal or steering button for touch screens: held while a pointer that went down on
// it stays on it, each finger on its own (one thumb on the throttle, the other on a steering
// button); a finger that slides onto it from another one holds it instead of that one. The player's car reads every HoldButton of the scene in each physics step.
// The object carries a RectLayout and an Image (the Image takes the pointer).
#include <string>

#include "engine/core/component.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

enum class TouchControl { none, throttle, brake, left, right, handbrake };

class HoldButton : public Component {
public:
    std::string control;  // "throttle", "brake", "left", "right" or "handbrake"
    static void describe(TypeBuilder<HoldButton>& t);

    TouchControl kind() const;
    // A pointer holds this button right now (worked out once per frame).
    bool held() const;

private:
    mutable unsigned long long checked_frame_ = ~0ull;
    mutable bool held_ = false;
};

}  // namespace rm::platform
