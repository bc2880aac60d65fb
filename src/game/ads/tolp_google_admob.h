#pragma once
// The ad service. Tolp_GoogleAdmob wraps the ad network client: it initialises it, builds the ad
// request, loads and shows interstitials, the rewarded video and banners, writes every ad event to
// the debug log, loads the next ad after one is closed, and hands a rewarded video's reward to the
// listeners configured in the scene (OdulVer). It never touches the coin total itself.
//
// The client delivers its events from a thread of its own; the service brings them to the main
// thread in its frame step (AdClient::deliver_events), so every handler below, and every reward
// listener, runs on the main thread in the frame loop.
//
// The rewarded video is one object shared by the whole run. Each service attaches its handlers to
// it when it starts and detaches them when it is destroyed, so no handler outlives its service;
// and only the service that showed a video grants its reward, so a reward is granted once however
// many services have started. An interstitial still on the screen when its service goes (the
// garage's play button shows one and leaves) is handed to the InterstitialKeeper, which handles
// its close; the next service to start takes over what the keeper holds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/refs.h"
#include "platform/ads/ad_client.h"

namespace rm {
template <class T>
class TypeBuilder;
}

namespace rm::game {

// The ad network's identifiers for one platform.
struct TolpAdmobID {
    std::string AppID;           // the application
    std::string BannerID;        // ad unit of the banner
    std::string RewardID;        // ad unit of the rewarded video
    std::string InterstitialID;  // ad unit of the interstitial
    static void describe(TypeBuilder<TolpAdmobID>& t);
};

class Tolp_GoogleAdmob : public Component {
public:
    ActionList OdulVer;     // reward listeners, invoked once per reward earned
    TolpAdmobID AndroidID;  // the identifiers in use
    TolpAdmobID IOSID;      // for an iOS build; not read here
    std::shared_ptr<platform::ads::Banner> bannerView;          // none until a banner is requested
    std::shared_ptr<platform::ads::Interstitial> interstitial;  // none until one is requested
    std::shared_ptr<platform::ads::RewardedVideo> rewardBasedVideo;  // the client's shared one, taken at start

    Tolp_GoogleAdmob();
    static void describe(TypeBuilder<Tolp_GoogleAdmob>& t);

    void on_start() override;
    void on_frame() override;
    void on_destroy() override;

    void RequestBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ShowInterstitial();
    void ShowRewardBasedVideo();

    // Banner events.
    void AdLoaded();
    void AdFailedToLoad(const platform::ads::AdFailedToLoadArgs& args);
    void AdOpened();
    void AdClosed();
    void AdLeftApplication();
    // Interstitial events.
    void InterstitialLoaded();
    void InterstitialFailedToLoad(const platform::ads::AdFailedToLoadArgs& args);
    void InterstitialOpened();
    void InterstitialClosed();
    void InterstitialLeftApplication();
    // Rewarded-video events.
    void RewardBasedVideoLoaded();
    void RewardBasedVideoFailedToLoad(const platform::ads::AdFailedToLoadArgs& args);
    void RewardBasedVideoOpened();
    void RewardBasedVideoStarted();
    void RewardBasedVideoRewarded(const platform::ads::Reward& reward);
    void RewardBasedVideoClosed();
    void RewardBasedVideoLeftApplication();

private:
    platform::ads::AdRequest CreateAdRequest() const;
    // The World's ad client (made on first use); nullptr once the World is ending.
    platform::ads::AdClient* client();
    void log(const std::string& line);
    // A handler that calls FN on this service for as long as it lives.
    template <class... A>
    std::function<void(A...)> handler(void (Tolp_GoogleAdmob::*fn)(A...));
    void detach_video_handlers();
    void attach_interstitial_handlers();

    std::weak_ptr<platform::ads::AdClient> client_;
    std::vector<std::function<void()>> detach_video_;  // one per handler on the shared video
    bool rewardOwed_ = false;  // this service showed the video on the screen now
};

}  // namespace rm::game
