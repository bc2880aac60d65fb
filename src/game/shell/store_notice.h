#pragma once
// What the player is told when the settings store cannot read or write their progress: one short
// line in their language (the stored language value, English without one) saying what happened
// and what the game does about it.
#include <string>

#include "engine/store/settings_store.h"

namespace rm::game {

std::string store_notice_text(const SettingsStore::Problem& problem, const SettingsStore& store);

}  // namespace rm::game
