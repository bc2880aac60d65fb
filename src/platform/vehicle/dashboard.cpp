/*
 * Copies the state of the scene's first VehicleController into widgets each frame, and starts that
 * car's engine on request. Both components cache the car in a Ref and search the world again
 * whenever it is empty, so neither needs the car to exist when the scene starts. Labels are
 * rewritten only when the value to show differs from the one last written, which the shown_ fields
 * remember.
 */
#include "platform/vehicle/dashboard.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::platform {

std::string gear_text(int gear) {
    if (gear < 0) return "R";
    if (gear == 0) return "N";
    return std::to_string(gear);
}

void Dashboard::describe(TypeBuilder<Dashboard>& t) {
    t.field("speedLabel", &Dashboard::speedLabel);
    t.field("gearLabel", &Dashboard::gearLabel).optional();
    t.field("revsBar", &Dashboard::revsBar).optional();
    t.field("engineOffHint", &Dashboard::engineOffHint).optional();
}

void Dashboard::on_frame() {
    VehicleController* car = car_.get();
    if (!car) {
        car = world().find_first<VehicleController>();
        if (car) car_ = Ref<VehicleController>(car);
    }
    constexpr float kMilesPerKm = 0.621371f;
    const float kmh = car ? car->speed_kmh() : 0.0f;
    // Rounding comes before the comparison below, so 49.6 and 50.3 km/h both give 50 and leave the
    // text alone. In miles, 100 km/h becomes 62.137 and shows as 62.
    const int speed = static_cast<int>(std::lround(mph_ ? kmh * kMilesPerKm : kmh));
    if (Label* l = speedLabel.get(); l && speed != shown_speed_) {
        l->set_text(std::to_string(speed) + (mph_ ? " mph" : " km/h"));
        shown_speed_ = speed;
    }
    // With no car the gear reads as 0, so the label shows "N".
    const int gear = car ? car->gear() : 0;
    if (Label* l = gearLabel.get(); l && gear != shown_gear_) {
        l->set_text(gear_text(gear));
        shown_gear_ = gear;
    }
    if (Image* bar = revsBar.get()) bar->fill_amount = car ? car->revs01() : 0.0f;
    if (SceneObject* hint = engineOffHint.get()) {
        // A missing car does not count as an engine that is off, so the hint stays hidden until
        // there is one.
        const bool off = car && !car->engine_running();
        if (hint->shown_self() != off) hint->set_shown(off);
    }
}

void Dashboard::set_mph(bool on) {
    if (on == mph_) return;
    mph_ = on;
    shown_speed_ = -1;  // the label is written again in the new unit
}

void EngineStart::describe(TypeBuilder<EngineStart>& t) {
    t.field("button", &EngineStart::button).optional();
    t.op("StartEngine", &EngineStart::StartEngine);
}

VehicleController* EngineStart::car() {
    VehicleController* c = car_.get();
    if (!c) {
        c = world().find_first<VehicleController>();
        if (c) car_ = Ref<VehicleController>(c);
    }
    return c;
}

void EngineStart::StartEngine() {
    // Does nothing while there is no car or its controller is disabled.
    if (VehicleController* c = car(); c && c->controller_enabled()) c->start_engine();
}

void EngineStart::on_frame() {
    SceneObject* b = button.get();
    if (!b) return;
    VehicleController* c = car();
    const bool off = c && !c->engine_running();
    if (b->shown_self() != off) b->set_shown(off);
}

}  // namespace rm::platform
