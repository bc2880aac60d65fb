/*
 * Chooses how a touch screen steers and how strongly tilting acts, and shows the matching
 * controls. The option components write the choices to the settings store, and TouchScheme reads
 * them back each frame to show or hide controls and to set the tilt wheel's sensitivity. Both
 * sides go through touch_steering and tilt_sensitivity, so the option's label and the controls
 * follow the same fallbacks for absent or unusable values.
 */
#include "game/extras/touch_scheme.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "platform/vehicle/tilt_wheel.h"

namespace rm::game {

namespace {

// Must stay ascending for the binary search in Next, and within the 0.5 to 2 range that
// tilt_sensitivity clamps to.
constexpr float kSensitivities[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

bool tilt_offered(const World& w) { return w.input().tilt.known; }

float language(const SettingsStore& store) {
    float lang = read_language_value(store);
    return language_of(lang) == Language::none ? 2 : lang;  // the scene's own texts are English
}

// Accepts an empty reference and calls set_shown only on a change, so it can run every frame.
void show(const ObjectRef& ref, bool on) {
    if (SceneObject* o = ref.get(); o && o->shown_self() != on) o->set_shown(on);
}

}  // namespace

TouchSteering touch_steering(const World& world) {
    switch (world.store().get_int(kTouchSteeringKey)) {
    case 1: return TouchSteering::wheel;
    // The stored 2 is left alone, so tilt takes effect as soon as the device reports it.
    case 2: return tilt_offered(world) ? TouchSteering::tilt : TouchSteering::buttons;
    default: return TouchSteering::buttons;
    }
}

float tilt_sensitivity(const SettingsStore& store) {
    if (!store.has(kTiltSensitivityKey)) return 1.0f;
    const float v = store.get_float(kTiltSensitivityKey);
    // The finite check comes first because clamp would let NaN through. A stored 3 reads as 2,
    // infinity as 1.
    return std::isfinite(v) ? std::clamp(v, 0.5f, 2.0f) : 1.0f;
}

void TouchSchemeOption::describe(TypeBuilder<TouchSchemeOption>& t) {
    t.field("text", &TouchSchemeOption::text);
    t.op("Toggle", &TouchSchemeOption::Toggle);
}

void TouchSchemeOption::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kTouchSteeringKey)) store.set_int(kTouchSteeringKey, 0);
    relabel();
}

void TouchSchemeOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void TouchSchemeOption::Toggle() {
    // Buttons, wheel, then tilt where the device reports its tilt, and round again.
    const TouchSteering next = [&] {
        // Steps from the scheme in effect, not the stored number: a stored tilt on a device
        // without it counts as buttons, so the next press gives the wheel.
        switch (touch_steering(world())) {
        case TouchSteering::buttons: return TouchSteering::wheel;
        case TouchSteering::wheel: return tilt_offered(world()) ? TouchSteering::tilt : TouchSteering::buttons;
        case TouchSteering::tilt: break;
        }
        return TouchSteering::buttons;
    }();
    world().store().set_int(kTouchSteeringKey, static_cast<int>(next));
    relabel();
}

void TouchSchemeOption::relabel() {
    Label* l = text.get();
    if (!l) return;
    // Keeps the raw value, not the English fallback below. Remembering the fallback would make
    // on_frame see a difference and relabel every frame.
    shown_language_ = read_language_value(world().store());
    const float lang = language(world().store());
    switch (touch_steering(world())) {
    case TouchSteering::wheel: l->set_text(std::string(text_in(lang, "Touch: Lenkrad", "Touch: Wheel", "Dokunma: Direksiyon"))); break;
    case TouchSteering::tilt: l->set_text(std::string(text_in(lang, "Touch: Neigen", "Touch: Tilt", "Dokunma: Eğme"))); break;
    case TouchSteering::buttons: l->set_text(std::string(text_in(lang, "Touch: Tasten", "Touch: Buttons", "Dokunma: Düğmeler"))); break;
    }
}

void TiltSensitivityOption::describe(TypeBuilder<TiltSensitivityOption>& t) {
    t.field("text", &TiltSensitivityOption::text);
    t.op("Next", &TiltSensitivityOption::Next);
}

void TiltSensitivityOption::Next() {
    SettingsStore& store = world().store();
    const float now = tilt_sensitivity(store);
    // Finds the first step clearly above the current value: 0.75 gives 1.0, and 1.1 gives 1.25.
    // The 0.01 margin keeps a value stored a hair under a step from choosing that same step again.
    // From 2.0 the search reaches the end and wraps to 0.5.
    const float* next = std::upper_bound(std::begin(kSensitivities), std::end(kSensitivities), now + 0.01f);
    store.set_float(kTiltSensitivityKey, next == std::end(kSensitivities) ? kSensitivities[0] : *next);
    relabel();
}

void TiltSensitivityOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void TiltSensitivityOption::relabel() {
    Label* l = text.get();
    if (!l) return;
    const SettingsStore& store = world().store();
    shown_language_ = read_language_value(store);
    const int pct = static_cast<int>(std::lround(tilt_sensitivity(store) * 100));
    const float lang = language(store);
    l->set_text(std::string(text_in(lang, "Neigung: ", "Tilt: ", "Eğim: ")) + std::to_string(pct) + "%");
}

void TouchScheme::describe(TypeBuilder<TouchScheme>& t) {
    t.field("leftButton", &TouchScheme::leftButton);
    t.field("rightButton", &TouchScheme::rightButton);
    t.field("wheel", &TouchScheme::wheel);
    t.field("tilt", &TouchScheme::tilt).optional();
}

void TouchScheme::on_frame() {
    const TouchSteering scheme = touch_steering(world());
    // If tilt is in effect but the scene has no tilt object, the buttons stay visible.
    const bool buttons = scheme == TouchSteering::buttons || (scheme == TouchSteering::tilt && !tilt.get());
    show(leftButton, buttons);
    show(rightButton, buttons);
    show(wheel, scheme == TouchSteering::wheel);
    show(tilt, scheme == TouchSteering::tilt);
    // Set every frame whichever scheme is active, so a changed sensitivity needs no restart.
    if (SceneObject* t = tilt.get())
        if (auto* w = t->get_component<platform::TiltWheel>()) w->sensitivity = tilt_sensitivity(world().store());
}

}  // namespace rm::game
