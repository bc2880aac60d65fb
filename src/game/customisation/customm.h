#pragma once
// The customisation panel of the garage: a row of section buttons (rims, spoiler, paint, smoke,
// plate, windows) and a close button. One section is open at a time. The paint, smoke and windows
// sections stop the garage's camera orbit, because the player drags their sliders and a turning
// car would pull away under the finger; only close sets the orbit going again.
//
// The panel travels with the car (it is part of every car template, so that its buttons can reach
// the car's own rims, spoilers and plate). Outside the garage it is therefore present in every
// driving scene, and it keeps itself hidden there every frame.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class Customm : public Component {
public:
    // The section buttons and close.
    Ref<Button> jant;
    Ref<Button> spoiler;
    Ref<Button> Renk;
    Ref<Button> camlar;
    Ref<Button> duman;
    Ref<Button> plaka;
    Ref<Button> kapat;
    // The section panels.
    ObjectRef JantC;
    ObjectRef spoilerC;
    ObjectRef RenkC;
    ObjectRef dumanC;
    ObjectRef plakaC;
    ObjectRef camlarC;
    // The object tagged "CameraRotate" that carries the camera orbit; found when the panel starts.
    ObjectRef CameraRotate;
    // The language value read when the panel starts.
    float dilDeger = 0;
    // Captions of the rims, spoiler and paint buttons.
    Ref<Label> jantt;
    Ref<Label> spoilerr;
    Ref<Label> renkk;

    static void describe(TypeBuilder<Customm>& t);
    void on_start() override;
    void on_frame() override;

    void Jant();
    void Spoiler();
    void renk();
    void Duman();
    void Plaka();
    void Camlar();
    void Kapat();
    void on_destroy() override;

private:
    // Shows SECTION (nullptr: none) and hides the other five, in the panel's fixed order.
    void show_only(const ObjectRef* section);
    void set_orbit(float speed, float sensitivity);
    bool orbit_missing_logged_ = false;
    bool holds_orbit_ = false;  // a paint, smoke or windows section stopped the orbit and no Close since
};

}  // namespace rm::game
