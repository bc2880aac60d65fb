#pragma once
// The ad network client: the game's stand-in for an ad network's client library. It serves local
// test ads only: a load completes after a short delay (or fails with a configured message), an
// interstitial shows a full-screen test ad with a close button, a rewarded video shows a
// full-screen countdown and grants its reward when the countdown ends, and a banner shows a strip
// at the edge of the screen. The ads are drawn as ordinary interface objects of the loaded scene,
// so the renderer draws them like any widget and they work headless too.
//
// Like a real client it delivers its events from a thread of its own (AdNetworkThread). The ads'
// handlers do not run there: deliver_events(), called on the main thread once per frame by the
// client's host (and the game's ad service), takes what the thread delivered and raises it. Everything else here is for
// the main thread only.
//
// One client lives per World, made on first use (ad_client() in ad_client_host.h); it owns the one
// rewarded-video object that is shared by the whole run.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/refs.h"
#include "platform/ads/ad_events.h"
#include "platform/ads/ad_network_thread.h"
#include "platform/ads/ad_request.h"

namespace rm {
class World;
class Log;
}  // namespace rm

namespace rm::platform::ads {

class AdClient;

enum class AdKind { banner, interstitial, rewarded_video };
const char* to_string(AdKind kind);

enum class AdSize { banner, smart_banner };  // smart: the screen's width, a height that suits it
enum class AdPosition { top, bottom };

// The stand-in's own sample identifiers: they serve its test ads.
struct SampleIds {
    const char* app;
    const char* banner;
    const char* rewarded_video;
    const char* interstitial;
};
inline constexpr SampleIds kSampleIdsAndroid{"roadmere-sample-app-android", "roadmere-sample-banner-android",
                                             "roadmere-sample-rewarded-android",
                                             "roadmere-sample-interstitial-android"};
inline constexpr SampleIds kSampleIdsIos{"roadmere-sample-app-ios", "roadmere-sample-banner-ios",
                                         "roadmere-sample-rewarded-ios", "roadmere-sample-interstitial-ios"};

struct ClientConfig {
    double load_delay_s = 1.0;     // real seconds from a load call to its outcome
    bool hold_loads = false;       // loads wait for finish_load() / fail_load() (tests, scenarios)
    std::string fail_message;      // not empty: every load fails with this message
    double video_length_s = 5.0;   // the rewarded video's countdown, in real seconds
    Reward reward{"coins", 100};   // what a fully watched video grants
    // deliver_events() first waits for the network thread to deliver whatever is due, so that an
    // outcome lands on a known frame (headless scenario runs, where frames take no real time).
    bool in_step_with_frames = false;
};

// What the client was asked to load, for tests and the log.
struct LoadRecord {
    AdKind kind = AdKind::interstitial;
    std::string ad_unit_id;
    AdRequest request;
};

// What the ads have in common. Main thread only.
class Ad {
public:
    // An ad nobody holds any more is gone: its load is dropped and a banner leaves the screen (a
    // full-screen ad on the screen stays until the player closes it).
    virtual ~Ad();
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    std::uint64_t id() const { return id_; }
    AdKind kind() const { return kind_; }
    const std::string& ad_unit_id() const { return ad_unit_id_; }
    bool is_loaded() const { return loaded_; }
    bool loading() const { return load_ticket_ != 0; }
    bool showing() const { return showing_; }

protected:
    Ad(std::weak_ptr<AdClient> client, std::uint64_t id, AdKind kind, std::string ad_unit_id)
        : client_(std::move(client)), id_(id), kind_(kind), ad_unit_id_(std::move(ad_unit_id)) {}
    void start_load(const AdRequest& request);
    // Applies EVENT to the ad's state and raises it.
    virtual void deliver(const AdNetworkThread::Event& event) = 0;
    void apply_load_outcome(const AdNetworkThread::Event& event);

