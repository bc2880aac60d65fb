/*
 * Turns the game clock into a green, amber, red cycle and paints the result on the lamps. The
 * cycle itself is not stored: state and remaining time are worked out from the clock on each call,
 * so they can be asked for before a frame has been shown. The frame hook repaints only when the
 * state differs from the one last shown.
 */
#include "platform/traffic/traffic_light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"

namespace rm::platform {

namespace {

// Indexed by the LightState value, so the order here must match the enum.
const Color kLit[] = {{0.1f, 1.0f, 0.25f, 1}, {1.0f, 0.7f, 0.05f, 1}, {1.0f, 0.1f, 0.08f, 1}};
const Color kDark{0.12f, 0.12f, 0.12f, 1};

void tint(SceneObject* o, const Color& c) {
    if (!o) return;
    if (auto* r = o->get_component<MeshRenderer>()) r->tint = c;
}

// A lamp is tinted its colour when lit, and what it carries (its glowing lens) shows only then.
void light_lamp(SceneObject* lamp, bool lit, const Color& color) {
    if (!lamp) return;
    tint(lamp, lit ? color : kDark);
    for (SceneObject* lens : lamp->children()) lens->set_shown(lit);
}

}  // namespace

void TrafficLight::describe(TypeBuilder<TrafficLight>& t) {
    t.field("greenTime_s", &TrafficLight::greenTime_s);
    t.field("amberTime_s", &TrafficLight::amberTime_s);
    t.field("redTime_s", &TrafficLight::redTime_s);
    t.field("offset_s", &TrafficLight::offset_s);
    t.field("redLamp", &TrafficLight::redLamp).optional();
    t.field("amberLamp", &TrafficLight::amberLamp).optional();
    t.field("greenLamp", &TrafficLight::greenLamp).optional();
}

float TrafficLight::phase_s() const {
    const double cycle = std::max(greenTime_s, 0.0f) + std::max(amberTime_s, 0.0f) + std::max(redTime_s, 0.0f);
    // With no time set, fmod by zero would give NaN.
    if (cycle <= 0) return 0;
    const double p = std::fmod(world().time().game_s + offset_s, cycle);
    // fmod keeps the sign of its first argument. An offset of -5 at time 0 in the default 26 s
    // cycle gives -5, then 21: red, with 5 s left.
    return static_cast<float>(p < 0 ? p + cycle : p);
}

LightState TrafficLight::state() const {
    const float p = phase_s();
    if (p < greenTime_s) return LightState::green;
    if (p < greenTime_s + amberTime_s) return LightState::amber;
    return LightState::red;
}

float TrafficLight::remaining_s() const {
    const float p = phase_s();
    const float g = std::max(greenTime_s, 0.0f), a = std::max(amberTime_s, 0.0f), r = std::max(redTime_s, 0.0f);
    if (p < g) return g - p;
    if (p < g + a) return g + a - p;
    return g + a + r - p;
}

void TrafficLight::on_frame() {
    const int now = static_cast<int>(state());
    // shown_ starts at -1, which matches no state, so the first frame paints.
    if (now == shown_) return;
    shown_ = now;
    if (!redLamp.get() && !amberLamp.get() && !greenLamp.get()) {
        tint(&object(), kLit[now]);
        return;
    }
    light_lamp(greenLamp.get(), now == 0, kLit[0]);
    light_lamp(amberLamp.get(), now == 1, kLit[1]);
    light_lamp(redLamp.get(), now == 2, kLit[2]);
}

}  // namespace rm::platform
