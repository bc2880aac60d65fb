// The ad client stand-in: loads that end as configured, test ads as interface objects, the
// countdown that grants a reward, and events that reach their handlers on the main thread only.
#include <gtest/gtest.h>

#include <thread>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "platform/ads/ad_client.h"
#include "platform/ads/ad_client_host.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace ads = platform::ads;

// Drives the client by hand. The constructor holds loads back, so a load stays in flight until the
// test calls finish_load or fail_load, and its outcome reaches the handlers only through
// deliver(). The handlers append to one shared list, which lets the tests compare the order of
// events across several ads.
class AdClientTest : public WorldFixture {
protected:
    // Not owned here. It normally points to the world's client, and one test points it at a client
    // of its own so that deliver() works on that one.
    ads::AdClient* client = nullptr;
    std::vector<std::string> seen;  // events, as handlers received them

    AdClientTest() {
        scene("Empty", R"({"objects": []})");
        make_world();
        load("Empty");
        client = &ads::ad_client(*world);
        client->config().hold_loads = true;
        client->initialize("test-app");
    }
    // What a frame of the game's ad service does: take what the thread delivered and raise it.
    void deliver() {
        // Waiting must come first: an event still on its way from the network thread would
        // otherwise miss this delivery and turn up in a later comparison.
        client->wait_until_idle();
        client->deliver_events();
    }
    void click(const std::string& path) {
        auto* b = at(path).get_component<Button>();
        ASSERT_NE(b, nullptr) << path;
        b->click();
    }
    // A template because the ad kinds share these event names; it is used for interstitials,
    // banners and the rewarded video. Each handler copies the name, since it runs long after this
    // call has returned.
    template <class Ad>
    void record_common(Ad& ad, const std::string& name) {
        ad.on_loaded.attach([this, name] { seen.push_back(name + " loaded"); });
        ad.on_failed_to_load.attach(
            [this, name](const ads::AdFailedToLoadArgs& a) { seen.push_back(name + " failed: " + a.message); });
        ad.on_opening.attach([this, name] { seen.push_back(name + " opening"); });
        ad.on_closed.attach([this, name] { seen.push_back(name + " closed"); });
        ad.on_left_application.attach([this, name] { seen.push_back(name + " left"); });
    }
    void record_video(ads::RewardedVideo& v) {
        record_common(v, "video");
        v.on_started.attach([this] { seen.push_back("video started"); });
        v.on_rewarded.attach([this](const ads::Reward& r) {
            // The cast makes the text a plain whole number such as "7", whatever arithmetic type
            // the amount has.
            seen.push_back("video rewarded " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        });
    }
    // Hands over the events so far and empties the list, so each comparison sees only what
    // happened since the last one.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
};

using Seen = std::vector<std::string>;

TEST_F(AdClientTest, InterstitialLoadsShowsOnceAndClosesFromItsButton) {
    auto ad = client->create_interstitial("unit-i");
    record_common(*ad, "ad");
    ad->load(ads::AdRequest{});
    deliver();
    EXPECT_TRUE(take().empty()) << "a held load says nothing until it ends";
    EXPECT_FALSE(ad->is_loaded());

    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    EXPECT_FALSE(ad->is_loaded()) << "the outcome counts once it reaches the main thread";
    deliver();
    EXPECT_EQ(take(), (Seen{"ad loaded"}));
    EXPECT_TRUE(ad->is_loaded());

    ad->show();
    ASSERT_NE(client->overlay_object(), nullptr);
    EXPECT_TRUE(at("TestAd").shown());
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
    // Showing uses the load up at once, not when the ad closes, which is why the second show()
    // further down has nothing to open.
    EXPECT_FALSE(ad->is_loaded()) << "an interstitial shows once";
    // Tapping the body reports leaving the application but keeps the ad open, so the Close button
    // is still there for the next click.
    click("TestAd/Body");
    click("TestAd/Close");
    deliver();
    EXPECT_EQ(take(), (Seen{"ad opening", "ad left", "ad closed"}));
    frames(1);
    EXPECT_EQ(world->find_path("TestAd"), nullptr);
    EXPECT_FALSE(client->showing().has_value());

    ad->show();  // shown already: nothing to show
    deliver();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(client->overlay_object(), nullptr);
}

TEST_F(AdClientTest, FailedLoadsCarryTheirReason) {
    struct Case {
        const char* what;
        std::string unit;
        std::string fail_message;
        bool initialise;
        std::string expected;
    };
    const Case cases[] = {
        {"configured failure", "unit", "No fill", true, "ad failed: No fill"},
        {"no ad unit", "", "", true, "ad failed: Invalid ad unit ID"},
        {"client not initialised", "unit", "", false, "ad failed: Ad client is not initialised"},
    };
    ads::AdClient* const hosted = client;
    // Each case needs its own client, because initialisation cannot be left out on the one the
    // constructor already set up. Loads are not held here, so they end by themselves with the
    // configured message or with the client's own reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = ads::AdClient::make(*world);
        client = fresh.get();
        client->config().hold_loads = false;
        client->config().load_delay_s = 0;
        client->config().fail_message = c.fail_message;
        if (c.initialise) client->initialize("test-app");
        auto ad = client->create_interstitial(c.unit);
        record_common(*ad, "ad");
        ad->load(ads::AdRequest{});
        // Waits for the load to end, with a limit so that a stuck load fails the test and does not
        // hang it.
        ASSERT_TRUE(client->settle(5.0));
        deliver();
        EXPECT_EQ(take(), (Seen{c.expected}));
        EXPECT_FALSE(ad->is_loaded());
    }
    // The last fresh client is destroyed with its loop round, so the member must go back to the
    // hosted one.
    client = hosted;
}

