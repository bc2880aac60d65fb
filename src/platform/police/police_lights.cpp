/*
 * Flashes the light bar according to the mode of the PoliceCar on the same object: on_start()
 * decides whether it is night and darkens the bar, then every frame advances a wrapping clock and
 * show() applies the result.
 */
#include "platform/police/police_lights.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/scene/type_registry.h"
#include "platform/police/police_car.h"

namespace rm::platform {

void PoliceLights::describe(TypeBuilder<PoliceLights>& t) {
    t.field("red", &PoliceLights::red);
    t.field("blue", &PoliceLights::blue);
    t.field("glow", &PoliceLights::glow).optional();
    t.field("period_s", &PoliceLights::period_s);
}

void PoliceLights::on_start() {
    // Night is a scene whose sun is faint (the moon): there the bar lights its surroundings.
    const Environment* env = world().find_first<Environment>();
    // Read once, so a later change of sun goes unnoticed; without an Environment it counts as day.
    night_ = env && env->look().sun_intensity < 0.5f;
    show(false, true);
}

void PoliceLights::on_frame() {
    const PoliceCar* car = object().get_component<PoliceCar>();
    const bool chasing = car && car->mode() != PoliceCar::Mode::patrol;
    // The 0.05 s floor keeps fmod from dividing by zero. At a period of 0.6, 0.7 wraps to 0.1,
    // which is red; 0.4 is blue.
    clock_s_ = chasing ? std::fmod(clock_s_ + world().time().frame_s, std::max(period_s, 0.05f)) : 0.0f;
    show(chasing, clock_s_ < period_s * 0.5f);
}

void PoliceLights::show(bool on, bool red_on) {
    flashing_ = on;
    if (SceneObject* r = red.get()) r->set_shown(on && red_on);
    if (SceneObject* b = blue.get()) b->set_shown(on && !red_on);
    if (SceneObject* g = glow.get()) {
        g->set_shown(on && night_);
        if (Light* l = g->get_component<Light>()) l->color = red_on ? Color{1, 0.1f, 0.08f, 1} : Color{0.15f, 0.3f, 1, 1};
    }
}

}  // namespace rm::platform
