#include "game/garage/garage_types.h"

#include "engine/scene/type_registry.h"

namespace rm::game {

void register_garage_types(TypeRegistry& /*types*/) {}

}  // namespace rm::game

namespace rm::game {

void add_garage_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
