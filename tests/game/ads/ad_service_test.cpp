// The ad service, its scheduler and its buttons, against the stand-in client: what is requested
// when, what each event logs, and that a reward reaches the scene's listeners once per watched
// video, on the main thread, however many services have come and gone.
#include <gtest/gtest.h>

#include "engine/ui/widgets.h"
#include "game/ads/tolp_google_admob.h"
#include "game/ads/tolp_request_ads.h"
#include "platform/ads/ad_client.h"
#include "platform/ads/ad_client_host.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace ads = platform::ads;
using game::Tolp_GoogleAdmob;

// A reward listener that counts.
class RewardCounter : public Component {
public:
    // Counts for one component only: a scene loaded later brings its own Wallet, which starts from
    // zero again.
    int granted = 0;
    // The operation name is what the OdulVer lists in the scenes call, so the two have to match.
    static void describe(TypeBuilder<RewardCounter>& t) { t.op("grant", &RewardCounter::grant); }
    void grant() { ++granted; }
};

// A scene as the garage has it: the service with its listener, the scheduler, both buttons.
std::string ads_scene(const std::string& service_name = "Ads") {
    // The name goes in twice, as the service object's name and as the path the scheduler uses to
    // reach it, so the two cannot drift apart.
    return R"({"objects": [
      {"name": ")" + service_name + R"(", "components": [
        {"type": "Tolp_GoogleAdmob", "OdulVer": [{"target": "Wallet", "component": "RewardCounter", "op": "grant"}]},
        {"type": "Tolp_RequestADS", "admob": ")" + service_name + R"("}]},
      {"name": "Wallet", "components": [{"type": "RewardCounter"}]},
      {"name": "Canvas", "components": [{"type": "UiScaler"}, {"type": "RectLayout", "anchor": "stretch", "size": [0, 0]}],
       "children": [
        {"name": "FreeCoins", "components": [{"type": "RectLayout"}, {"type": "Image"}, {"type": "Button"},
                                             {"type": "Tolp_Button_Rewarded"}]},
        {"name": "Skip", "components": [{"type": "RectLayout"}, {"type": "Image"}, {"type": "Button"},
                                        {"type": "Tolp_Button_Gecis"}]}]}]})";
}

// Each test calls start() first, which makes the world and fetches the client. Loads then stay
// pending until the test finishes or fails them, and a frame is run after that so the event
// reaches the service.
class AdServiceTest : public WorldFixture {
protected:
    // Null until start() has run, and borrowed from the world. It stays usable across scene loads
    // but not after the world has been cleared.
    ads::AdClient* client = nullptr;

    AdServiceTest() {
        types.add<RewardCounter>("RewardCounter");
        scene("Garage", ads_scene());
    }
    void start(const std::string& name = "Garage") {
        make_world();
        load(name);
        client = &ads::ad_client(*world);
        // Set before the first frame, so no request can complete by itself and every test decides
        // when and how a load ends.
        client->config().hold_loads = true;
        client->config().in_step_with_frames = true;  // each frame takes what the thread has delivered
        frames(1);  // start steps
    }
    // Together with the one frame in start() this makes 63 frames, a little over the second the
    // scheduler waits at 60 frames a second. Afterwards one interstitial and one video are
    // pending.
    void after_scheduler() { frames(62); }
    void tap(const std::string& path) { at(path).get_component<Button>()->click(); }
    // Looks the wallet up on every call, so after a scene load it reads the new scene's counter.
    int granted() { return at("Wallet").get_component<RewardCounter>()->granted; }
    // Counts the loads asked for since the client was made, whether or not they have finished.
    // Tests that care about a single step compare with a count taken before it.
    int loads(ads::AdKind k) const { return client->load_calls(k); }
    Tolp_GoogleAdmob& service(const std::string& path = "Ads") { return *at(path).get_component<Tolp_GoogleAdmob>(); }
    // Returns the position of the first matching line from the given one on. A negative result
    // means there is none, and two positions can be compared to check the order of events.
    long line(const std::string& text, std::size_t from = 0) const { return log.find_since(from, text); }
    // Counts lines, not occurrences, by plain substring. A text must therefore be long enough not
    // to match another event's line.
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& l : log.lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    // A loaded video on the screen, shown from the free-coins button.
    void show_video() {
        // Must follow start(). A failed ASSERT in here ends only this helper, and the calling test
        // goes on with its next line.
        after_scheduler();
        ASSERT_TRUE(client->finish_load(ads::AdKind::rewarded_video));
        // The frame delivers the loaded event to the service before the button is tapped.
        frames(1);
        tap("Canvas/FreeCoins");
        frames(1);
        ASSERT_EQ(client->showing(), ads::AdKind::rewarded_video);
    }
};

