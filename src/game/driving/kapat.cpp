#include "game/driving/kapat.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::game {

void kapat::describe(TypeBuilder<kapat>& t) {
    t.op("kapatKontrol", &kapat::kapatKontrol);
    t.op("acKontrol", &kapat::acKontrol);
}

void kapat::on_start() {
    if (world().active_scene().build_index == 1) set_controller(false);
}

void kapat::kapatKontrol() { set_controller(false); }

void kapat::acKontrol() { set_controller(true); }

void kapat::set_controller(bool on) {
    // A switched-off controller reads no input and pulls nothing; switching it on is immediate.
    if (auto* car = object().get_component<platform::VehicleController>()) car->set_controller_enabled(on);
}

}  // namespace rm::game
