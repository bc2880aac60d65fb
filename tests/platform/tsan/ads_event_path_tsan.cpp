// The ad event path under the thread sanitizer, and again under the address sanitizer. The ad
// client's network thread delivers loads, openings, rewards and closes while the main thread runs
// frames in which the game's ad service takes them and runs its handlers and the reward
// listeners. Nothing may race or touch freed memory, every handler must run on the main thread,
// and each watched video must be rewarded exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_types.h"
#include "platform/ads/ad_client.h"
#include "platform/ads/ad_client_host.h"
#include "platform/ads/ad_network_thread.h"

namespace rm {
namespace {

namespace ads = platform::ads;

std::thread::id g_main;

// A reward listener that notes where it ran.
class Granted : public Component {
public:
    int count = 0;
    bool off_main_thread = false;
    static void describe(TypeBuilder<Granted>& t) { t.op("grant", &Granted::grant); }
    void grant() {
        ++count;
        if (std::this_thread::get_id() != g_main) off_main_thread = true;
    }
};

const char* kScene = R"({"objects": [
  {"name": "Ads", "components": [
    {"type": "Tolp_GoogleAdmob", "OdulVer": [{"target": "Wallet", "component": "Granted", "op": "grant"}]},
    {"type": "Tolp_RequestADS", "admob": "Ads"}]},
  {"name": "Wallet", "components": [{"type": "Granted"}]},
  {"name": "FreeCoins", "components": [{"type": "RectLayout"}, {"type": "Button"}, {"type": "Tolp_Button_Rewarded"}]},
  {"name": "Skip", "components": [{"type": "RectLayout"}, {"type": "Button"}, {"type": "Tolp_Button_Gecis"}]}]})";

class EventPath : public ::testing::Test {
protected:
    std::filesystem::path dir;
    Log log;
    TypeRegistry types;
    SceneCatalogue catalogue;
    std::unique_ptr<ContentLibrary> content;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<World> world;

    EventPath() {
        g_main = std::this_thread::get_id();
        std::string t = (std::filesystem::temp_directory_path() / "roadmere-tsan-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        dir = t;
        std::filesystem::create_directories(dir / "scenes");
        for (const char* name : {"A", "B"}) {
            std::ofstream(dir / "scenes" / (std::string(name) + ".json")) << kScene;
            catalogue.add(name, std::string("scenes/") + name + ".json");
        }
        log.set_echo(false);
        register_engine_types(types);
        game::register_ads_types(types);
        types.add<Granted>("Granted");
        content = std::make_unique<ContentLibrary>(dir);
        store = std::make_unique<SettingsStore>(log);
        store->open(dir / "settings.db");
        World::Services s;
        s.log = &log;
        s.store = store.get();
        s.types = &types;
        s.scenes = &catalogue;
        s.content = content.get();
        world = std::make_unique<World>(s);
    }
    ~EventPath() override {
        world.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void load(const char* name) { ASSERT_TRUE(world->load_scene_now(*catalogue.find(name))) << world->last_load_error(); }
    ads::AdClient& client() {
        ads::AdClient& c = ads::ad_client(*world);
        // Real asynchrony: short delays, and frames that never wait for the thread.
        c.config().hold_loads = false;
        c.config().load_delay_s = 0.0005;
        c.config().in_step_with_frames = false;
        c.config().video_length_s = 0.05;
        return c;
    }
    void tap(const char* path) { world->find_path(path)->get_component<Button>()->click(); }
    Granted& wallet() { return *world->find_path("Wallet")->get_component<Granted>(); }
};

TEST_F(EventPath, EventsFromTheNetworkThreadReachTheServiceOnTheMainThread) {
    load("A");
    ads::AdClient& c = client();
    auto& video = *c.rewarded_video();
    bool handler_off_main = false;
    video.on_loaded.attach([&] { handler_off_main |= std::this_thread::get_id() != g_main; });

    int watched = 0, interstitials = 0;
    bool reward_seen = false;
    // Only against a hang: under the thread sanitizer on a busy machine the fifty round trips
    // have taken more than 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while ((watched < 25 || interstitials < 25) && std::chrono::steady_clock::now() < deadline) {
        world->run_frame(1.0f / 60.0f);
        const auto showing = c.showing();
        if (showing == ads::AdKind::rewarded_video) {
            if (wallet().count > watched) {
                reward_seen = true;
                c.close_shown();
            }
        } else if (showing == ads::AdKind::interstitial) {
            c.close_shown();
            ++interstitials;
        } else if (reward_seen) {
            reward_seen = false;
            ++watched;
        } else if (video.is_loaded() && watched < 25) {
            tap("FreeCoins");
        } else {
            tap("Skip");  // shows one when loaded, else only logs
        }
        std::this_thread::yield();
    }
    EXPECT_EQ(watched, 25);
    EXPECT_EQ(interstitials, 25);
    EXPECT_EQ(wallet().count, watched);
    EXPECT_FALSE(wallet().off_main_thread);
    EXPECT_FALSE(handler_off_main);
}

TEST_F(EventPath, ServicesComeAndGoWhileEventsAreInFlight) {
    load("A");
    ads::AdClient& c = client();
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        for (int f = 0; f < 70; ++f) {  // past the scheduler's second: loads go out
            world->run_frame(1.0f / 60.0f);
            if (random() % 4 == 0) tap("FreeCoins");
            if (random() % 4 == 0) tap("Skip");
            if (c.showing() && random() % 3 == 0) c.close_shown();
        }
        load(round % 2 ? "A" : "B");  // the old service goes with events on their way to it
    }
    world->run_frame(1.0f / 60.0f);
    EXPECT_EQ(c.rewarded_video()->on_rewarded.handler_count(), 1u) << "only the live service listens";
    world.reset();  // the client and its thread end with events still on the way
}

