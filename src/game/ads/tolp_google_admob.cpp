#include "game/ads/tolp_google_admob.h"

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "game/ads/interstitial_keeper.h"
#include "game/shell/number_format.h"
#include "platform/ads/ad_client_host.h"

namespace rm::game {

namespace ads = platform::ads;

void TolpAdmobID::describe(TypeBuilder<TolpAdmobID>& t) {
    t.field("AppID", &TolpAdmobID::AppID);
    t.field("BannerID", &TolpAdmobID::BannerID);
    t.field("RewardID", &TolpAdmobID::RewardID);
    t.field("InterstitialID", &TolpAdmobID::InterstitialID);
}

namespace {
TolpAdmobID ids_of(const ads::SampleIds& s) { return {s.app, s.banner, s.rewarded_video, s.interstitial}; }
}  // namespace

// The client's sample identifiers serve test ads; a scene may configure others.
Tolp_GoogleAdmob::Tolp_GoogleAdmob() : AndroidID(ids_of(ads::kSampleIdsAndroid)), IOSID(ids_of(ads::kSampleIdsIos)) {}

void Tolp_GoogleAdmob::describe(TypeBuilder<Tolp_GoogleAdmob>& t) {
    t.field("OdulVer", &Tolp_GoogleAdmob::OdulVer);
    t.field("AndroidID", &Tolp_GoogleAdmob::AndroidID);
    t.field("IOSID", &Tolp_GoogleAdmob::IOSID);
    t.op("RequestBanner", &Tolp_GoogleAdmob::RequestBanner);
    t.op("DestroyBanner", &Tolp_GoogleAdmob::DestroyBanner);
    t.op("RequestInterstitial", &Tolp_GoogleAdmob::RequestInterstitial);
    t.op("RequestRewardBasedVideo", &Tolp_GoogleAdmob::RequestRewardBasedVideo);
    t.op("ShowInterstitial", &Tolp_GoogleAdmob::ShowInterstitial);
    t.op("ShowRewardBasedVideo", &Tolp_GoogleAdmob::ShowRewardBasedVideo);
}

template <class... A>
std::function<void(A...)> Tolp_GoogleAdmob::handler(void (Tolp_GoogleAdmob::*fn)(A...)) {
    // Detached when the service is destroyed; the handle check covers an ad that outlives it anyway.
    Ref<Tolp_GoogleAdmob> self(this);
    return [self, fn](A... args) {
        if (Tolp_GoogleAdmob* s = self.get(); s && !s->destroyed()) (s->*fn)(args...);
    };
}

ads::AdClient* Tolp_GoogleAdmob::client() {
    if (auto c = client_.lock()) return c.get();  // the host keeps it alive
    if (destroyed()) return nullptr;
    ads::AdClient& c = ads::ad_client(world());
    client_ = c.weak_from_this();
    return &c;
}

void Tolp_GoogleAdmob::log(const std::string& line) { world().log().debug(line); }

void Tolp_GoogleAdmob::on_start() {
    ads::AdClient* c = client();
    if (!c) return;
    c->set_ios_app_pause_on_background(true);
    c->initialize(AndroidID.AppID);
    rewardBasedVideo = c->rewarded_video();

    // Handlers on the shared video, each with the way to take it off again.
    auto& v = *rewardBasedVideo;
    std::weak_ptr<ads::RewardedVideo> video = rewardBasedVideo;
    auto keep = [&](auto& event, auto fn) {
        const auto id = event.attach(handler(fn));
        auto* ev = &event;
        detach_video_.push_back([video, ev, id] {
            if (video.lock()) ev->detach(id);
        });
    };
    keep(v.on_loaded, &Tolp_GoogleAdmob::RewardBasedVideoLoaded);
    keep(v.on_failed_to_load, &Tolp_GoogleAdmob::RewardBasedVideoFailedToLoad);
    keep(v.on_opening, &Tolp_GoogleAdmob::RewardBasedVideoOpened);
    keep(v.on_started, &Tolp_GoogleAdmob::RewardBasedVideoStarted);
    keep(v.on_rewarded, &Tolp_GoogleAdmob::RewardBasedVideoRewarded);
    keep(v.on_closed, &Tolp_GoogleAdmob::RewardBasedVideoClosed);
    keep(v.on_left_application, &Tolp_GoogleAdmob::RewardBasedVideoLeftApplication);
    // The interstitial a service before us showed on its way out, or the fresh one loaded when it
    // closed, is ours now.
    if (InterstitialKeeper* k = interstitial_keeper(world(), false); k && k->holding() && !interstitial) {
        interstitial = k->hand_over();
        attach_interstitial_handlers();
    }
    // No ad is loaded here: the scheduler makes the first loads.
}

void Tolp_GoogleAdmob::on_frame() {
    // The events the client's thread delivered since the last frame, raised here on the main thread.
    if (auto c = client_.lock()) c->deliver_events();
}

void Tolp_GoogleAdmob::detach_video_handlers() {
    for (auto& detach : detach_video_) detach();
    detach_video_.clear();
}

void Tolp_GoogleAdmob::on_destroy() {
    detach_video_handlers();
    // The interstitial and the banner are this service's own and go with it, handlers and all. An
    // interstitial on the screen stays there until the player closes it (a tap that shows one may
    // also leave the scene).
    // An interstitial on the screen goes to the keeper, which handles its close in our place.
    if (interstitial && interstitial->showing() && !interstitial->destroyed())
        if (InterstitialKeeper* k = interstitial_keeper(world(), true)) k->keep(interstitial, AndroidID.InterstitialID);
    interstitial.reset();
    bannerView.reset();
}

ads::AdRequest Tolp_GoogleAdmob::CreateAdRequest() const { return make_ad_request(); }

// ---- banner --------------------------------------------------------------------------------

void Tolp_GoogleAdmob::RequestBanner() {
    if (bannerView) bannerView->destroy();
    bannerView.reset();
    ads::AdClient* c = client();
    if (!c) return;
    bannerView = c->create_banner(AndroidID.BannerID, ads::AdSize::smart_banner, ads::AdPosition::top);
    bannerView->on_loaded.attach(handler(&Tolp_GoogleAdmob::AdLoaded));
    bannerView->on_failed_to_load.attach(handler(&Tolp_GoogleAdmob::AdFailedToLoad));
    bannerView->on_opening.attach(handler(&Tolp_GoogleAdmob::AdOpened));
    bannerView->on_closed.attach(handler(&Tolp_GoogleAdmob::AdClosed));
    bannerView->on_left_application.attach(handler(&Tolp_GoogleAdmob::AdLeftApplication));
    bannerView->load(CreateAdRequest());
}

void Tolp_GoogleAdmob::DestroyBanner() {
    if (bannerView) bannerView->destroy();
    bannerView.reset();
}

// ---- interstitial --------------------------------------------------------------------------

void Tolp_GoogleAdmob::RequestInterstitial() {
    if (interstitial) interstitial->destroy();
    interstitial.reset();
    ads::AdClient* c = client();
    if (!c) return;
    interstitial = c->create_interstitial(AndroidID.InterstitialID);
    attach_interstitial_handlers();
    interstitial->load(CreateAdRequest());
}

void Tolp_GoogleAdmob::attach_interstitial_handlers() {
    interstitial->on_loaded.attach(handler(&Tolp_GoogleAdmob::InterstitialLoaded));
    interstitial->on_failed_to_load.attach(handler(&Tolp_GoogleAdmob::InterstitialFailedToLoad));
    interstitial->on_opening.attach(handler(&Tolp_GoogleAdmob::InterstitialOpened));
    interstitial->on_closed.attach(handler(&Tolp_GoogleAdmob::InterstitialClosed));
    interstitial->on_left_application.attach(handler(&Tolp_GoogleAdmob::InterstitialLeftApplication));
}

void Tolp_GoogleAdmob::ShowInterstitial() {
    if (interstitial && interstitial->is_loaded())
        interstitial->show();
    else
        log("Interstitial is not ready yet");
}

// ---- rewarded video ------------------------------------------------------------------------

void Tolp_GoogleAdmob::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) {
        // Only before the service's start step: the shared video is taken there.
        world().log().warning("ADS: the ad service has not started yet; no rewarded video is loaded");
        return;
    }
    rewardBasedVideo->load(CreateAdRequest(), AndroidID.RewardID);
}

