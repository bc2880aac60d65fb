#include "game/ads/ads_types.h"

#include "engine/scene/type_registry.h"

namespace rm::game {

void register_ads_types(TypeRegistry& /*types*/) {}

}  // namespace rm::game

namespace rm::game {

void add_ads_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
