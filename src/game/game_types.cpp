/*
 * Gathers the type registrations and scenario commands of the game's feature groups into two
 * calls, one for the type registry and one for the scenario runner.
 */
#include "game/game_types.h"

#include "game/ads/ads_types.h"
#include "game/customisation/customisation_types.h"
#include "game/driving/driving_types.h"
#include "game/extras/extras_types.h"
#include "game/garage/garage_types.h"
#include "game/menus/menus_types.h"
#include "game/shell/shell_types.h"
#include "platform/platform_types.h"

namespace rm::game {

// Platform types are registered ahead of the game's own. A new feature group needs its line here
// before its types reach the registry.
void register_game_types(TypeRegistry& types) {
    platform::register_platform_types(types);
    register_shell_types(types);
    register_menus_types(types);
    register_garage_types(types);
    register_customisation_types(types);
    register_driving_types(types);
    register_ads_types(types);
    register_extras_types(types);
}

}  // namespace rm::game

namespace rm::game {

// Follows the same group order as the registration above, without a platform entry.
void add_game_scenario_commands(ScenarioRunner& runner) {
    add_shell_scenario_commands(runner);
    add_menus_scenario_commands(runner);
    add_garage_scenario_commands(runner);
    add_customisation_scenario_commands(runner);
    add_driving_scenario_commands(runner);
    add_ads_scenario_commands(runner);
    add_extras_scenario_commands(runner);
}

}  // namespace rm::game