    std::weak_ptr<AdClient> client_;
    std::uint64_t id_;
    AdKind kind_;
    std::string ad_unit_id_;
    bool loaded_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
    AdNetworkThread::Ticket load_ticket_ = 0;  // the load in flight, 0 when none
    bool load_released_ = false;               // its outcome was decided by finish/fail_load

private:
    friend class AdClient;
};

class Interstitial : public Ad {
public:
    AdEvent<> on_loaded;
    AdEvent<const AdFailedToLoadArgs&> on_failed_to_load;
    AdEvent<> on_opening;
    AdEvent<> on_closed;
    AdEvent<> on_left_application;

    void load(const AdRequest& request) { start_load(request); }
    // Shows the full-screen test ad if one is loaded. An interstitial is shown once; load again
    // (or make a new one) for the next.
    void show();
    // Takes it off the screen if shown, drops its load; it raises nothing from now on.
    void destroy();
    bool destroyed() const { return destroyed_; }

    Interstitial(std::weak_ptr<AdClient> client, std::uint64_t id, std::string ad_unit_id)
        : Ad(std::move(client), id, AdKind::interstitial, std::move(ad_unit_id)) {}

private:
    void deliver(const AdNetworkThread::Event& event) override;
};

class RewardedVideo : public Ad {
public:
    AdEvent<> on_loaded;
    AdEvent<const AdFailedToLoadArgs&> on_failed_to_load;
    AdEvent<> on_opening;
    AdEvent<> on_started;
    AdEvent<const Reward&> on_rewarded;
    AdEvent<> on_closed;
    AdEvent<> on_left_application;

    // The shared object serves any rewarded ad unit: the one of the last load.
    void load(const AdRequest& request, const std::string& ad_unit_id);
    // Shows the countdown if a video is loaded.
    void show();

    RewardedVideo(std::weak_ptr<AdClient> client, std::uint64_t id)
        : Ad(std::move(client), id, AdKind::rewarded_video, "") {}

private:
    void deliver(const AdNetworkThread::Event& event) override;
};

class Banner : public Ad {
public:
    AdEvent<> on_loaded;
    AdEvent<const AdFailedToLoadArgs&> on_failed_to_load;
    AdEvent<> on_opening;
    AdEvent<> on_closed;
    AdEvent<> on_left_application;

    // A loaded banner shows at once, at its position, until it is destroyed.
    void load(const AdRequest& request) { start_load(request); }
    void destroy();
    bool destroyed() const { return destroyed_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

    Banner(std::weak_ptr<AdClient> client, std::uint64_t id, std::string ad_unit_id, AdSize size, AdPosition position)
        : Ad(std::move(client), id, AdKind::banner, std::move(ad_unit_id)), size_(size), position_(position) {}

private:
    void deliver(const AdNetworkThread::Event& event) override;
    AdSize size_;
    AdPosition position_;
};

class AdClient : public std::enable_shared_from_this<AdClient> {
public:
    // Use AdClient::make: the ads keep a weak reference to their client.
    static std::shared_ptr<AdClient> make(World& world);
    explicit AdClient(World& world);
    ~AdClient();
    AdClient(const AdClient&) = delete;
    AdClient& operator=(const AdClient&) = delete;

    // iOS only: pause the app while a full-screen ad covers it. Kept, has no effect here.
    void set_ios_app_pause_on_background(bool on) { ios_app_pause_on_background_ = on; }
    bool ios_app_pause_on_background() const { return ios_app_pause_on_background_; }
    // Loads fail until the client is initialised with an application identifier.
    void initialize(const std::string& app_id);
    bool initialized() const { return !app_id_.empty(); }
    const std::string& app_id() const { return app_id_; }

    // The one rewarded-video object of the run.
    const std::shared_ptr<RewardedVideo>& rewarded_video();
    std::shared_ptr<Interstitial> create_interstitial(const std::string& ad_unit_id);
    std::shared_ptr<Banner> create_banner(const std::string& ad_unit_id, AdSize size, AdPosition position);

