/*
 * Simulates an ad network with test ads drawn in the game's world. Ads pass their requests to the
 * client, which posts events to the network thread; deliver_events() takes them back, finds each
 * ad by id and lets its deliver() raise the handlers. Ads hold the client weakly and the client's
 * ads_ map holds them weakly, so either side may go first; only the rewarded video is owned by the
 * client. One full-screen ad can be up at a time, and overlay_ad_ is 0 when there is none.
 */
#include "platform/ads/ad_client.h"

#include <algorithm>

#include "engine/core/world.h"
#include "platform/ads/test_ad_overlay.h"

namespace rm::platform::ads {

using EventKind = AdNetworkThread::EventKind;

namespace {
// Load records kept for tests and diagnostics; older ones are dropped.
constexpr std::size_t kLoadRecordsKept = 100;
}  // namespace

const char* to_string(AdKind kind) {
    switch (kind) {
        case AdKind::banner: return "banner";
        case AdKind::interstitial: return "interstitial";
        case AdKind::rewarded_video: return "rewarded video";
    }
    return "?";
}

// ---- Ad ------------------------------------------------------------------------------------

Ad::~Ad() {
    // The lock fails once the client itself is being destroyed, so the rewarded video it owns does
    // not call back into it.
    if (auto client = client_.lock()) client->retire(id_, load_ticket_);
}

void Ad::start_load(const AdRequest& request) {
    auto client = client_.lock();
    if (!client || destroyed_) return;
    client->start_load(*this, request);
}

// Runs before the handlers are raised, so a handler of on_loaded can call show() and find loaded_
// already set. A failed load also clears a loaded_ left from an earlier success.
void Ad::apply_load_outcome(const AdNetworkThread::Event& event) {
    if (event.ticket == load_ticket_) load_ticket_ = 0;
    if (auto client = client_.lock()) client->forget_load(*this);
    loaded_ = event.kind == EventKind::loaded;
}

void Interstitial::show() {
    auto client = client_.lock();
    if (!client || destroyed_) return;
    if (!loaded_) {
        client->log().debug("ADS: the interstitial is not loaded; nothing to show");
        return;
    }
    // When another full-screen ad is up this returns with loaded_ still true, so the same ad can
    // be shown later without a new load.
    if (!client->begin_fullscreen(*this)) return;
    loaded_ = false;  // an interstitial shows once
    // Only posted: on_opening is raised from a later deliver_events(), not inside show().
    client->post(*this, EventKind::opening);
}

void Interstitial::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto client = client_.lock();
    if (!client) return;
    // Must come before retire(): end_fullscreen() looks the ad up by id to clear showing_, and
    // retire() removes that entry. No closed event is posted, and events still queued for the ad
    // are dropped for want of the entry.
    if (showing_) client->end_fullscreen(true);
    // ~Ad() retires the ad again later with a ticket of 0, and then finds nothing left to remove.
    client->retire(id_, load_ticket_);
    load_ticket_ = 0;
    loaded_ = false;
}

void Interstitial::deliver(const AdNetworkThread::Event& e) {
    switch (e.kind) {
        case EventKind::loaded:
            apply_load_outcome(e);
            on_loaded.raise();
            break;
        case EventKind::failed_to_load:
            apply_load_outcome(e);
            on_failed_to_load.raise(AdFailedToLoadArgs{e.message});
            break;
        case EventKind::opening: on_opening.raise(); break;
        case EventKind::closed: on_closed.raise(); break;
        case EventKind::left_application: on_left_application.raise(); break;
        case EventKind::started:
        case EventKind::rewarded: break;  // not an interstitial's
    }
}

void RewardedVideo::load(const AdRequest& request, const std::string& ad_unit_id) {
    // A load in flight keeps the ad unit it was made for.
    if (!loading()) ad_unit_id_ = ad_unit_id;
    start_load(request);
}

