#pragma once
// The mode menu: the player picks free roam, traffic or a checkpoint run and then its conditions,
// or drift or police at once. MenuAc shows and hides the buttons of the mode list and of the three
// condition lists, labels them in the player's language, shows the coin total once, and loads the
// driving scene for the chosen pair with the loading indicator.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/widgets.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

class MenuAc : public Component {
public:
    // Key of the coin total, and the word shown before it on the coin label.
    std::string saveCoinsAs;
    ObjectRef coinsLabel;  // carries the Label that shows the coin total

    // Mode list.
    Ref<Button> serbest;  // free roam
    Ref<Button> trafic;   // traffic
    Ref<Button> check;    // checkpoint run
    Ref<Button> driff;    // drift
    Ref<Button> polis;    // police
    // Conditions of free roam and traffic.
    Ref<Button> Gunduz;  // day
    Ref<Button> Gece;    // night
    // Conditions of the checkpoint run: day and night only.
    Ref<Button> GecePoint;
    Ref<Button> GunduzPoint;
    Ref<Button> Kar;     // snowy day
    Ref<Button> Yagmur;  // rainy day
    ObjectRef Logiin;    // the loading indicator
    Ref<Button> BackLeV; // from a condition list back to the mode list

    // The language value as read when the menu started; the free-roam list labels its
    // conditions with it.
    float dilDeger = 0;

    Ref<Label> serbesttt;
    Ref<Label> trafikk;
    Ref<Label> cahecpointt;
    Ref<Label> poliss;
    Ref<Label> driftt;
    Ref<Label> karlii;
    Ref<Label> yagmurluu;
    Ref<Label> gunduzzz;
    Ref<Label> geceee;

    static void describe(TypeBuilder<MenuAc>& t);
    void on_start() override;

    void serbestt();
    void traficc();
    void checkk();
    void GunduzGit();
    void GeceGit();
    void Karali();
    void Yamurlu();
    void GeriGit();
    void DriftAc();
    void PolisAc();
    void MelvaneGeriGet();

    // The mode number: 0 none chosen (mode list), 1 free roam, 2 traffic, 3 checkpoint run.
    int mode() const { return LevSayi; }

private:
    void showModeList();
    // Shows the condition list of a mode; POINT picks the checkpoint run's two buttons.
    void showConditions(bool point);
    void loadWithIndicator(std::string_view scene);
    // Hides the checkpoint buttons once their load is asked for.
    void hidePointButtons();

    int LevSayi = 0;
};

}  // namespace rm::game