TEST(AdNetworkThreadTsan, ManyPostersOneDeliverer) {
    ads::AdNetworkThread net;
    constexpr int kPerThread = 1500;
    std::atomic<int> posters_done{0};
    auto poster = [&](std::uint64_t base) {
        std::mt19937 random(static_cast<unsigned>(base));
        for (int i = 0; i < kPerThread; ++i) {
            ads::AdNetworkThread::Event e;
            e.ad = base + static_cast<std::uint64_t>(i);
            if (i % 5 == 0) {
                const auto t = net.post_held(e);
                if (i % 10 == 0) net.release(t);
                else net.cancel(t);
            } else {
                net.post(e, (random() % 3) * 0.0002);
            }
        }
        ++posters_done;
    };
    std::thread a(poster, 1'000'000), b(poster, 2'000'000);
    std::set<std::uint64_t> seen;
    std::size_t duplicates = 0;
    auto take = [&] {
        for (const auto& e : net.take_delivered())
            if (!seen.insert(e.ad).second) ++duplicates;
    };
    // Taken while the posters are still at it.
    while (posters_done.load() < 2) {
        take();
        std::this_thread::yield();
    }
    a.join();
    b.join();
    ASSERT_TRUE(net.settle(10.0));
    take();
    EXPECT_EQ(duplicates, 0u);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * (kPerThread - kPerThread / 10)));
}

// The network thread sleeps until its next job is due; posts while it sleeps grow the job list
// (new storage) and wake it. It must deliver them without reading the list's old storage.
TEST(AdNetworkThreadTsan, PostsWhileTheThreadWaitsForALaterJob) {
    ads::AdNetworkThread net;
    ads::AdNetworkThread::Event later;
    later.ad = 1;
    net.post(later, 0.3);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the thread is waiting for it now
    for (std::uint64_t i = 0; i < 200; ++i) {
        ads::AdNetworkThread::Event e;
        e.ad = 100 + i;
        net.post(e, 0.0);
    }
    ASSERT_TRUE(net.settle(10.0));
    const auto delivered = net.take_delivered();
    ASSERT_EQ(delivered.size(), 201u);
    EXPECT_EQ(delivered.back().ad, 1u) << "the later job comes last";
}

}  // namespace
}  // namespace rm