void RewardedVideo::show() {
    auto client = client_.lock();
    if (!client) return;
    if (!loaded_) {
        client->log().debug("ADS: no rewarded video is loaded; nothing to show");
        return;
    }
    if (!client->begin_fullscreen(*this)) return;
    loaded_ = false;  // the next video needs a load of its own
    client->post(*this, EventKind::opening);
    client->post(*this, EventKind::started);
}

void RewardedVideo::deliver(const AdNetworkThread::Event& e) {
    switch (e.kind) {
        case EventKind::loaded:
            apply_load_outcome(e);
            on_loaded.raise();
            break;
        case EventKind::failed_to_load:
            apply_load_outcome(e);
            on_failed_to_load.raise(AdFailedToLoadArgs{e.message});
            break;
        case EventKind::opening: on_opening.raise(); break;
        case EventKind::started: on_started.raise(); break;
        case EventKind::rewarded: on_rewarded.raise(e.reward); break;
        case EventKind::closed: on_closed.raise(); break;
        case EventKind::left_application: on_left_application.raise(); break;
    }
}

void Banner::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto client = client_.lock();
    if (!client) return;
    client->retire(id_, load_ticket_);
    load_ticket_ = 0;
    loaded_ = false;
}

void Banner::deliver(const AdNetworkThread::Event& e) {
    switch (e.kind) {
        case EventKind::loaded:
            apply_load_outcome(e);
            // Comes before on_loaded, so a handler can already find the banner's object through
            // banner_object().
            if (auto client = client_.lock()) client->show_banner(*this);
            on_loaded.raise();
            break;
        case EventKind::failed_to_load:
            apply_load_outcome(e);
            on_failed_to_load.raise(AdFailedToLoadArgs{e.message});
            break;
        case EventKind::opening: on_opening.raise(); break;
        case EventKind::closed: on_closed.raise(); break;
        case EventKind::left_application: on_left_application.raise(); break;
        case EventKind::started:
        case EventKind::rewarded: break;  // not a banner's
    }
}

// ---- AdClient ------------------------------------------------------------------------------

std::shared_ptr<AdClient> AdClient::make(World& world) { return std::make_shared<AdClient>(world); }

// Create clients through make(): weak_from_this() is empty unless a shared_ptr owns the client,
// and ads given an empty pointer neither load nor show.
AdClient::AdClient(World& world) : world_(world) {}

AdClient::~AdClient() {
    // The network thread stops with net_; the test ads' objects go with the World or now.
    end_fullscreen(true);
    for (auto& [id, obj] : banners_)
        if (SceneObject* o = obj.get()) world_.destroy(*o);
}

Log& AdClient::log() const { return world_.log(); }

// An empty identifier leaves an earlier one in force, the same one again does nothing, and a
// different one replaces it.
void AdClient::initialize(const std::string& app_id) {
    if (app_id.empty()) {
        log().warning("ADS: cannot initialise without an application identifier");
        return;
    }
    if (app_id_ == app_id) return;
    app_id_ = app_id;
    log().info("ADS: initialised for application " + app_id_);
}

// Created on the first call; later calls return the same object, so handlers attached to it stay
// attached across loads.
const std::shared_ptr<RewardedVideo>& AdClient::rewarded_video() {
    if (!rewarded_video_) {
        rewarded_video_ = std::make_shared<RewardedVideo>(weak_from_this(), next_id());
        ads_[rewarded_video_->id()] = rewarded_video_;
    }
    return rewarded_video_;
}

std::shared_ptr<Interstitial> AdClient::create_interstitial(const std::string& ad_unit_id) {
    auto ad = std::make_shared<Interstitial>(weak_from_this(), next_id(), ad_unit_id);
    ads_[ad->id()] = ad;
    return ad;
}

std::shared_ptr<Banner> AdClient::create_banner(const std::string& ad_unit_id, AdSize size, AdPosition position) {
    auto ad = std::make_shared<Banner>(weak_from_this(), next_id(), ad_unit_id, size, position);
    ads_[ad->id()] = ad;
    return ad;
}

