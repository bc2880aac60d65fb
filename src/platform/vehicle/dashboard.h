#pragma once
// The dashboard of the player's car: its speed as "N km/h" (or "N mph", see set_mph), and where
// the scene has them, the gear ("R", "N", "1", "2", ...), a revs bar (an Image filled from the
// left) and a hint shown while the engine waits to be started. It reads the first
// VehicleController of the scene, looking for one each frame until the car loader has made it.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm::platform {

class VehicleController;

class Dashboard : public Component {
public:
    Ref<Label> speedLabel;
    Ref<Label> gearLabel;       // optional
    Ref<Image> revsBar;         // optional
    ObjectRef engineOffHint;    // optional: shown while the engine is off
    static void describe(TypeBuilder<Dashboard>& t);

    void on_frame() override;
    // Miles per hour instead of km/h ("N mph"); km/h until someone says otherwise.
    void set_mph(bool on);
    bool mph() const { return mph_; }

private:
    Ref<VehicleController> car_;
    bool mph_ = false;
    int shown_speed_ = -1;
    int shown_gear_ = -100;
};

// The on-screen engine start: its operation "StartEngine" starts the engine of the player's car,
// and BUTTON (optional) is shown only while that engine is off. It sits on an object that stays
// shown (the canvas), since the button it hides may be its own child.
class EngineStart : public Component {
public:
    ObjectRef button;  // optional
    static void describe(TypeBuilder<EngineStart>& t);

    void StartEngine();
    void on_frame() override;

private:
    VehicleController* car();
    Ref<VehicleController> car_;
};

// Text of a gear for the dashboard.
std::string gear_text(int gear);

}  // namespace rm::platform
