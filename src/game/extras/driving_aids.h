#pragma once
// Driving aids, kept in the store:
//   "GearMode"          int   0 automatic, 1 manual (X up, Z down)
//   "Abs"               int   1 anti-lock brakes on, 0 off
//   "TractionControl"   int   1 on, 0 off
//   "SteerSensitivity"  float 0.5 .. 1.5, 1 normal
// The options screen writes each one that is absent on its visit; an absent key reads as its
// default (automatic, on, on, 1) in the drive.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm {
template <class T>
class TypeBuilder;
class SettingsStore;
}

namespace rm::game {

// The aids the store asks for.
platform::VehicleController::Aids stored_aids(const SettingsStore& store);
// The steering sensitivity after SENS in the options screen's steps (0.5, 0.75, 1, 1.25, 1.5),
// wrapping round to the lowest after the highest.
float next_steer_sensitivity(float sens);

// The options screen's row of aid buttons; each click changes its aid and relabels the button.
class DrivingAidsOption : public Component {
public:
    Ref<Label> gearsText;
    Ref<Label> absText;
    Ref<Label> tractionText;
    Ref<Label> steeringText;
    static void describe(TypeBuilder<DrivingAidsOption>& t);

    void on_start() override;
    // A language button on the same screen relabels it in the frame it is pressed.
    void on_frame() override;
    void ToggleGears();
    void ToggleAbs();
    void ToggleTraction();
    void NextSteering();

private:
    void relabel();
    float shown_language_ = -1;
};

// On the HUD: hands the stored aids to the player's car every frame, so a change shows at once.
class DrivingAidsLink : public Component {
public:
    static void describe(TypeBuilder<DrivingAidsLink>& t);
    void on_frame() override;

private:
    Ref<platform::VehicleController> car_;
};

}  // namespace rm::game
