#pragma once
// ViewItem spins a shown model about its own forward (Z) axis, and turns it by dragging the
// pointer.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class ViewItem : public Component {
public:
    float sensitivity = 0;          // spin in degrees per frame, and degrees per pixel of drag
    bool counterclockwise = false;  // reverses the spin
    static void describe(TypeBuilder<ViewItem>& t);
    void on_start() override;
    void on_frame() override;

private:
    Vec3 mouseReference{0, 0, 0};
    Vec3 mouseOffset{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // drag turn; only Z is set
};

}  // namespace rm::game
