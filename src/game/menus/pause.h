#pragma once
// The pause panel of every driving scene: resume, restart, main menu and the background-sound
// switch, labelled in the player's language. It only shows, hides and loads; freezing the game
// while the panel is open is the time-scale toggle's business (durdur).
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
template <class T>
class TypeBuilder;
class Label;
class Image;
}

namespace rm::game {

class Pause : public Component {
public:
    ObjectRef pauseKapat;  // the pause panel
    ObjectRef bgSes;       // the background sound: the object tagged "Audio", found at start
    float dilDeger = 0;
    Ref<Label> kontrolsess;
    Ref<Label> tekrarr;
    Ref<Label> menugit;
    Ref<Label> resume;
    // Optional: the sound ON and OFF buttons, the one in force lit.
    Ref<Image> soundOnButton;
    Ref<Image> soundOffButton;
    static void describe(TypeBuilder<Pause>& t);

    void on_start() override;
    void devamEt();
    void tekrarla();
    void AnaMenu();
    void bgSesAc();
    void bgSesKapat();

private:
    void light_sound_buttons();
};

}  // namespace rm::game
