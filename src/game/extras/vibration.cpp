/*
 * Plays short vibrations for game events and offers the switch that turns them off. The stored
 * setting is read on each buzz, so a toggle takes effect from the next one.
 */
#include "game/extras/vibration.h"

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"

namespace rm::game {

bool vibration_on(const World& world) {
    const SettingsStore& store = world.store();
    return !store.has(kVibrationKey) || store.get_int(kVibrationKey) != 0;
}

void buzz(World& world, Buzz what) {
    const auto& vibrate = world.input().vibrate;
    // The callback is tested before it is called, since it can be empty. The enum's value is the
    // duration passed on.
    if (vibrate && vibration_on(world)) vibrate(static_cast<int>(what));
}

void VibrationOption::describe(TypeBuilder<VibrationOption>& t) {
    t.field("text", &VibrationOption::text);
    t.op("Toggle", &VibrationOption::Toggle);
}

void VibrationOption::Toggle() {
    // Inverts the effective state, so with no key stored the first press writes 0.
    world().store().set_int(kVibrationKey, vibration_on(world()) ? 0 : 1);
    relabel();
}

void VibrationOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void VibrationOption::relabel() {
    Label* l = text.get();
    if (!l) return;
    // The raw value is kept for on_frame's comparison, while the copy below may be replaced by
    // English.
    shown_language_ = read_language_value(world().store());
    float lang = read_language_value(world().store());
    if (language_of(lang) == Language::none) lang = 2;  // the scene's own texts are English
    const bool on = vibration_on(world());
    l->set_text(std::string(on ? text_in(lang, "Vibration: An", "Vibration: On", "Titreşim: Açık")
                               : text_in(lang, "Vibration: Aus", "Vibration: Off", "Titreşim: Kapalı")));
}

}  // namespace rm::game
