#pragma once
namespace rm {
class TypeRegistry;
class ScenarioRunner;
}  // namespace rm
namespace rm::game {
// Comforts of the drive: camera views, the speedometer's unit, the rescue of a car on its roof,
// the checkpoint run's arrow, times and medals, driving aids and the touch steering scheme.
void register_extras_types(TypeRegistry& types);
// Scenario commands:
//   expect camera chase|hood|top    the view of the scene's CameraViews, and the camera where that
//                                   view puts it: behind the car, at its bonnet or high above it
//   tip PATH side|roof              lay the object (the car) on its side or roof, a little above
//                                   where it stands, at rest
//   expect upright PATH HEADING     the object stands on its wheels facing HEADING degrees (±10)
//   expect arrow toward PATH        the checkpoint arrow is shown and points at the gate at PATH
//   expect run medal gold|silver|bronze|none
//                                   the finished run's medal
//   expect run best                 the scene's stored best time is the finished run's time
//   expect steer V                  the player's front wheels' angle, as a share of full lock
//                                   (+ right)
void add_extras_scenario_commands(ScenarioRunner& runner);
}  // namespace rm::game
