/*
 * Keeps a button's caption in step with a stored switch and the stored language. Start and Toggle
 * settle the store first and then call relabel, which reads both values back from it; on_frame
 * calls it again when the language differs from the one last shown.
 */
#include "game/menus/ghost_option.h"

#include <string>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/driving/ghost.h"
#include "game/shell/language.h"

namespace rm::game {

void GhostOption::describe(TypeBuilder<GhostOption>& t) {
    t.field("text", &GhostOption::text);
    t.op("Toggle", &GhostOption::Toggle);
}

void GhostOption::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kGhostsKey)) store.set_int(kGhostsKey, 1);
    relabel();
}

void GhostOption::Toggle() {
    SettingsStore& store = world().store();
    // Any non-zero value counts as on, so a stored 5 flips to 0 and the next press gives 1.
    store.set_int(kGhostsKey, store.get_int(kGhostsKey) != 0 ? 0 : 1);
    relabel();
}

void GhostOption::on_frame() {
    if (read_language_value(world().store()) != shown_language_) relabel();
}

void GhostOption::relabel() {
    Label* l = text.get();
    if (!l) return;
    // Keeps the value as stored, before the English fallback below. Keeping the fallback's 2
    // instead would make on_frame see a difference and relabel every frame while no language is
    // set.
    shown_language_ = read_language_value(world().store());
    const SettingsStore& store = world().store();
    float lang = read_language_value(store);
    if (language_of(lang) == Language::none) lang = 2;  // the scene's own texts are English
    l->set_text(std::string(store.get_int(kGhostsKey) != 0 ? text_in(lang, "Geister: An", "Ghosts: On", "Hayalet: Açık")
                                                           : text_in(lang, "Geister: Aus", "Ghosts: Off", "Hayalet: Kapalı")));
}

}  // namespace rm::game
