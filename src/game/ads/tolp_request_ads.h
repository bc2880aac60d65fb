#pragma once
// The ad scheduler: one second after it starts, it has the ad service load an interstitial and
// then a rewarded video, once per start. ODULAL is a reward listener for scenes that only want the
// reward noted in the log.
#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "game/ads/tolp_google_admob.h"

namespace rm::game {

class Tolp_RequestADS : public Component {
public:
    Ref<Tolp_GoogleAdmob> admob;  // the service to drive
    static void describe(TypeBuilder<Tolp_RequestADS>& t);

    void on_start() override;
    Routine RequestAds();
    void ODULAL();
};

// Ad buttons: a tap on the button they sit on shows an ad through the first ad service among the
// shown objects of the loaded scenes, looked up on every tap. They need a Button on their object.
class Tolp_Button_Gecis : public Component {
public:
    static void describe(TypeBuilder<Tolp_Button_Gecis>&) {}
    void on_create() override;
    void OnPointerClick();  // shows an interstitial
};

class Tolp_Button_Rewarded : public Component {
public:
    static void describe(TypeBuilder<Tolp_Button_Rewarded>&) {}
    void on_create() override;
    void OnPointerClick();  // shows a rewarded video
};

}  // namespace rm::game
