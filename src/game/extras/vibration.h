#pragma once
// Vibration on a phone: a short buzz for a coin, a harder one when the police hit the car, a long
// one for the wreck, where the device can vibrate (Input::vibrate) and the player has not switched
// it off: the int under "Vibration", 1 on, 0 off; an absent key reads as on.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
class World;
}  // namespace rm

namespace rm::game {

inline constexpr const char* kVibrationKey = "Vibration";
enum class Buzz { coin = 25, police_hit = 90, wreck = 450 };  // milliseconds

bool vibration_on(const World& world);
// Vibrates for what happened, if the device can and the player wants it.
void buzz(World& world, Buzz what);

// The options screen's switch: "Vibration: On" / "Vibration: Off".
class VibrationOption : public Component {
public:
    Ref<Label> text;
    static void describe(TypeBuilder<VibrationOption>& t);
    void on_start() override { relabel(); }
    // A language button pressed on the same screen relabels it at once.
    void on_frame() override;
    void Toggle();

private:
    void relabel();
    float shown_language_ = -1;
};

}  // namespace rm::game
