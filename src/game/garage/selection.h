#pragma once
// The selected-car index that the garage writes and the driving scene reads: an int under
// "selectedItem" followed by the catalogue's managerIndex.
#include <optional>
#include <string>

namespace rm {
class SettingsStore;
class Log;
}

namespace rm::game {

// "selectedItem" + N in plain decimal ("selectedItem0", "selectedItem-1").
std::string selected_item_key(int managerIndex);

// The stored index, checked against a catalogue of COUNT cars. An empty catalogue has no car to
// name: nullopt, and nothing is read or written. A stored index outside the catalogue (left behind
// when the list was shortened, or written by hand) would make every lookup fail, so it is read as
// the first car, and 0 is written back so that the warning (naming WHO) appears once, not every
// frame.
std::optional<int> read_selected_index(SettingsStore& store, Log& log, const std::string& key, std::size_t count,
                                       const char* who);

}  // namespace rm::game