TEST_F(AdServiceTest, SchedulerLoadsOneInterstitialThenOneVideoOneSecondAfterStart) {
    start();
    // With the frame in start() this is the 59th, just short of one second. The four frames
    // further down carry it past that mark.
    frames(58);
    EXPECT_TRUE(client->loads().empty());
    EXPECT_TRUE(client->initialized());
    EXPECT_TRUE(client->ios_app_pause_on_background());
    frames(4);
    ASSERT_EQ(client->loads().size(), 2u);
    EXPECT_EQ(client->loads()[0].kind, ads::AdKind::interstitial);
    EXPECT_EQ(client->loads()[0].ad_unit_id, ads::kSampleIdsAndroid.interstitial);
    EXPECT_EQ(client->loads()[1].kind, ads::AdKind::rewarded_video);
    EXPECT_EQ(client->loads()[1].ad_unit_id, ads::kSampleIdsAndroid.rewarded_video);
    EXPECT_EQ(client->app_id(), ads::kSampleIdsAndroid.app);
    // Five more seconds with both loads still pending: the scheduler does not repeat itself.
    frames(300);
    EXPECT_EQ(client->loads().size(), 2u) << "once per start";

    // Every load carries the same request.
    for (const ads::LoadRecord& r : client->loads()) {
        const ads::AdRequest& q = r.request;
        EXPECT_EQ(q.test_devices, (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
        EXPECT_EQ(q.keywords, (std::vector<std::string>{"game"}));
        EXPECT_EQ(q.gender, ads::Gender::male);
        EXPECT_EQ(q.birthday, (ads::Date{1985, 1, 1}));
        EXPECT_EQ(q.child_directed, false);
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_NE(q.extra("color_bg"), nullptr);
        EXPECT_EQ(*q.extra("color_bg"), "9B30FF");
    }
}

TEST_F(AdServiceTest, ConfiguredIdentifiersReplaceTheSampleOnes) {
    scene("Own", R"({"objects": [{"name": "Ads", "components": [
        {"type": "Tolp_GoogleAdmob", "AndroidID": {"AppID": "app-1", "BannerID": "b-1", "RewardID": "r-1", "InterstitialID": "i-1"}},
        {"type": "Tolp_RequestADS", "admob": "Ads"}]}]})");
    start("Own");
    after_scheduler();
    // The scheduler asks for an interstitial and a video only. The banner is requested by hand and
    // so comes third in the list.
    service().RequestBanner();
    EXPECT_EQ(client->app_id(), "app-1");
    ASSERT_EQ(client->loads().size(), 3u);
    EXPECT_EQ(client->loads()[0].ad_unit_id, "i-1");
    EXPECT_EQ(client->loads()[1].ad_unit_id, "r-1");
    EXPECT_EQ(client->loads()[2].ad_unit_id, "b-1");
}