TEST_F(AdClientTest, TestFailLoadOverridesAHeldLoad) {
    auto& video = *client->rewarded_video();
    record_video(video);
    video.load(ads::AdRequest{}, "unit-v");
    video.load(ads::AdRequest{}, "unit-v");  // answered by the load in flight
    // Both calls are counted although they share one load, so the count tells how often the game
    // asked and not how many loads ran. The single failure event below confirms that there was
    // one.
    EXPECT_EQ(client->load_calls(ads::AdKind::rewarded_video), 2);
    ASSERT_TRUE(client->fail_load(ads::AdKind::rewarded_video, "Network error"));
    EXPECT_FALSE(client->fail_load(ads::AdKind::rewarded_video, "again")) << "one load was in flight";
    deliver();
    EXPECT_EQ(take(), (Seen{"video failed: Network error"}));
}

TEST_F(AdClientTest, VideoCountsDownInRealTimeAndRewardsOnlyWhenWatched) {
    auto& video = *client->rewarded_video();
    record_video(video);
    client->config().video_length_s = 2.0;
    client->config().reward = {"gems", 7};

    // Watched to the end, with the game frozen: the countdown runs on real time.
    world->set_time_scale(0);
    // With the time scale at 0 a countdown on game time would never move, so the texts below can
    // change only if it uses real time.
    video.load(ads::AdRequest{}, "unit-v");
    client->finish_load(ads::AdKind::rewarded_video);
    deliver();
    video.show();
    deliver();
    EXPECT_EQ(take(), (Seen{"video loaded", "video opening", "video started"}));
    EXPECT_EQ(at("TestAd/Countdown").get_component<Label>()->text, "Reward in 2 s");
    frames(60);  // one second
    deliver();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(at("TestAd/Countdown").get_component<Label>()->text, "Reward in 1 s");
    // 60 + 61 makes 121 frames, one more than two seconds need, so a small rounding error in the
    // summed frame times cannot leave the countdown just short.
    frames(61);
    deliver();
    EXPECT_EQ(take(), (Seen{"video rewarded 7 gems"}));
    EXPECT_EQ(at("TestAd/Countdown").get_component<Label>()->text, "Reward earned");
    // Another two seconds on screen, as long as the whole video, would bring a second reward if
    // the countdown started over.
    frames(120);
    click("TestAd/Close");
    deliver();
    EXPECT_EQ(take(), (Seen{"video closed"})) << "one reward per video";

    // Closed early: no reward.
    frames(1);
    video.load(ads::AdRequest{}, "unit-v");
    client->finish_load(ads::AdKind::rewarded_video);
    deliver();
    video.show();
    // Half of the two-second video, so closing now must forfeit the reward.
    frames(60);
    click("TestAd/Close");
    // The 200 frames are more than the missing second; a countdown that ran on after the close
    // would grant its reward in this time.
    frames(200);
    deliver();
    EXPECT_EQ(take(), (Seen{"video loaded", "video opening", "video started", "video closed"}));
    // With the video closed there is none left to bring to its end.
    EXPECT_FALSE(client->finish_video());
}

