/*
 * Builds the settings key for a chosen car and turns the stored number into an index that fits the
 * list, repairing the store when it does not.
 */
#include "game/garage/selection.h"

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

namespace rm::game {

std::string selected_item_key(int managerIndex) { return "selectedItem" + std::to_string(managerIndex); }

std::optional<int> read_selected_index(SettingsStore& store, Log& log, const std::string& key, std::size_t count,
                                       const char* who) {
    if (count == 0) return std::nullopt;
    const int index = store.get_int(key);
    // With 3 cars, 0 to 2 pass, while 3 and -1 fall through to the repair.
    if (index >= 0 && static_cast<std::size_t>(index) < count) return index;
    log.warning(std::string(who) + ": stored " + key + " = " + std::to_string(index) + " is outside the " +
                std::to_string(count) + " cars; showing the first car");
    store.set_int(key, 0);
    return 0;
}

}  // namespace rm::game