Ad* AdClient::find(std::uint64_t id) const {
    auto it = ads_.find(id);
    if (it == ads_.end()) return nullptr;
    auto ad = it->second.lock();
    // The temporary shared_ptr ends here, so the pointer keeps nothing alive. Use it at once and
    // do not store it; deliver_events() takes a shared_ptr of its own for that reason.
    return ad ? ad.get() : nullptr;
}

void AdClient::start_load(Ad& ad, const AdRequest& request) {
    // Counted and recorded before any check, so calls that are turned away below appear here too.
    ++load_calls_[static_cast<int>(ad.kind())];
    loads_.push_back({ad.kind(), ad.ad_unit_id(), request});
    // The 101st record pushes out the oldest, while load_calls_ goes on counting.
    if (loads_.size() > kLoadRecordsKept) loads_.erase(loads_.begin());
    if (ad.loading()) {
        // One load per ad at a time: the one in flight answers this call too.
        log().debug(std::string("ADS: the ") + to_string(ad.kind()) + " is loading already");
        return;
    }
    AdNetworkThread::Event e;
    e.ad = ad.id();
    e.kind = EventKind::loaded;
    // The outcome is settled now but delivered later: failures travel through the network thread
    // like successes, so no handler runs inside the load call. The first matching condition gives
    // the message.
    if (!initialized()) {
        e.kind = EventKind::failed_to_load;
        e.message = "Ad client is not initialised";
    } else if (ad.ad_unit_id().empty()) {
        e.kind = EventKind::failed_to_load;
        e.message = "Invalid ad unit ID";
    } else if (!config_.fail_message.empty()) {
        e.kind = EventKind::failed_to_load;
        e.message = config_.fail_message;
    }
    log().debug(std::string("ADS: loading ") + to_string(ad.kind()) + " for ad unit " + ad.ad_unit_id());
    ad.load_released_ = false;
    // A held load waits for release_load(); otherwise it is posted with the configured delay. The
    // ticket ties the outcome to this load, and deliver_events() drops an outcome carrying another
    // one.
    ad.load_ticket_ = config_.hold_loads ? net_.post_held(std::move(e)) : net_.post(std::move(e), config_.load_delay_s);
    loads_in_flight_.push_back(ad.id());
}

void AdClient::forget_load(Ad& ad) { std::erase(loads_in_flight_, ad.id()); }

// Removes what the client keeps for an ad: its pending load, its banner object and its entry in
// ads_. A full-screen overlay is not touched, so Interstitial::destroy() ends that first.
void AdClient::retire(std::uint64_t id, AdNetworkThread::Ticket load_ticket) {
    if (load_ticket) net_.cancel(load_ticket);
    std::erase(loads_in_flight_, id);
    remove_banner(id);
    ads_.erase(id);
}

void AdClient::post(const Ad& ad, EventKind kind, Reward reward) {
    AdNetworkThread::Event e;
    e.ad = ad.id();
    e.kind = kind;
    e.reward = std::move(reward);
    // The ticket is not kept, so retire() cannot cancel these events; deliver_events() discards
    // them once the id has left ads_.
    net_.post(std::move(e));
}

void AdClient::deliver_events() {
    // Waits for the network thread to go idle first, so that outcomes do not depend on how the
    // thread's timing falls against the frames.
    if (config_.in_step_with_frames) net_.wait_until_idle();
    for (const AdNetworkThread::Event& e : net_.take_delivered()) {
        auto it = ads_.find(e.ad);
        if (it == ads_.end()) continue;
        // Held while its handlers run: one of them may drop the last other reference to it.
        std::shared_ptr<Ad> ad = it->second.lock();
        if (!ad) {
            // The ad is gone but its entry was left behind, so it is cleaned up here.
            ads_.erase(it);
            continue;
        }
        // A load that was given up on (the ad loaded anew since) has nothing to say.
        const bool load_outcome = e.kind == EventKind::loaded || e.kind == EventKind::failed_to_load;
        if (load_outcome && e.ticket != ad->load_ticket_) continue;
        ad->deliver(e);
    }
}

