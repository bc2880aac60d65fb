#pragma once
namespace rm {
class TypeRegistry;
class ScenarioRunner;
namespace game {
void register_garage_types(TypeRegistry& types);
// Scenario commands of this subsystem (none is fine).
void add_garage_scenario_commands(ScenarioRunner& runner);
}
}  // namespace rm