// Runs before the scheduler's second is over, so each load counted here comes from a tap. An
// interstitial tap only logs, while a video tap also asks for a load.
TEST_F(AdServiceTest, TapsBeforeALoad) {
    start();
    tap("Canvas/Skip");
    EXPECT_GE(line("Interstitial is not ready yet"), 0);
    EXPECT_EQ(loads(ads::AdKind::interstitial), 0) << "an interstitial tap never loads";

    // Later searches begin here, so lines from the interstitial tap cannot match.
    const std::size_t mark = log.line_count();
    tap("Canvas/FreeCoins");
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), 1);
    const long loading = line("ADS: loading rewarded video", mark);
    const long said = line("Reward based video ad is not ready yet", mark);
    ASSERT_GE(said, 0);
    EXPECT_LT(loading, said) << "the load is asked for, then the line is written";
    tap("Canvas/FreeCoins");
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), 2) << "every tap asks again";

    // Two requests were made, but finishing one load is enough for the video to be ready.
    ASSERT_TRUE(client->finish_load(ads::AdKind::rewarded_video));
    frames(1);
    EXPECT_GE(line("RewardBasedVideoLoaded event received"), 0);
    tap("Canvas/FreeCoins");
    EXPECT_EQ(client->showing(), ads::AdKind::rewarded_video);
    // A tap that shows the video asks for nothing new; the count is still the two from before.
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), 2);
}

// A tap before the video has loaded asks for one; the button then looks dimmed until it has.
TEST_F(AdServiceTest, FreeCoinsButtonLooksWaitingWhileTheVideoLoads) {
    start();
    auto& button = *at("Canvas/FreeCoins").get_component<game::Tolp_Button_Rewarded>();
    // The colour before any tap, kept so the test can check that the button returns to exactly
    // this look after the load.
    const Color ready = at("Canvas/FreeCoins").get_component<Image>()->color;
    frames(1);
    EXPECT_FALSE(button.video_on_its_way()) << "nothing asked for yet";
    tap("Canvas/FreeCoins");
    frames(1);
    EXPECT_TRUE(button.video_on_its_way());
    const Color dim = at("Canvas/FreeCoins").get_component<Image>()->color;
    EXPECT_LT(dim.a, ready.a);
    ASSERT_TRUE(client->finish_load(ads::AdKind::rewarded_video));
    frames(1);
    EXPECT_FALSE(button.video_on_its_way());
    EXPECT_EQ(at("Canvas/FreeCoins").get_component<Image>()->color, ready);
    // A failed load leaves it ready for the next tap, which asks again.
    tap("Canvas/FreeCoins");
    frames(2);
    ASSERT_EQ(client->showing(), ads::AdKind::rewarded_video);
    // Closing makes the service ask for the next video. That pending load is the one failed two
    // lines further on.
    client->close_shown();
    frames(1);
    ASSERT_TRUE(client->fail_load(ads::AdKind::rewarded_video, "No fill"));
    frames(1);
    EXPECT_FALSE(button.video_on_its_way());
}

TEST_F(AdServiceTest, WatchedVideoGrantsOnceAndLoadsTwice) {
    start();
    show_video();
    frames(1);
    EXPECT_GE(line("RewardBasedVideoOpened event received"), 0);
    EXPECT_GE(line("RewardBasedVideoStarted event received"), 0);
    // Taken once the video is on the screen, so the scheduler's own load is left out of the
    // differences below.
    const int before = loads(ads::AdKind::rewarded_video);

    // Five seconds at 60 frames a second, and two frames more for the reward to arrive.
    frames(5 * 60 + 2);  // the countdown runs out by itself
    EXPECT_EQ(granted(), 1);
    EXPECT_GE(line("RewardBasedVideoRewarded event received for 100 coins"), 0);
    // The reward itself asks for the next video while this one is still on the screen; the close
    // then asks once more.
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), before + 1);

    // Two further seconds with the countdown already over must not grant a second time.
    frames(120);
    tap("TestAd/Close");
    frames(2);
    EXPECT_GE(line("RewardBasedVideoClosed event received"), 0);
    EXPECT_EQ(granted(), 1);
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), before + 2) << "after the reward and again after the close";
}

