/*
 * Holds one interstitial between two ad services and handles its close meanwhile. A service on its
 * way out passes its showing ad to keep(), closed() swaps that ad for a fresh one and starts its
 * load, and hand_over() gives up whichever is held. Each of these calls detach() first, so the
 * keeper's handlers do not stay on an ad it has let go.
 */
#include "game/ads/interstitial_keeper.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "platform/ads/ad_client_host.h"

namespace rm::game {

namespace ads = platform::ads;

ads::AdRequest make_ad_request() {
    return ads::AdRequestBuilder()
        .add_test_device(ads::kTestDeviceSimulator)
        .add_test_device("0123456789ABCDEF0123456789ABCDEF")
        .add_keyword("game")
        .set_gender(ads::Gender::male)
        .set_birthday({1985, 1, 1})
        .tag_for_child_directed_treatment(false)
        .add_extra("color_bg", "9B30FF")
        .build();
}

InterstitialKeeper* interstitial_keeper(World& world, bool make) {
    // Never makes the client: a World that is ending has its host on the way out already, and
    // find_first passes over it.
    auto* host = world.find_first<ads::AdClientHost>(true);
    if (!host || host->destroyed() || !host->client) return nullptr;
    if (auto* k = host->object().get_component<InterstitialKeeper>()) return k;
    // A starting service passes false, since without a keeper there is nothing to take over; one
    // going away passes true.
    return make ? &host->object().add_component<InterstitialKeeper>() : nullptr;
}

void InterstitialKeeper::keep(std::shared_ptr<ads::Interstitial> shown, std::string ad_unit_id) {
    if (!shown) return;
    detach();
    // Being given the ad already held must not destroy it; only a different one is destroyed
    // before its place is taken.
    if (ad_ && ad_ != shown) ad_->destroy();
    ad_ = std::move(shown);
    ad_unit_id_ = std::move(ad_unit_id);
    // ad_ has to be set by now: attach() takes its weak pointer from ad_, not from its argument.
    attach(*ad_);
}

std::shared_ptr<ads::Interstitial> InterstitialKeeper::hand_over() {
    detach();
    // The move leaves ad_ null, so holding() is false afterwards.
    return std::move(ad_);
}

void InterstitialKeeper::on_destroy() {
    detach();
    ad_.reset();
}

void InterstitialKeeper::attach(ads::Interstitial& ad) {
    // The keeper lives on a persistent object; the handle check covers the World's end.
    Ref<InterstitialKeeper> self(this);
    auto run = [self](void (InterstitialKeeper::*fn)()) {
        return [self, fn] {
            if (InterstitialKeeper* k = self.get(); k && !k->destroyed()) (k->*fn)();
        };
    };
    auto say = [self](std::string line) {
        return [self, line] {
            if (InterstitialKeeper* k = self.get(); k && !k->destroyed()) k->world().log().debug(line);
        };
    };
    // Weak, so the stored detach calls do not keep the ad alive; they carry a raw pointer to its
    // event and skip it once the ad is gone.
    std::weak_ptr<ads::Interstitial> weak = ad_;
    auto keep_id = [this, weak](auto& event, auto id) {
        auto* ev = &event;
        detach_.push_back([weak, ev, id] {
            if (weak.lock()) ev->detach(id);
        });
    };
    keep_id(ad.on_loaded, ad.on_loaded.attach(say("InterstitialLoaded event received")));
    keep_id(ad.on_failed_to_load, ad.on_failed_to_load.attach([self](const ads::AdFailedToLoadArgs& a) {
        if (InterstitialKeeper* k = self.get(); k && !k->destroyed())
            k->world().log().debug("InterstitialFailedToLoad event received with message: " + a.message);
    }));
    keep_id(ad.on_opening, ad.on_opening.attach(say("InterstitialOpened event received")));
    keep_id(ad.on_closed, ad.on_closed.attach(run(&InterstitialKeeper::closed)));
    keep_id(ad.on_left_application, ad.on_left_application.attach(say("InterstitialLeftApplication event received")));
}

void InterstitialKeeper::detach() {
    for (auto& d : detach_) d();
    detach_.clear();
}

// As the service's own close: the next interstitial is requested first, then the close is logged.
void InterstitialKeeper::closed() {
    detach();
    if (ad_) ad_->destroy();
    ad_.reset();
    // Without a client the keeper ends up holding nothing, yet the close is still logged.
    if (ads::AdClient* c = ads::find_ad_client(world())) {
        ad_ = c->create_interstitial(ad_unit_id_);
        attach(*ad_);
        ad_->load(make_ad_request());
    }
    world().log().debug("InterstitialClosed event received");
}

}  // namespace rm::game
