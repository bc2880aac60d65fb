#pragma once
namespace rm {
class TypeRegistry;
class ScenarioRunner;
namespace game {
// Registers every component of the game, subsystem by subsystem.
void register_game_types(TypeRegistry& types);
// Adds every subsystem's scenario commands.
void add_game_scenario_commands(ScenarioRunner& runner);
}  // namespace game
}  // namespace rm
