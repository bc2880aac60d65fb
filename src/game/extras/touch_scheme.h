#pragma once
// How a touch screen steers: the int under "TouchSteering", 0 the left and right buttons, 1 the
// steering wheel that is dragged. The options screen writes 0 on its visit if the key is absent;
// an absent key reads as the buttons.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

inline constexpr const char* kTouchSteeringKey = "TouchSteering";

// The options screen's switch: one button that flips between the two schemes and names the one
// in use.
class TouchSchemeOption : public Component {
public:
    Ref<Label> text;
    static void describe(TypeBuilder<TouchSchemeOption>& t);
    void on_start() override;
    // A language button on the same screen relabels it in the frame it is pressed.
    void on_frame() override;
    void Toggle();

private:
    void relabel();
    float shown_language_ = -1;
};

// On the HUD: shows the steering buttons or the wheel as the store says, following a change at once.
class TouchScheme : public Component {
public:
    ObjectRef leftButton;
    ObjectRef rightButton;
    ObjectRef wheel;
    static void describe(TypeBuilder<TouchScheme>& t);
    void on_start() override { on_frame(); }
    void on_frame() override;
};

}  // namespace rm::game
