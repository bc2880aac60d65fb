#pragma once
// How a touch screen steers: the int under "TouchSteering", 0 the left and right buttons, 1 the
// steering wheel that is dragged, 2 tilting the phone (offered where the device reports its tilt;
// elsewhere it steers with the buttons). The options screen writes 0 on its visit if the key is
// absent; an absent key reads as the buttons. The float under "TiltSensitivity" (0.5 .. 2, absent:
// 1) scales how far a turn of the phone steers.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
class SettingsStore;
class World;
}

namespace rm::game {

inline constexpr const char* kTouchSteeringKey = "TouchSteering";
inline constexpr const char* kTiltSensitivityKey = "TiltSensitivity";
enum class TouchSteering { buttons = 0, wheel = 1, tilt = 2 };
// The scheme that steers now: the stored one, with tilt only where the device reports its tilt.
TouchSteering touch_steering(const World& world);
float tilt_sensitivity(const SettingsStore& store);

// The options screen's switch: one button that goes through the schemes and names the one in use.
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

// The options screen's tilt sensitivity: one button that steps through 50% .. 200%.
class TiltSensitivityOption : public Component {
public:
    Ref<Label> text;
    static void describe(TypeBuilder<TiltSensitivityOption>& t);
    void on_start() override { relabel(); }
    // A language button pressed on the same screen relabels it at once.
    void on_frame() override;
    void Next();

private:
    void relabel();
    float shown_language_ = -1;
};

// On the HUD: shows the steering buttons, the wheel or the tilt display as the store says,
// following a change at once.
class TouchScheme : public Component {
public:
    ObjectRef leftButton;
    ObjectRef rightButton;
    ObjectRef wheel;
    ObjectRef tilt;  // optional: a TiltWheel
    static void describe(TypeBuilder<TouchScheme>& t);
    void on_start() override { on_frame(); }
    void on_frame() override;
};

}  // namespace rm::game
