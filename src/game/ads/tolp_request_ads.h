#pragma once
// The ad scheduler: one second after it starts, it has the ad service load an interstitial and
// then a rewarded video, once per start. ODULAL is a reward listener for scenes that only want the
// reward noted in the log.
#include "engine/core/component.h"
#include "engine/core/math.h"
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

// While the video it would show is still on its way (a load in flight), the free-coins button
// looks it: its picture is dimmed, and the optional `waiting` object (a bar inside the button whose
// Image fills over and over) is shown; once the video has loaded it looks ready again. A tap while
// it waits still does what a tap does.
class Tolp_Button_Rewarded : public Component {
public:
    ObjectRef waiting;  // optional: shown while the video loads; its Image's fill sweeps
    static void describe(TypeBuilder<Tolp_Button_Rewarded>& t);
    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void OnPointerClick();  // shows a rewarded video
    // A video is on its way: the button shows it is waiting.
    bool video_on_its_way() const { return on_its_way_; }

private:
    Ref<Tolp_GoogleAdmob> service_;  // found when needed, kept while it lives
    Color base_color_{1, 1, 1, 1};   // the picture's own colour, taken when the button starts
    bool on_its_way_ = false;
    float sweep_ = 0;                // 0..1, the waiting bar's fill
};

}  // namespace rm::game
