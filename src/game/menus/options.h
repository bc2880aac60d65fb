#pragma once
// The options screen: music and car sound on or off, the graphics quality level (a slider over
// the six named levels) and the language. It is the only writer of the language value and of the
// quality level, and it creates the defaults of all four settings on its first visit, so that
// visit also fixes Turkish and the highest quality level for the rest of the game.
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class options : public Component {
public:
    // The language this screen shows; read when it starts, changed by the language buttons.
    float dilDeger = 0;
    // Index 0: shown while the setting is off; index 1: shown while it is on.
    std::vector<ObjectRef> musicOnOffButtons;
    std::vector<ObjectRef> carSoundOnOffButtons;

    Ref<Label> opsiyon;        // screen title
    Ref<Label> dil;            // language section
    Ref<Label> kontrol;        // control section
    Ref<Label> graphicsLayer;  // graphics section
    // Names of quality levels 0 to 5.
    Ref<Label> veryLow;
    Ref<Label> low;
    Ref<Label> medium;
    Ref<Label> high;
    Ref<Label> veryHigh;
    Ref<Label> ultra;
    Ref<Label> music;
    Ref<Label> carSound;
    Ref<Slider> qualitySlider;  // whole numbers 0 to 5

    static void describe(TypeBuilder<options>& t);
    void on_start() override;
    // The texts follow the field every frame, so a language button relabels this screen at once.
    void on_frame() override;

    void OnGraphicsQualityChange();
    void SetMusicButtons();
    void SetCarSoundButtons();
    void backButton();
    void Germany();
    void English();
    void Tukey();
    void Music(bool on);
    void CarSound(bool on);

private:
    void setLanguage(float value);
    void showToggle(const std::vector<ObjectRef>& objects, const char* key);
};

}  // namespace rm::game