TEST_F(AdServiceTest, VideoClosedEarlyGrantsNothingAndLoadsOnce) {
    start();
    show_video();
    const int before = loads(ads::AdKind::rewarded_video);
    // Two seconds, well short of the five-second countdown, so the video is closed before it has
    // earned anything.
    frames(120);
    tap("TestAd/Close");
    frames(2);
    // Ten more seconds, longer than the whole countdown, so a reward that arrived late would be
    // noticed.
    frames(600);
    EXPECT_EQ(granted(), 0);
    EXPECT_EQ(count("RewardBasedVideoRewarded"), 0u);
    // Only the close asks for a video here. The extra load of a watched video comes from its
    // reward.
    EXPECT_EQ(loads(ads::AdKind::rewarded_video), before + 1);
}

TEST_F(AdServiceTest, ClosingAnInterstitialLoadsAFreshOneBeforeTheCloseIsLogged) {
    start();
    after_scheduler();
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    // Kept so the old interstitial can still be compared and asked about once the service has put
    // a new one in its place.
    auto first = service().interstitial;
    tap("Canvas/Skip");
    frames(1);
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
    EXPECT_GE(line("InterstitialOpened event received"), 0);

    const std::size_t mark = log.line_count();
    tap("TestAd/Close");
    frames(1);
    const long fresh = line("ADS: loading interstitial", mark);
    const long closed = line("InterstitialClosed event received", mark);
    ASSERT_GE(fresh, 0);
    // The fresh position is known not to be negative, so this also proves that the close line was
    // written.
    EXPECT_LT(fresh, closed);
    EXPECT_EQ(loads(ads::AdKind::interstitial), 2);
    EXPECT_NE(service().interstitial, first);
    EXPECT_TRUE(first->destroyed()) << "a new request destroys the previous interstitial";

    // The replacement is not just requested but works: once loaded, the next tap shows it.
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    tap("Canvas/Skip");
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
}

// The garage's play button shows the interstitial and leaves the garage: the close still loads a
// fresh one and is logged, in the scene that has no service, and the next service takes it over.
TEST_F(AdServiceTest, AnInterstitialShownOnTheWayOutIsStillHandledWhenItCloses) {
    // A scene with no service, scheduler or buttons, so whatever is logged in it comes from what
    // the garage's service left behind.
    scene("Next", R"({"objects": [{"name": "Nothing"}]})");
    start();
    after_scheduler();
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    tap("Canvas/Skip");
    load("Next");  // as a button that also leaves the scene
    frames(1);
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
    // The video's handlers go with the service at once. Only the interstitial on the screen still
    // has someone listening for its close.
    EXPECT_EQ(client->rewarded_video()->on_closed.handler_count(), 0u) << "nothing of the service is left on the video";
    const std::size_t mark = log.line_count();
    tap("TestAd/Close");
    frames(2);
    EXPECT_FALSE(client->showing().has_value());
    const long fresh = line("ADS: loading interstitial", mark);
    const long closed = line("InterstitialClosed event received", mark);
    ASSERT_GE(fresh, 0);
    EXPECT_LT(fresh, closed);
    EXPECT_EQ(count("InterstitialClosed event received"), 1u);
    // One load from the garage's scheduler and one made on the close.
    EXPECT_EQ(loads(ads::AdKind::interstitial), 2);
    // The fresh interstitial finishes loading while no service exists, and its event must still be
    // logged.
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    EXPECT_GE(line("InterstitialLoaded event received", mark), 0);

    // Back in the garage the fresh interstitial is the new service's, ready before its scheduler.
    load("Garage");
    frames(1);
    ASSERT_TRUE(service().interstitial);
    // Only one frame has run in the garage, far less than the scheduler's second, so this is the
    // interstitial loaded in the other scene.
    EXPECT_TRUE(service().interstitial->is_loaded());
    const std::size_t again = log.line_count();
    tap("Canvas/Skip");
    frames(1);
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
    // One opening from the first visit and one from now. A handler left over from between the
    // scenes would have logged a third.
    EXPECT_EQ(count("InterstitialOpened event received"), 2u) << "heard once, by the service alone";
    tap("TestAd/Close");
    frames(1);
    EXPECT_GE(line("InterstitialClosed event received", again), 0);
    EXPECT_EQ(count("InterstitialClosed event received"), 2u);
}

