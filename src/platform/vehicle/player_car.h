#pragma once
// Finding the player's car: the first VehicleController of the scene or, failing that, the root of
// the first object tagged "Player". The car loader makes the car once the scene has started, so
// callers look again each frame until they have it.
namespace rm {
class World;
class SceneObject;
}  // namespace rm

namespace rm::platform {

SceneObject* find_player_car(const World& world);

}  // namespace rm::platform
