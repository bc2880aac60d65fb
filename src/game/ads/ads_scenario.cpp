// Scenario commands for ads and the reminder. In a scenario run the ad client's loads wait for an
// `ads load` line (unless `ads hold off`), every frame takes what the client's thread has
// delivered by then, and the notification plug-in runs on a clock that moves only with
// `clock advance` and shows nothing on the desktop. These set-ups survive `app restart|kill`.
//
//   ads hold on|off                     loads wait for `ads load` / end after the delay by themselves
//   ads delay S                         real seconds a load takes when not held
//   ads fail "MESSAGE" | ads fail off   every later load fails with MESSAGE
//   ads load interstitial|video|banner  the oldest load of that kind in flight ends (a success
//                                       unless `ads fail` was set when it began), and is delivered
//   ads load interstitial|video|banner fail "MESSAGE"
//                                       the same, failing with MESSAGE
//   ads video end                       the shown video's countdown ends (its reward is delivered)
//   ads close                           the shown full-screen ad closes, as with its close button
//   ads settle                          waits for every load that is not held, and delivers it
//   expect ads loads interstitial|video|banner N   load calls made since the game started
//   expect ads showing interstitial|video|none
//   clock advance S                     the notification clock moves on; what falls due is delivered
//                                       at the next frame (or at the next start)
//   expect notification pending N
//   expect notification due S "TITLE" ["MESSAGE"]  the first pending one is due S seconds from now
//   expect notification delivered N                delivered since the scenario began
//   expect notification last "TITLE" ["MESSAGE"]   the one delivered last
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scenario/scenario.h"
#include "game/ads/ads_types.h"
#include "platform/ads/ad_client.h"
#include "platform/ads/ad_client_host.h"
#include "platform/notify/local_notifications.h"
#include "platform/notify/notifications_host.h"