void Tolp_GoogleAdmob::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->is_loaded()) {
        rewardBasedVideo->show();
        if (rewardBasedVideo->showing()) rewardOwed_ = true;
    } else {
        RequestRewardBasedVideo();
        log("Reward based video ad is not ready yet");
    }
}

// ---- event handlers ------------------------------------------------------------------------

void Tolp_GoogleAdmob::AdLoaded() { log("AdLoaded event received"); }

void Tolp_GoogleAdmob::AdFailedToLoad(const ads::AdFailedToLoadArgs& args) {
    log("FailedToReceiveAd event received with message: " + args.message);
}

void Tolp_GoogleAdmob::AdOpened() { log("AdOpened event received"); }

void Tolp_GoogleAdmob::AdClosed() { log("AdClosed event received"); }

void Tolp_GoogleAdmob::AdLeftApplication() { log("AdLeftApplication event received"); }

void Tolp_GoogleAdmob::InterstitialLoaded() { log("InterstitialLoaded event received"); }

void Tolp_GoogleAdmob::InterstitialFailedToLoad(const ads::AdFailedToLoadArgs& args) {
    log("InterstitialFailedToLoad event received with message: " + args.message);
}

void Tolp_GoogleAdmob::InterstitialOpened() { log("InterstitialOpened event received"); }

void Tolp_GoogleAdmob::InterstitialClosed() {
    // The next one starts loading at once, so it is ready by the next chance to show it.
    RequestInterstitial();
    log("InterstitialClosed event received");
}

void Tolp_GoogleAdmob::InterstitialLeftApplication() { log("InterstitialLeftApplication event received"); }

void Tolp_GoogleAdmob::RewardBasedVideoLoaded() { log("RewardBasedVideoLoaded event received"); }

void Tolp_GoogleAdmob::RewardBasedVideoFailedToLoad(const ads::AdFailedToLoadArgs& args) {
    log("RewardBasedVideoFailedToLoad event received with message: " + args.message);
}

void Tolp_GoogleAdmob::RewardBasedVideoOpened() { log("RewardBasedVideoOpened event received"); }

void Tolp_GoogleAdmob::RewardBasedVideoStarted() { log("RewardBasedVideoStarted event received"); }

void Tolp_GoogleAdmob::RewardBasedVideoRewarded(const ads::Reward& reward) {
    log("RewardBasedVideoRewarded event received for " + format_general(static_cast<float>(reward.amount)) + " " +
        reward.type);
    // Every started service hears the shared video; the one that showed it grants, once.
    if (rewardOwed_) {
        rewardOwed_ = false;
        OdulVer.invoke(world());
    }
    RequestRewardBasedVideo();
}

void Tolp_GoogleAdmob::RewardBasedVideoClosed() {
    log("RewardBasedVideoClosed event received");
    rewardOwed_ = false;  // closed early: nothing is owed
    RequestRewardBasedVideo();
}

void Tolp_GoogleAdmob::RewardBasedVideoLeftApplication() { log("RewardBasedVideoLeftApplication event received"); }

}  // namespace rm::game
