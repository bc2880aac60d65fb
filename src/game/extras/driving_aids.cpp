/*
 * Turns four settings in the store into the aids of the player's car and lets the options screen
 * change them. Both sides read through stored_aids, so the buttons and the car agree on what an
 * absent key means. DrivingAidsOption writes the store and redraws its labels, while
 * DrivingAidsLink passes the result to the car in each frame; the store is the only link between
 * them.
 */
#include "game/extras/driving_aids.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"

namespace rm::game {

namespace {

constexpr const char* kGearModeKey = "GearMode";
constexpr const char* kAbsKey = "Abs";
constexpr const char* kTractionKey = "TractionControl";
constexpr const char* kSteerKey = "SteerSensitivity";

int int_or(const SettingsStore& store, const char* key, int fallback) {
    return store.has(key) ? store.get_int(key) : fallback;
}

void toggle(SettingsStore& store, const char* key, int fallback) {
    // Any value but 1 counts as off and becomes 1. An absent key flips from its fallback: "Abs"
    // with fallback 1 becomes 0.
    store.set_int(key, int_or(store, key, fallback) == 1 ? 0 : 1);
}

}  // namespace

// The fallbacks here must equal those in on_start and the toggles; otherwise a mere visit to the
// options screen would change how the car drives.
platform::VehicleController::Aids stored_aids(const SettingsStore& store) {
    platform::VehicleController::Aids a;
    a.manual_gears = int_or(store, kGearModeKey, 0) == 1;
    a.anti_lock = int_or(store, kAbsKey, 1) == 1;
    a.traction_control = int_or(store, kTractionKey, 1) == 1;
    a.steer_sensitivity = store.has(kSteerKey) ? store.get_float(kSteerKey) : 1.0f;
    return a;
}

float next_steer_sensitivity(float sens) {
    // The margin of 0.01 makes a value just under a step count as that step: 0.999 goes on to
    // 1.25, not to 1. A value between steps moves up to the next, 0.8 to 1, and 1.5 finds none and
    // wraps to 0.5.
    for (float step : {0.5f, 0.75f, 1.0f, 1.25f, 1.5f})
        if (step > sens + 0.01f) return step;
    return 0.5f;
}

void DrivingAidsOption::describe(TypeBuilder<DrivingAidsOption>& t) {
    t.field("gearsText", &DrivingAidsOption::gearsText);
    t.field("absText", &DrivingAidsOption::absText);
    t.field("tractionText", &DrivingAidsOption::tractionText);
    t.field("steeringText", &DrivingAidsOption::steeringText);
    t.op("ToggleGears", &DrivingAidsOption::ToggleGears);
    t.op("ToggleAbs", &DrivingAidsOption::ToggleAbs);
    t.op("ToggleTraction", &DrivingAidsOption::ToggleTraction);
    t.op("NextSteering", &DrivingAidsOption::NextSteering);
}

void DrivingAidsOption::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kGearModeKey)) store.set_int(kGearModeKey, 0);
    if (!store.has(kAbsKey)) store.set_int(kAbsKey, 1);
    if (!store.has(kTractionKey)) store.set_int(kTractionKey, 1);
    if (!store.has(kSteerKey)) store.set_float(kSteerKey, 1.0f);
    relabel();
}

void DrivingAidsOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void DrivingAidsOption::ToggleGears() {
    toggle(world().store(), kGearModeKey, 0);
    relabel();
}

void DrivingAidsOption::ToggleAbs() {
    toggle(world().store(), kAbsKey, 1);
    relabel();
}

void DrivingAidsOption::ToggleTraction() {
    toggle(world().store(), kTractionKey, 1);
    relabel();
}

void DrivingAidsOption::NextSteering() {
    SettingsStore& store = world().store();
    // An absent key reads as 1 here, so the first click gives 1.25.
    store.set_float(kSteerKey, next_steer_sensitivity(stored_aids(store).steer_sensitivity));
    relabel();
}

void DrivingAidsOption::relabel() {
    const SettingsStore& store = world().store();
    const auto a = stored_aids(store);
    float lang = read_language_value(store);
    // The value as read, not the fallback 2, so that on_frame doesn't relabel without end while no
    // language is set.
    shown_language_ = lang;
    if (language_of(lang) == Language::none) lang = 2;  // the scene's own texts are English
    auto say = [&](std::string_view de, std::string_view en, std::string_view tr) {
        return std::string(text_in(lang, de, en, tr));
    };
    const std::string on = say("An", "On", "Açık"), off = say("Aus", "Off", "Kapalı");
    if (Label* l = gearsText.get())
        l->set_text(say("Gänge: ", "Gears: ", "Vites: ") +
                    (a.manual_gears ? say("Manuell", "Manual", "Manuel") : say("Automatik", "Automatic", "Otomatik")));
    if (Label* l = absText.get()) l->set_text("ABS: " + (a.anti_lock ? on : off));
    if (Label* l = tractionText.get())
        l->set_text(say("Traktion: ", "Traction: ", "Çekiş: ") + (a.traction_control ? on : off));
    if (Label* l = steeringText.get())
        l->set_text(say("Lenkung: ", "Steering: ", "Direksiyon: ") +
                    std::to_string(static_cast<int>(std::lround(a.steer_sensitivity * 100))) + "%");
}

void DrivingAidsLink::describe(TypeBuilder<DrivingAidsLink>&) {}

void DrivingAidsLink::on_frame() {
    platform::VehicleController* car = car_.get();
    // The car is looked up once and then kept. If there is none yet, or the reference no longer
    // yields one, the search runs again in the next frame.
    if (!car) {
        car = world().find_first<platform::VehicleController>();
        if (!car) return;
        car_ = Ref<platform::VehicleController>(car);
    }
    car->set_aids(stored_aids(world().store()));
}

}  // namespace rm::game
