#pragma once
namespace rm {
class TypeRegistry;
class ScenarioRunner;
namespace game {
void register_customisation_types(TypeRegistry& types);
// Scenario commands of this subsystem (none is fine).
void add_customisation_scenario_commands(ScenarioRunner& runner);
}
}  // namespace rm
