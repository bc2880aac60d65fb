/*
 * Lets the player choose km/h or mph and keeps the dashboard in that unit. The two components
 * share no pointer to each other: the option writes the settings store, and the display reads it
 * every frame and passes the result to the dashboard on its own object. The option's buttons are
 * lit from the store as well.
 */
#include "game/extras/speed_units.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "platform/vehicle/dashboard.h"

namespace rm::game {

namespace {

// The colours of the options screen's switches: lit as a switch that is on, else as one that is off.
constexpr Color kChosen{0.184f, 0.639f, 0.353f, 1};
constexpr Color kOther{0.353f, 0.373f, 0.420f, 1};

// Only 1 means mph; other stored numbers count as km/h.
bool stored_mph(const SettingsStore& store) { return store.get_int(kSpeedUnitKey) == 1; }

}  // namespace

void SpeedUnitOption::describe(TypeBuilder<SpeedUnitOption>& t) {
    t.field("caption", &SpeedUnitOption::caption).optional();
    t.field("kmhButton", &SpeedUnitOption::kmhButton);
    t.field("mphButton", &SpeedUnitOption::mphButton);
    t.op("Kmh", &SpeedUnitOption::Kmh);
    t.op("Mph", &SpeedUnitOption::Mph);
}

void SpeedUnitOption::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kSpeedUnitKey)) store.set_int(kSpeedUnitKey, 0);
    relabel();
    light_buttons();
}

void SpeedUnitOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void SpeedUnitOption::relabel() {
    // Remembering the language just drawn lets on_frame relabel only when the stored value
    // differs.
    shown_language_ = read_language_value(world().store());
    apply_texts(shown_language_, {{caption.get(), "Tempo", "Speed", "Hız"}});
}

void SpeedUnitOption::choose(bool mph) {
    // The store must be written before light_buttons, which reads the unit back from it.
    world().store().set_int(kSpeedUnitKey, mph ? 1 : 0);
    light_buttons();
}

void SpeedUnitOption::light_buttons() {
    const bool mph = stored_mph(world().store());
    if (Image* b = kmhButton.get()) b->color = mph ? kOther : kChosen;
    if (Image* b = mphButton.get()) b->color = mph ? kChosen : kOther;
}

void SpeedUnitDisplay::describe(TypeBuilder<SpeedUnitDisplay>&) {}

void SpeedUnitDisplay::on_start() { on_frame(); }

void SpeedUnitDisplay::on_frame() {
    // Without a Dashboard on the same object this does nothing.
    if (auto* dash = object().get_component<platform::Dashboard>()) dash->set_mph(stored_mph(world().store()));
}

}  // namespace rm::game