// Quitting with the interstitial on the screen: the service goes with everything else and hands
// nothing on, since the ad client's host is going too.
TEST_F(AdServiceTest, QuittingWithAnInterstitialShownEndsCleanly) {
    start();
    after_scheduler();
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    tap("Canvas/Skip");
    ASSERT_EQ(client->showing(), ads::AdKind::interstitial);
    // Destroys everything at once, unlike a scene load, which keeps the client. The client pointer
    // must not be used after this line.
    world->clear();
    std::size_t left = 0;
    world->each_object([&](SceneObject&) { ++left; });
    EXPECT_EQ(left, 0u) << "no ad client made anew on the way out";
    // Asked through the lookup that can answer null. ad_client() returns a reference, so it always
    // has to have a client to give.
    EXPECT_EQ(ads::find_ad_client(*world), nullptr);
}

TEST_F(AdServiceTest, FailedInterstitialOnlyLogsUntilSomethingRequestsAgain) {
    start();
    after_scheduler();
    ASSERT_TRUE(client->fail_load(ads::AdKind::interstitial, "No fill"));
    frames(1);
    EXPECT_GE(line("InterstitialFailedToLoad event received with message: No fill"), 0);
    tap("Canvas/Skip");
    tap("Canvas/Skip");
    // Ten seconds, in which neither the failure nor the two taps may lead to another load.
    frames(600);
    EXPECT_EQ(count("Interstitial is not ready yet"), 2u);
    EXPECT_EQ(loads(ads::AdKind::interstitial), 1) << "no retry";
    EXPECT_FALSE(client->showing().has_value());

    // An explicit request is what gets things going again after a failure, and the interstitial
    // can then be shown as usual.
    service().RequestInterstitial();
    ASSERT_TRUE(client->finish_load(ads::AdKind::interstitial));
    frames(1);
    tap("Canvas/Skip");
    EXPECT_EQ(client->showing(), ads::AdKind::interstitial);
}

// Walks through the events the other tests leave out, each set off once, so every line listed at
// the end must be in the log exactly once.
TEST_F(AdServiceTest, EveryOtherEventHasItsLine) {
    start();
    after_scheduler();
    Tolp_GoogleAdmob& s = service();

    s.RequestBanner();
    client->fail_load(ads::AdKind::banner, "Timeout");
    frames(1);
    // The first banner request ended in failure, so a second one is needed for the loaded event
    // and for a banner to click.
    s.RequestBanner();
    client->finish_load(ads::AdKind::banner);
    frames(1);
    ASSERT_NE(client->banner_object(s.bannerView->id()), nullptr);
    // One click on the banner accounts for three of the expected lines: opened, left the
    // application and closed.
    client->banner_object(s.bannerView->id())->get_component<Button>()->click();
    frames(1);

    // This is the scheduler's interstitial, still pending since the beginning of the test.
    client->finish_load(ads::AdKind::interstitial);
    frames(1);
    tap("Canvas/Skip");
    // A tap on the body of the ad stands for following it out of the game, while the close button
    // ends it.
    tap("TestAd/Body");
    frames(1);
    tap("TestAd/Close");
    frames(1);

    client->fail_load(ads::AdKind::rewarded_video, "Network error");
    frames(1);
    // The scheduler's video load has just been failed, so another is asked for by hand.
    s.RequestRewardBasedVideo();
    client->finish_load(ads::AdKind::rewarded_video);
    frames(1);
    tap("Canvas/FreeCoins");
    tap("TestAd/Body");
    frames(1);

    const char* lines[] = {
        "FailedToReceiveAd event received with message: Timeout",
        "AdLoaded event received",
        "AdOpened event received",
        "AdLeftApplication event received",
        "AdClosed event received",
        "InterstitialLeftApplication event received",
        "RewardBasedVideoFailedToLoad event received with message: Network error",
        "RewardBasedVideoLeftApplication event received",
    };
    // The banner's texts begin with "Ad", which does not occur in the matching interstitial and
    // video lines, so the substring count keeps the three kinds apart.
    for (const char* l : lines) EXPECT_EQ(count(l), 1u) << l;

    s.DestroyBanner();
    frames(1);
    EXPECT_EQ(s.bannerView, nullptr);
    EXPECT_EQ(world->find_path("TestBanner"), nullptr);
}

