#include "game/customisation/customisation_types.h"

#include "engine/scene/type_registry.h"

namespace rm::game {

void register_customisation_types(TypeRegistry& /*types*/) {}

}  // namespace rm::game

namespace rm::game {

void add_customisation_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