namespace rm::game {

namespace {

namespace ads = platform::ads;
namespace notify = platform::notify;

class RecordingSink : public notify::NotificationSink {
public:
    std::vector<notify::Notification> shown;
    bool show(const notify::Notification& n, Log&) override {
        shown.push_back(n);
        return true;
    }
};

struct ScenarioSetup {
    ads::ClientConfig ads;
    std::shared_ptr<notify::ManualClock> clock;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

void install(World& world, const ScenarioSetup& s) {
    notify::LocalNotifications& plugin = notify::local_notifications(world, {s.clock, s.sink});
    plugin.set_clock(s.clock);
    plugin.set_sink(s.sink);
    ads::ad_client(world).config() = s.ads;
}

bool kind_of(const std::string& word, ads::AdKind& out, std::string& error) {
    if (word == "interstitial") out = ads::AdKind::interstitial;
    else if (word == "video") out = ads::AdKind::rewarded_video;
    else if (word == "banner") out = ads::AdKind::banner;
    else {
        error = "unknown ad kind '" + word + "' (interstitial, video or banner)";
        return false;
    }
    return true;
}

bool usage(std::string& error, const char* text) {
    error = std::string("usage: ") + text;
    return false;
}

// Runs one frame, in which the ad service takes what the client's thread has delivered.
void deliver(ScenarioRunner& r) { r.run_frames(1); }

bool ads_command(ScenarioRunner& r, ScenarioSetup& s, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    ads::AdClient& client = ads::ad_client(r.world());
    if (w.size() == 3 && w[1] == "hold" && (w[2] == "on" || w[2] == "off")) {
        client.config().hold_loads = s.ads.hold_loads = w[2] == "on";
        return true;
    }
    if (w.size() == 3 && w[1] == "delay") {
        float v;
        if (!ScenarioRunner::parse_float(w[2], v) || v < 0 || v > 60) return usage(error, "ads delay S (0 to 60)");
        client.config().load_delay_s = s.ads.load_delay_s = v;
        return true;
    }
    if (w.size() == 3 && w[1] == "fail") {
        client.config().fail_message = s.ads.fail_message = w[2] == "off" ? "" : w[2];
        return true;
    }
    if (w.size() >= 3 && w[1] == "load") {
        ads::AdKind kind;
        if (!kind_of(w[2], kind, error)) return false;
        bool found;
        if (w.size() == 3) found = client.finish_load(kind);
        else if (w.size() == 5 && w[3] == "fail") found = client.fail_load(kind, w[4]);
        else return usage(error, "ads load KIND | ads load KIND fail \"MESSAGE\"");
        if (!found) {
            error = std::string("no ") + ads::to_string(kind) + " load is in flight";
            return false;
        }
        deliver(r);
        return true;
    }
    if (w.size() == 3 && w[1] == "video" && w[2] == "end") {
        if (!client.finish_video()) {
            error = "no rewarded video is counting down on the screen";
            return false;
        }
        deliver(r);
        return true;
    }
    if (w.size() == 2 && w[1] == "close") {
        if (!client.close_shown()) {
            error = "no full-screen ad is on the screen";
            return false;
        }
        deliver(r);
        return true;
    }
    if (w.size() == 2 && w[1] == "settle") {
        if (!client.settle(10.0)) {
            error = "loads still in flight after 10 s";
            return false;
        }
        deliver(r);
        return true;
    }
    return usage(error,
                 "ads hold on|off | ads delay S | ads fail \"MESSAGE\"|off | ads load KIND [fail \"MESSAGE\"] | "
                 "ads video end | ads close | ads settle");
}

bool expect_ads(ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    ads::AdClient& client = ads::ad_client(r.world());
    if (w.size() == 5 && w[2] == "loads") {
        ads::AdKind kind;
        if (!kind_of(w[3], kind, error)) return false;
        const std::string found = std::to_string(client.load_calls(kind));
        if (found == w[4]) return true;
        error = "expected " + w[4] + " " + ads::to_string(kind) + " load call(s), found " + found;
        return false;
    }
    if (w.size() == 4 && w[2] == "showing") {
        const auto shown = client.showing();
        std::string found = "none";
        if (shown == ads::AdKind::interstitial) found = "interstitial";
        else if (shown == ads::AdKind::rewarded_video) found = "video";
        if (found == w[3]) return true;
        error = "expected " + w[3] + " on the screen, found " + found;
        return false;
    }
    return usage(error, "expect ads loads KIND N | expect ads showing interstitial|video|none");
}

bool matches(const notify::Notification& n, const std::vector<std::string>& w, std::size_t title_at, std::string& error) {
    if (n.title != w[title_at]) {
        error = "expected the title \"" + w[title_at] + "\", found \"" + n.title + "\"";
        return false;
    }
    if (w.size() > title_at + 1 && n.message != w[title_at + 1]) {
        error = "expected the message \"" + w[title_at + 1] + "\", found \"" + n.message + "\"";
        return false;
    }
    return true;
}

bool expect_notification(ScenarioRunner& r, ScenarioSetup& s, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    notify::LocalNotifications& plugin = notify::local_notifications(r.world(), {s.clock, s.sink});
    if (w.size() == 4 && w[2] == "pending") {
        const std::string found = std::to_string(plugin.pending().size());
        if (found == w[3]) return true;
        error = "expected " + w[3] + " pending notification(s), found " + found;
        return false;
    }
    if ((w.size() == 5 || w.size() == 6) && w[2] == "due") {
        if (plugin.pending().empty()) {
            error = "no notification is pending";
            return false;
        }
        const notify::Notification& n = plugin.pending().front();
        const float in_s = static_cast<float>(n.due_s - plugin.clock().now_s());
        if (!ScenarioRunner::float_matches(w[3], in_s, error)) {
            error = "due in: " + error;
            return false;
        }
        return matches(n, w, 4, error);
    }
    if (w.size() == 4 && w[2] == "delivered") {
        const std::string found = std::to_string(s.sink->shown.size());
        if (found == w[3]) return true;
        error = "expected " + w[3] + " delivered notification(s), found " + found;
        return false;
    }
    if ((w.size() == 4 || w.size() == 5) && w[2] == "last") {
        if (s.sink->shown.empty()) {
            error = "no notification was delivered";
            return false;
        }
        return matches(s.sink->shown.back(), w, 3, error);
    }
    return usage(error,
                 "expect notification pending N | expect notification due S \"TITLE\" [\"MESSAGE\"] | "
                 "expect notification delivered N | expect notification last \"TITLE\" [\"MESSAGE\"]");
}

}  // namespace

void add_ads_scenario_commands(ScenarioRunner& runner) {
    auto setup = std::make_shared<ScenarioSetup>();
    setup->ads.hold_loads = true;
    setup->ads.in_step_with_frames = true;
    setup->clock = std::make_shared<notify::ManualClock>(notify::SystemClock().now_s());

    App& app = runner.app();
    if (app.running()) install(app.world(), *setup);
    auto earlier = app.on_world_created;
    app.on_world_created = [earlier, setup](App& a) {
        if (earlier) earlier(a);
        install(a.world(), *setup);
    };

    runner.add_command("ads", [setup](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        return ads_command(r, *setup, line, error);
    });
    runner.add_command("expect ads", [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        return expect_ads(r, line, error);
    });
    runner.add_command("clock", [setup](ScenarioRunner&, const ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        float s;
        if (w.size() != 3 || w[1] != "advance" || !ScenarioRunner::parse_float(w[2], s) || s < 0)
            return usage(error, "clock advance S (S of 0 or more)");
        // What falls due is delivered at the next frame, or at the next start if the app ends first.
        setup->clock->advance(s);
        return true;
    });
    runner.add_command("expect notification", [setup](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
        return expect_notification(r, *setup, line, error);
    });
}

}  // namespace rm::game
