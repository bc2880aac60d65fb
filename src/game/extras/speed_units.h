#pragma once
// The unit of the speedometer: the int under "SpeedUnit", 0 km/h, 1 mph. The options screen
// writes 0 on its first visit if the key is absent; an absent key reads as km/h everywhere.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

inline constexpr const char* kSpeedUnitKey = "SpeedUnit";

// The options screen's unit switch: two buttons, the chosen one lit.
class SpeedUnitOption : public Component {
public:
    Ref<Label> caption;       // optional: the section's caption, in the screen's language
    Ref<Image> kmhButton;
    Ref<Image> mphButton;
    static void describe(TypeBuilder<SpeedUnitOption>& t);

    void on_start() override;
    // A language button on the same screen renames the caption in the frame it is pressed.
    void on_frame() override;
    void Kmh() { choose(false); }
    void Mph() { choose(true); }

private:
    void choose(bool mph);
    void light_buttons();
    void relabel();
    float shown_language_ = -1;
};

// On the HUD next to its Dashboard: keeps the dashboard in the stored unit, so a change of the
// setting shows at once.
class SpeedUnitDisplay : public Component {
public:
    static void describe(TypeBuilder<SpeedUnitDisplay>& t);
    void on_start() override;
    void on_frame() override;
};

}  // namespace rm::game
