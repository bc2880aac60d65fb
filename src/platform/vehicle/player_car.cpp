/*
 * Picks the object that stands for the player's car.
 */
#include "platform/vehicle/player_car.h"

#include "engine/core/world.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::platform {

SceneObject* find_player_car(const World& world) {
    if (auto* car = world.find_first<VehicleController>()) return &car->object();
    // The tag may sit on a nested part, so the climb ends at its topmost parent.
    SceneObject* tagged = world.find_by_tag("Player");
    while (tagged && tagged->parent()) tagged = tagged->parent();
    return tagged;
}

}  // namespace rm::platform
