#pragma once
// A police car's light bar: while the car chases, its red and blue halves flash in turn; on
// patrol they are dark. At night a light on the bar throws the flashing colour on the street and
// the cars around it.
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

class PoliceLights : public Component {
public:
    ObjectRef red;         // the lit red half
    ObjectRef blue;        // the lit blue half
    ObjectRef glow;        // optional: an object with a Light, shown at night while flashing
    float period_s = 0.6f; // one red and one blue flash
    static void describe(TypeBuilder<PoliceLights>& t);
    void on_start() override;
    void on_frame() override;
    bool flashing() const { return flashing_; }

private:
    void show(bool flashing, bool red_on);
    float clock_s_ = 0;
    bool flashing_ = false;
    bool night_ = false;
};

}  // namespace rm::platform