TEST_F(AdClientTest, OneFullScreenAdAtATimeStayingOnTopThroughSceneLoads) {
    auto ad = client->create_interstitial("unit-i");
    auto& video = *client->rewarded_video();
    record_common(*ad, "ad");
    record_video(video);
    ad->load(ads::AdRequest{});
    video.load(ads::AdRequest{}, "unit-v");
    client->finish_load(ads::AdKind::interstitial);
    client->finish_load(ads::AdKind::rewarded_video);
    deliver();
    ad->show();
    video.show();  // refused: the interstitial covers the screen
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
    // A refused show() does not use up the load, so the same video can be shown later without
    // loading it again.
    EXPECT_TRUE(video.is_loaded());
    deliver();
    EXPECT_EQ(take(), (Seen{"ad loaded", "video loaded", "ad opening"}));
    click("TestAd/Close");
    deliver();
    EXPECT_EQ(take(), (Seen{"ad closed"}));

    // A video keeps counting down over a scene load, and stays over the new scene's objects.
    client->config().video_length_s = 3;
    frames(1);
    video.show();
    // Half of the three seconds. With the one frame after the load, 91 frames have passed and
    // about 1.48 s remain, which the label rounds up to "Reward in 2 s".
    frames(90);
    // The new scene has an image stretched over the whole screen, so it would take the hit in the
    // middle if the ad did not stay above it.
    scene("Other", R"({"objects": [{"name": "Canvas", "components": [{"type": "RectLayout", "anchor": "stretch"},
                                                                     {"type": "Image"}]}]})");
    load("Other");
    frames(1);
    ASSERT_NE(client->overlay_object(), nullptr);
    // Later roots are drawn over earlier ones, so the ad has to be last even after the load has
    // added new objects.
    EXPECT_EQ(world->roots().back(), client->overlay_object());
    world->input().screen_px = {1920, 1080};
    EXPECT_EQ(world->ui().hit({960, 540})->path(), "TestAd/Body");
    EXPECT_EQ(at("TestAd/Countdown").get_component<Label>()->text, "Reward in 2 s");
    // Brings the total to 181 frames, just past the three seconds. The reward is the
    // configuration's default, because this test sets none.
    frames(90);
    deliver();
    EXPECT_EQ(take(), (Seen{"video opening", "video started", "video rewarded 100 coins"}));
    client->close_shown();
    deliver();
    EXPECT_EQ(take(), (Seen{"video closed"}));
}

