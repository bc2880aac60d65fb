#include "game/ads/tolp_request_ads.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"

namespace rm::game {

void Tolp_RequestADS::describe(TypeBuilder<Tolp_RequestADS>& t) {
    t.field("admob", &Tolp_RequestADS::admob);
    t.op("ODULAL", &Tolp_RequestADS::ODULAL);
}

void Tolp_RequestADS::on_start() { start_routine(RequestAds()); }

Routine Tolp_RequestADS::RequestAds() {
    co_await wait_seconds(1.0f);
    // The service may have gone with its object in the meantime.
    if (Tolp_GoogleAdmob* service = admob.get()) {
        service->RequestInterstitial();
        service->RequestRewardBasedVideo();
    }
}

void Tolp_RequestADS::ODULAL() { world().log().debug("Odulu Aldik"); }

namespace {

// The button's own click list gets one more entry that calls the ad button; the scene's entries
// still run first.
template <class T>
void react_to_taps(T& self, const char* type_name) {
    static const OpInfo op{"OnPointerClick", ActionArg::Kind::none,
                           [](Component& c, const ActionArg&) { static_cast<T&>(c).OnPointerClick(); }};
    auto* button = self.object().template get_component<Button>();
    if (!button) {
        self.world().log().warning(std::string("ADS: ") + type_name + " on '" + self.object().path() +
                                   "' has no Button to react to");
        return;
    }
    Action a;
    a.target = self.object().id();
    a.component = &self;
    a.op = &op;
    button->on_click.actions.push_back(a);
}

// The first ad service among the shown objects, or nullptr with a log line.
Tolp_GoogleAdmob* find_service(World& world) {
    Tolp_GoogleAdmob* service = world.find_first<Tolp_GoogleAdmob>();
    if (!service) world.log().warning("ADS: no ad service in the loaded scenes; the ad button does nothing");
    return service;
}

}  // namespace

void Tolp_Button_Gecis::on_create() { react_to_taps(*this, "Tolp_Button_Gecis"); }

void Tolp_Button_Gecis::OnPointerClick() {
    if (Tolp_GoogleAdmob* service = find_service(world())) service->ShowInterstitial();
}

void Tolp_Button_Rewarded::on_create() { react_to_taps(*this, "Tolp_Button_Rewarded"); }

void Tolp_Button_Rewarded::OnPointerClick() {
    if (Tolp_GoogleAdmob* service = find_service(world())) service->ShowRewardBasedVideo();
}

}  // namespace rm::game
