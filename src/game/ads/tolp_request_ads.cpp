/*
 * Loads the first ads a moment after a scene starts and turns taps on ad buttons into requests to
 * the ad service. The scheduler waits in a routine, then drives the service it was given. Each
 * button component adds its own entry to its Button's click list when it is created, so a tap
 * reaches OnPointerClick, which looks up a service and asks it to show an ad. The rewarded button
 * also polls the service's shared video every frame to show whether a load is in flight.
 */
#include "game/ads/tolp_request_ads.h"

#include <cmath>

#include "engine/core/scene_object.h"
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
    // The click entry keeps a pointer to this descriptor, so it must be static; each T gets its
    // own. The cast holds because the entry's component is set to a T below.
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

void Tolp_Button_Rewarded::describe(TypeBuilder<Tolp_Button_Rewarded>& t) {
    t.field("waiting", &Tolp_Button_Rewarded::waiting).optional();
}

void Tolp_Button_Rewarded::on_create() { react_to_taps(*this, "Tolp_Button_Rewarded"); }

void Tolp_Button_Rewarded::on_start() {
    // Taken before any dimming, so the picture can return to its exact colour; without an Image it
    // stays white.
    if (const Image* image = object().get_component<Image>()) base_color_ = image->color;
    if (SceneObject* w = waiting.get()) w->set_shown(false);
}

void Tolp_Button_Rewarded::on_frame() {
    Tolp_GoogleAdmob* service = service_.get();
    // An empty handle means no service yet or one that has gone, so the search repeats each frame
    // until one is found.
    if (!service) {
        service = world().find_first<Tolp_GoogleAdmob>();
        service_ = Ref<Tolp_GoogleAdmob>(service);
    }
    const auto* video = service ? service->rewardBasedVideo.get() : nullptr;
    const bool on_its_way = video && video->loading() && !video->is_loaded();
    // The picture and bar are touched only when the state flips.
    if (on_its_way != on_its_way_) {
        on_its_way_ = on_its_way;
        if (Image* image = object().get_component<Image>()) {
            Color c = base_color_;
            if (on_its_way) {
                // Greyed and faded, as a button that cannot be used yet looks.
                const float g = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
                // Each channel moves 60% of the way to grey: opaque pure red has g = 0.299 and
                // becomes about (0.58, 0.18, 0.18) with alpha 0.55.
                c = Color{c.r + (g - c.r) * 0.6f, c.g + (g - c.g) * 0.6f, c.b + (g - c.b) * 0.6f, c.a * 0.55f};
            }
            image->color = c;
        }
        sweep_ = 0;
        if (SceneObject* w = waiting.get()) w->set_shown(on_its_way);
    }
    // At 0.8 per second one fill takes 1.25 s, and fmod carries the overshoot on: 0.95 + 0.1 gives
    // 0.05.
    if (!on_its_way) return;
    // Real time: the bar moves even in a frozen game.
    sweep_ = std::fmod(sweep_ + world().time().real_frame_s * 0.8f, 1.0f);
    if (SceneObject* w = waiting.get())
        if (Image* bar = w->get_component<Image>()) bar->fill_amount = sweep_;
}

void Tolp_Button_Rewarded::OnPointerClick() {
    if (Tolp_GoogleAdmob* service = find_service(world())) service->ShowRewardBasedVideo();
}

}  // namespace rm::game