TEST_F(AdServiceTest, ServicesThatWentAwayHearNothingAndARewardIsGrantedOnce) {
    scene("Hub", ads_scene());
    // Runs the same set of ads in another scene first, so a service has already registered with
    // the client before the garage is loaded.
    start("Hub");
    after_scheduler();
    load("Garage");  // the hub's service is destroyed with its scene
    frames(1);
    auto& video = *client->rewarded_video();
    // Two services have existed by now. If the first had left its handler on the video, the count
    // would be two and the reward would be granted twice.
    EXPECT_EQ(video.on_rewarded.handler_count(), 1u) << "only the garage's service listens";
    EXPECT_EQ(video.on_loaded.handler_count(), 1u);
    show_video();
    // Ends the countdown at once, so the reward arrives with the next frame and not after five
    // seconds.
    client->finish_video();
    frames(1);
    EXPECT_EQ(granted(), 1);
    EXPECT_EQ(count("RewardBasedVideoRewarded event received"), 1u);
    tap("TestAd/Close");
    frames(1);
}

TEST_F(AdServiceTest, TwoLiveServicesGrantOnlyThroughTheOneThatShowed) {
    // Both services grant into the same wallet, so a reward heard by both would count two. There
    // is no scheduler, so the video is loaded by the tap alone.
    scene("Both", R"({"objects": [
      {"name": "Ads", "components": [
        {"type": "Tolp_GoogleAdmob", "OdulVer": [{"target": "Wallet", "component": "RewardCounter", "op": "grant"}]}]},
      {"name": "Other", "components": [
        {"type": "Tolp_GoogleAdmob", "OdulVer": [{"target": "Wallet", "component": "RewardCounter", "op": "grant"}]}]},
      {"name": "Wallet", "components": [{"type": "RewardCounter"}]},
      {"name": "FreeCoins", "components": [{"type": "RectLayout"}, {"type": "Button"}, {"type": "Tolp_Button_Rewarded"}]}]})");
    start("Both");
    tap("FreeCoins");  // not ready: loads
    client->finish_load(ads::AdKind::rewarded_video);
    frames(1);
    tap("FreeCoins");
    frames(1);
    client->finish_video();
    frames(1);
    EXPECT_EQ(granted(), 1);
}

TEST_F(AdServiceTest, AButtonWithoutAServiceOnlyLogs) {
    scene("Bare", R"({"objects": [
      {"name": "FreeCoins", "components": [{"type": "RectLayout"}, {"type": "Button"}, {"type": "Tolp_Button_Rewarded"}]},
      {"name": "Skip", "components": [{"type": "RectLayout"}, {"type": "Button"}, {"type": "Tolp_Button_Gecis"}]},
      {"name": "Loose", "components": [{"type": "Tolp_Button_Gecis"}]}]})");
    start("Bare");
    tap("FreeCoins");
    tap("Skip");
    // One line for each tap: both kinds of button report the missing service in the same words.
    EXPECT_EQ(count("ADS: no ad service in the loaded scenes"), 2u);
    // Nothing taps this object. The line is already in the log from loading the scene and running
    // its first frame.
    EXPECT_GE(line("ADS: Tolp_Button_Gecis on 'Loose' has no Button to react to"), 0);
}

TEST_F(AdServiceTest, OdulalOnlyLogs) {
    start();
    // Read before the call and compared afterwards, so the test does not depend on what the store
    // holds to begin with.
    const auto coins = store->get_float("Coins");
    at("Ads").get_component<game::Tolp_RequestADS>()->ODULAL();
    EXPECT_GE(line("Odulu Aldik"), 0);
    EXPECT_EQ(store->get_float("Coins"), coins);
}

}  // namespace
}  // namespace rm::test
