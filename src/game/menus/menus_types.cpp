#include "game/menus/menus_types.h"

#include "engine/scene/type_registry.h"

namespace rm::game {

void register_menus_types(TypeRegistry& /*types*/) {}

}  // namespace rm::game

namespace rm::game {

void add_menus_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
