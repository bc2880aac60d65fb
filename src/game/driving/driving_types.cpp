#include "game/driving/driving_types.h"

#include "engine/scene/type_registry.h"

namespace rm::game {

void register_driving_types(TypeRegistry& /*types*/) {}

}  // namespace rm::game

namespace rm::game {

void add_driving_scenario_commands(ScenarioRunner& /*runner*/) {}

}  // namespace rm::game
