#pragma once
// Lights. A directional light is the sun (or the moon): it lights everything from its object's
// forward direction and may cast shadows. Point lights (street lamps, glows) reach RANGE_M metres
// around their object; spot lights (headlights) shine a cone of SPOT_ANGLE_DEG along the object's
// forward axis. A light is on while its object is shown and the component enabled, so a light
// switch is an object shown and hidden.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace rm {

template <class T>
class TypeBuilder;

class Light : public Component {
public:
    enum class Kind { directional, point, spot };

    std::string kind = "point";  // directional, point, spot
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;      // multiplies the colour; a sun at 1 lights a white wall fully
    float range_m = 10.0f;       // point, spot: no light beyond this
    float spot_angle_deg = 50;   // spot: full angle of the cone
    float size_m = 0.2f;         // point: the lamp's radius; a wide one (a showroom's soft box) gives
                                 // glossy faces a broad, soft highlight instead of a hot spot
    bool cast_shadows = true;    // directional: casts the scene's shadows

    static void describe(TypeBuilder<Light>& t);
    void on_create() override;
    Kind kind_value() const { return kind_; }
    void set_kind(std::string k);

private:
    Kind kind_ = Kind::point;
};

}  // namespace rm