TEST_F(AdClientTest, DestroyedAdsRaiseNothingAndHandlersMayDestroyTheirAd) {
    auto first = client->create_interstitial("unit-i");
    record_common(*first, "first");
    first->load(ads::AdRequest{});
    client->finish_load(ads::AdKind::interstitial);
    // Makes sure the outcome has left the network thread but has not been raised yet, so
    // destroying the ad now tests that a waiting event is dropped.
    client->wait_until_idle();
    first->destroy();  // its outcome is on its way already
    deliver();
    EXPECT_TRUE(take().empty());

    // A closed handler that replaces the ad, as the game's service does.
    auto second = client->create_interstitial("unit-i");
    // Watches the ad without keeping it alive, to show at the end that nothing still holds it.
    std::weak_ptr<ads::Interstitial> watch = second;
    // The handler gives up the test's only owning pointer while the ad is still raising the event.
    // The ad and this handler must stay alive until the call returns, or the push_back after the
    // reset would run in a destroyed closure.
    second->on_closed.attach([&] {
        second->destroy();
        second.reset();
        seen.push_back("replaced");
    });
    second->load(ads::AdRequest{});
    client->finish_load(ads::AdKind::interstitial);
    deliver();
    second->show();
    ASSERT_TRUE(client->close_shown());
    deliver();
    EXPECT_EQ(take(), (Seen{"replaced"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(AdClientTest, BannerShowsWhenLoadedAndOpensWhenTapped) {
    auto banner = client->create_banner("unit-b", ads::AdSize::smart_banner, ads::AdPosition::top);
    record_common(*banner, "banner");
    banner->load(ads::AdRequest{});
    // A banner has no object while it loads; it appears when the loaded event is delivered, with
    // no call to show().
    EXPECT_EQ(client->banner_object(banner->id()), nullptr);
    client->finish_load(ads::AdKind::banner);
    deliver();
    SceneObject* strip = client->banner_object(banner->id());
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->persistent()) << "a banner stays over every scene";
    world->input().screen_px = {1920, 1080};
    const Rect r = world->ui().rect_of(*strip);
    // The top position puts the strip's upper edge at 0, and a smart banner takes the full width
    // of the window, here 1920.
    EXPECT_FLOAT_EQ(r.min.y, 0);
    EXPECT_FLOAT_EQ(r.size().x, 1920);
    // A single tap raises opening, left and closed together, since a banner has no full-screen
    // view for the player to close.
    strip->get_component<Button>()->click();
    deliver();
    EXPECT_EQ(take(), (Seen{"banner loaded", "banner opening", "banner left", "banner closed"}));
    banner->destroy();
    frames(1);
    EXPECT_EQ(world->find_path("TestBanner"), nullptr);
}

TEST_F(AdClientTest, HandlersRunOnTheMainThreadThoughTheNetworkThreadDelivers) {
    auto& video = *client->rewarded_video();
    // Needs no lock, because the rule under test is that handlers run on this thread alone.
    std::vector<std::thread::id> threads;
    video.on_loaded.attach([&] { threads.push_back(std::this_thread::get_id()); });
    client->config().hold_loads = false;
    client->config().load_delay_s = 0.001;
    // Repeated to give a wrong thread more chances to show. Each round waits for its load and
    // delivers before the next begins; otherwise two calls could share one load and the count of
    // 20 would fall short.
    for (int i = 0; i < 20; ++i) {
        video.load(ads::AdRequest{}, "unit-v");
        ASSERT_TRUE(client->settle(5.0));
        client->deliver_events();
    }
    ASSERT_EQ(threads.size(), 20u);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Proves that there really is a second thread; without one, the equal ids above would mean
    // nothing.
    EXPECT_NE(client->network_thread_id(), std::this_thread::get_id());
}

TEST_F(AdClientTest, OneClientPerWorldEndsWithIt) {
    EXPECT_EQ(&ads::ad_client(*world), client);
    load("Empty");
    EXPECT_EQ(&ads::ad_client(*world), client) << "the client lives through scene loads";
    // A weak pointer, so that the test itself does not keep the client alive past its world. The
    // video handle is an owning one on purpose: it outlives the client and is used after it has
    // gone.
    std::weak_ptr<ads::AdClient> weak = client->weak_from_this();
    auto video = client->rewarded_video();
    world.reset();
    EXPECT_TRUE(weak.expired());
    video->load(ads::AdRequest{}, "unit");  // a leftover handle does nothing harmful
    video->show();
}

}  // namespace
}  // namespace rm::test