    // Main thread, once per frame: raises, in order, every event the network thread has delivered
    // since the last call. Events of ads that were destroyed since are dropped.
    void deliver_events();

    ClientConfig& config() { return config_; }

    // ---- what the player does with a shown ad (the test ad's buttons call these) --------------
    void close_ad(std::uint64_t ad);
    void click_ad(std::uint64_t ad);
    // The rewarded video's countdown reached its end.
    void video_watched(std::uint64_t ad);
    // The test ad's objects were destroyed by something else than a close.
    void overlay_lost(std::uint64_t ad);
    // After a scene load: the test ads are built again on top of the new scene's objects.
    void raise_test_ads();

    // ---- controls for tests and scenario files --------------------------------------------------
    // Ends the oldest load of KIND that is in flight now: with the outcome it was given when it
    // started (a success unless a failure was configured or its ad unit is missing), or failing
    // with MESSAGE. False when no load of that kind is in flight.
    bool finish_load(AdKind kind);
    bool fail_load(AdKind kind, const std::string& message);
    // The shown video's countdown ends now; false when no video is shown or it already ended.
    bool finish_video();
    // Closes the shown full-screen ad as its close button does; false when none is shown.
    bool close_shown();
    // Blocks until the network thread has delivered everything that is due (see AdNetworkThread).
    void wait_until_idle() { net_.wait_until_idle(); }
    bool settle(double timeout_s) { return net_.settle(timeout_s); }
    // Load calls made for KIND since the client was made (a call while one is in flight counts).
    int load_calls(AdKind kind) const { return load_calls_[static_cast<int>(kind)]; }
    const std::vector<LoadRecord>& loads() const { return loads_; }
    // The full-screen ad on the screen, if any, and its objects.
    std::optional<AdKind> showing() const;
    SceneObject* overlay_object() const { return overlay_.get(); }
    SceneObject* banner_object(std::uint64_t banner) const;
    std::thread::id network_thread_id() const { return net_.thread_id(); }

private:
    friend class Ad;
    friend class Interstitial;
    friend class RewardedVideo;
    friend class Banner;

    Log& log() const;
    std::uint64_t next_id() { return ++last_id_; }
    void start_load(Ad& ad, const AdRequest& request);
    void post(const Ad& ad, AdNetworkThread::EventKind kind, Reward reward = {});
    bool begin_fullscreen(Ad& ad);
    void end_fullscreen(bool remove_objects);
    void show_banner(Banner& banner);
    void remove_banner(std::uint64_t banner);
    void forget_load(Ad& ad);
    // Drops everything the client keeps for ad ID (a destroyed or freed ad).
    void retire(std::uint64_t id, AdNetworkThread::Ticket load_ticket);
    bool release_load(AdKind kind, std::optional<std::string> failure);
    Ad* find(std::uint64_t id) const;

    World& world_;
    AdNetworkThread net_;
    ClientConfig config_;
    bool ios_app_pause_on_background_ = false;
    std::string app_id_;
    std::uint64_t last_id_ = 0;
    std::shared_ptr<RewardedVideo> rewarded_video_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Ad>> ads_;
    std::vector<std::uint64_t> loads_in_flight_;  // ad ids, oldest load first
    std::array<int, 3> load_calls_{};
    std::vector<LoadRecord> loads_;

    // The full-screen ad on the screen. Kind and ad unit are kept for rebuilding its test ad, since
    // the ad itself may be gone by then.
    std::uint64_t overlay_ad_ = 0;
    AdKind overlay_kind_ = AdKind::interstitial;
    std::string overlay_unit_;
    ObjectRef overlay_;
    bool video_watched_ = false;  // its countdown ended (reward delivered)
    std::unordered_map<std::uint64_t, ObjectRef> banners_;
};

}  // namespace rm::platform::ads