// Claims the screen for one ad, or returns false and changes nothing. The kind and unit are copied
// because raise_test_ads() needs them to rebuild the overlay even if the ad has been dropped by
// then.
bool AdClient::begin_fullscreen(Ad& ad) {
    if (overlay_ad_ != 0) {
        log().warning(std::string("ADS: a full-screen ad is on the screen already; the ") + to_string(ad.kind()) +
                      " is not shown");
        return false;
    }
    overlay_ad_ = ad.id();
    overlay_kind_ = ad.kind();
    overlay_unit_ = ad.ad_unit_id();
    ad.showing_ = true;
    // Reset for each showing, so every video can earn its reward once.
    video_watched_ = false;
    overlay_ = ObjectRef(&build_fullscreen_test_ad(world_, weak_from_this(), overlay_ad_, overlay_kind_, overlay_unit_,
                                                   config_.video_length_s));
    return true;
}

// Puts freshly built objects in place of the test ads on screen. The ads themselves stay as they
// are and no events are posted.
void AdClient::raise_test_ads() {
    if (SceneObject* old = overlay_.get()) {
        auto* before = old->get_component<TestAdOverlay>();
        // overlay_ad_ stays set during the swap, so an overlay_lost() for the old objects would
        // end the ad; release() therefore comes before the destroy.
        before->release();
        world_.destroy(*old);
        SceneObject& now = build_fullscreen_test_ad(world_, weak_from_this(), overlay_ad_, overlay_kind_, overlay_unit_,
                                                    config_.video_length_s);
        now.get_component<TestAdOverlay>()->resume(before->remaining_s, before->countdown_over());
        overlay_ = ObjectRef(&now);
    }
    for (auto& [id, obj] : banners_) {
        SceneObject* old = obj.get();
        auto* banner = dynamic_cast<Banner*>(find(id));
        if (!old || !banner) continue;
        world_.destroy(*old);
        // Replaces the value under the same key, which leaves the loop over the map valid.
        obj = ObjectRef(&build_test_banner(world_, weak_from_this(), *banner));
    }
}

// Frees the screen without posting anything; close_ad() and overlay_lost() add the closed event
// themselves. remove_objects is false when the overlay's objects are already being destroyed.
void AdClient::end_fullscreen(bool remove_objects) {
    if (overlay_ad_ == 0) return;
    if (Ad* ad = find(overlay_ad_)) ad->showing_ = false;
    // Cleared before the overlay is released and destroyed, so a close_ad() or overlay_lost()
    // arriving meanwhile fails its id check and cannot post a second closed event.
    overlay_ad_ = 0;
    if (SceneObject* o = overlay_.get()) {
        if (auto* overlay = o->get_component<TestAdOverlay>()) overlay->release();
        if (remove_objects) world_.destroy(*o);
    }
    overlay_ = ObjectRef();
}

std::optional<AdKind> AdClient::showing() const {
    // overlay_kind_ keeps its last value after an ad ends, so the id decides whether it means
    // anything.
    if (overlay_ad_ == 0) return std::nullopt;
    return overlay_kind_;
}

void AdClient::close_ad(std::uint64_t id) {
    // A late call for an ad that has already ended, or for one that is no longer on top, is
    // ignored.
    if (id == 0 || id != overlay_ad_) return;
    Ad* ad = find(id);
    end_fullscreen(true);
    // The ad is null if its owner dropped it while it was showing: the overlay still goes, but
    // there is nobody to tell.
    if (ad) post(*ad, EventKind::closed);
}

