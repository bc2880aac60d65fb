#pragma once
// Traffic in many colours: when a car of the street starts, it takes one colour of its list and
// paints every part drawn with its paint material in it (as a tint, so that cars of one model and
// paint still draw together). The street's own paint, never the player's: a traffic template
// names a material of its own ("TrafficPaint").
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::platform {

class PaintMix : public Component {
public:
    MaterialRef material;       // the parts that take the colour draw with this
    std::vector<Color> colors;  // one is chosen per car; empty: the material's own
    static void describe(TypeBuilder<PaintMix>& t);
    void on_start() override;
    // The colour this car took (white before it started).
    Color chosen() const { return chosen_; }

private:
    Color chosen_{1, 1, 1, 1};
};

}  // namespace rm::platform
