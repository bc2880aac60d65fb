#pragma once
// The garage's play button shows the interstitial and leaves the garage in the same tap, so the ad
// service that showed it is gone before the player closes it. The service then hands the shown
// interstitial to this keeper, which lives on the persistent ad network object, and the keeper
// handles the close as the service would have: it requests a fresh interstitial first, then logs
// the close. The fresh one goes to the next ad service that starts, until then the keeper logs its
// load. Nothing runs on the destroyed service.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "platform/ads/ad_client.h"

namespace rm {
class World;
}

namespace rm::game {

class InterstitialKeeper : public Component {
public:
    // Takes over SHOWN (on the screen now), made for AD_UNIT_ID, from a service going away.
    void keep(std::shared_ptr<platform::ads::Interstitial> shown, std::string ad_unit_id);
    // The interstitial the keeper holds (the shown one, or the fresh one after its close) with the
    // keeper's handlers taken off; nullptr when it holds none. A starting service takes it over.
    std::shared_ptr<platform::ads::Interstitial> hand_over();
    bool holding() const { return ad_ != nullptr; }

    void on_destroy() override;

private:
    void closed();
    void attach(platform::ads::Interstitial& ad);
    void detach();

    std::shared_ptr<platform::ads::Interstitial> ad_;
    std::string ad_unit_id_;
    std::vector<std::function<void()>> detach_;  // one per handler the keeper put on ad_
};

// The World's keeper, on the ad client's persistent object, added there if MAKE; nullptr when
// there is no live client (none was made, or the World is ending) or none was added yet.
InterstitialKeeper* interstitial_keeper(World& world, bool make);

// The request every ad load is made with.
platform::ads::AdRequest make_ad_request();

}  // namespace rm::game