void AdClient::overlay_lost(std::uint64_t id) {
    if (id == 0 || id != overlay_ad_) return;
    log().debug("ADS: the full-screen ad's objects were destroyed; the ad counts as closed");
    Ad* ad = find(id);
    end_fullscreen(false);
    if (ad) post(*ad, EventKind::closed);
}

void AdClient::click_ad(std::uint64_t id) {
    Ad* ad = find(id);
    if (!ad) return;
    if (ad->kind() == AdKind::banner) {
        // A tapped banner opens its page over the app, which the player then leaves for and
        // comes back from.
        post(*ad, EventKind::opening);
        post(*ad, EventKind::left_application);
        post(*ad, EventKind::closed);
        return;
    }
    // A tap on a full-screen ad leaves it open, so no closed event follows until it is really
    // closed.
    if (id == overlay_ad_) post(*ad, EventKind::left_application);
}

void AdClient::video_watched(std::uint64_t id) {
    // Pays out once per showing and only while the video is up: one closed before this call earns
    // nothing, because overlay_ad_ no longer matches.
    if (id == 0 || id != overlay_ad_ || video_watched_) return;
    Ad* ad = find(id);
    if (!ad || ad->kind() != AdKind::rewarded_video) return;
    video_watched_ = true;
    post(*ad, EventKind::rewarded, config_.reward);
}

void AdClient::show_banner(Banner& banner) {
    // A banner that loads again keeps the object it has; a new one is built only if the old one
    // was destroyed, for instance along with its scene.
    if (banners_.count(banner.id()) && banners_[banner.id()].get()) return;
    banners_[banner.id()] = ObjectRef(&build_test_banner(world_, weak_from_this(), banner));
}

void AdClient::remove_banner(std::uint64_t id) {
    auto it = banners_.find(id);
    if (it == banners_.end()) return;
    if (SceneObject* o = it->second.get()) world_.destroy(*o);
    banners_.erase(it);
}

SceneObject* AdClient::banner_object(std::uint64_t id) const {
    auto it = banners_.find(id);
    // Also null when the entry remains but its object has been destroyed.
    return it == banners_.end() ? nullptr : it->second.get();
}

bool AdClient::release_load(AdKind kind, std::optional<std::string> failure) {
    for (std::uint64_t id : loads_in_flight_) {
        Ad* ad = find(id);
        // Goes through the loads in the order they began. Loads already released are passed over,
        // so two calls in a row reach two different ads even before the first outcome is
        // delivered.
        if (!ad || ad->kind() != kind || !ad->load_ticket_ || ad->load_released_) continue;
        ad->load_released_ = true;
        std::optional<AdNetworkThread::Event> replacement;
        if (failure) {
            replacement.emplace();
            replacement->ad = id;
            replacement->kind = EventKind::failed_to_load;
            replacement->message = *failure;
        }
        // False when its delay ran out a moment ago and the thread delivered it by itself.
        if (net_.release(ad->load_ticket_, std::move(replacement))) return true;
    }
    return false;
}

// Lets the outcome chosen in start_load() through unchanged, so a load made without initialising
// still fails.
bool AdClient::finish_load(AdKind kind) { return release_load(kind, std::nullopt); }

bool AdClient::fail_load(AdKind kind, const std::string& message) { return release_load(kind, message); }

bool AdClient::finish_video() {
    SceneObject* o = overlay_.get();
    auto* overlay = o ? o->get_component<TestAdOverlay>() : nullptr;
    // False when there is no overlay, when it has no countdown, or when the countdown is already
    // over.
    if (!overlay || !overlay->counts_down || overlay->countdown_over()) return false;
    overlay->end_countdown();
    return true;
}

bool AdClient::close_shown() {
    if (overlay_ad_ == 0) return false;
    // Takes the same path as any other close, so the ad gets its closed event, but no reward is
    // added for a video cut short.
    close_ad(overlay_ad_);
    return true;
}

}  // namespace rm::platform::ads
