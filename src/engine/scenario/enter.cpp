#include "engine/scenario/scenario.h"

namespace rm {

// Filled in with the physics layer: puts the body inside the trigger and runs until the entry is
// delivered.
bool ScenarioRunner::enter_trigger(SceneObject&, SceneObject&, std::string& error) {
    error = "enter: not available yet";
    return false;
}

}  // namespace rm
