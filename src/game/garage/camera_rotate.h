#pragma once
// CameraRotate turns the garage's camera pivot (the object tagged "CameraRotate"): a slow orbit,
// and turning by dragging the pointer. The customisation panel stops and resumes it.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class CameraRotate : public Component {
public:
    float speed = 0;        // orbit, degrees per second about the pivot's own Y axis
    float sensitivity = 0;  // degrees per pixel of drag
    static void describe(TypeBuilder<CameraRotate>& t);
    void on_frame() override;
    // Stop and resume the orbit (the customisation panel writes the same values directly).
    void kapatL();
    void acL();

private:
    Vec3 mouseReference{0, 0, 0};  // pointer position at the last frame of a drag, pixels
    Vec3 mouseOffset{0, 0, 0};     // pointer movement since that frame
    Vec3 rotation{0, 0, 0};        // this frame's drag turn; only Y is ever set
};

}  // namespace rm::game
