#pragma once
// A traffic light: green, amber, red, round again, on the game clock (so it stands still while the
// game is frozen). OFFSET_S shifts it in the cycle, so that the lights of crossing roads take turns:
// give a crossing's second light an offset of greenTime_s + amberTime_s and a red time of at least
// its partner's green plus amber.
//
// It shows its state on three lamp objects, each with a MeshRenderer: the lit one glows in its
// colour, the others are dark; a lamp's children (a lens that glows) are shown only while it is
// lit. Without lamps it tints its own MeshRenderer.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

enum class LightState { green, amber, red };

class TrafficLight : public Component {
public:
    float greenTime_s = 10;
    float amberTime_s = 3;
    float redTime_s = 13;
    float offset_s = 0;
    ObjectRef redLamp;    // optional
    ObjectRef amberLamp;  // optional
    ObjectRef greenLamp;  // optional
    static void describe(TypeBuilder<TrafficLight>& t);

    LightState state() const;
    // Seconds until the state changes.
    float remaining_s() const;
    void on_frame() override;

private:
    float phase_s() const;
    int shown_ = -1;  // the state last shown
};

}  // namespace rm::platform
