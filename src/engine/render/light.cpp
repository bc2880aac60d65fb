/*
 * Registers a light's fields for the type system and keeps its kind, given as text, in step with
 * the enum value.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

void Light::describe(TypeBuilder<Light>& t) {
    t.field("kind", &Light::kind);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range_m", &Light::range_m);
    t.field("size_m", &Light::size_m);
    t.field("spot_angle_deg", &Light::spot_angle_deg);
    t.field("cast_shadows", &Light::cast_shadows);
    t.op("set_kind", &Light::set_kind);
}

void Light::on_create() { set_kind(kind); }

// Assigning the text field directly leaves kind_ as it was, so changes go through here. An unknown
// name is logged and replaced by "point" in both.
void Light::set_kind(std::string k) {
    if (k == "directional") kind_ = Kind::directional;
    else if (k == "point") kind_ = Kind::point;
    else if (k == "spot") kind_ = Kind::spot;
    else {
        world().log().warning("RENDER: unknown light kind '" + k + "' on '" + object().path() + "'; point");
        kind_ = Kind::point;
        k = "point";
    }
    kind = std::move(k);
}

}  // namespace rm
