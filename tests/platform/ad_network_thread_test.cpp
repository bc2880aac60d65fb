// The ad client's network thread: what is posted comes back, from the thread, in due order; held
// jobs wait for their release; cancelled ones never come.
#include <gtest/gtest.h>

#include "platform/ads/ad_network_thread.h"

namespace rm::platform::ads {
namespace {

using Kind = AdNetworkThread::EventKind;

AdNetworkThread::Event event(std::uint64_t ad, Kind kind) {
    AdNetworkThread::Event e;
    e.ad = ad;
    e.kind = kind;
    return e;
}

std::vector<std::uint64_t> ads_of(const std::vector<AdNetworkThread::Event>& events) {
    std::vector<std::uint64_t> out;
    for (const auto& e : events) out.push_back(e.ad);
    return out;
}

TEST(AdNetworkThread, DeliversByDueTimeThenPostOrder) {
    AdNetworkThread net;
    net.post(event(1, Kind::loaded), 0.05);  // comes last: it is due later
    net.post(event(2, Kind::opening));
    net.post(event(3, Kind::started));
    net.wait_until_idle();
    EXPECT_EQ(ads_of(net.take_delivered()), (std::vector<std::uint64_t>{2, 3}));
    ASSERT_TRUE(net.settle(5.0));
    const auto late = net.take_delivered();
    EXPECT_EQ(ads_of(late), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(net.take_delivered().empty());
}

TEST(AdNetworkThread, HeldJobsWaitForReleaseAndMayBeReplaced) {
    AdNetworkThread net;
    const auto a = net.post_held(event(1, Kind::loaded));
    const auto b = net.post_held(event(2, Kind::loaded));
    const auto c = net.post_held(event(3, Kind::loaded));
    ASSERT_TRUE(net.settle(5.0));  // held jobs are not waited for
    EXPECT_TRUE(net.take_delivered().empty());
    EXPECT_EQ(net.jobs_waiting(), 3u);

    auto failure = event(2, Kind::failed_to_load);
    failure.message = "No fill";
    EXPECT_TRUE(net.release(b, failure));
    EXPECT_TRUE(net.cancel(c));
    net.wait_until_idle();
    const auto out = net.take_delivered();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::failed_to_load);
    EXPECT_EQ(out[0].message, "No fill");
    EXPECT_EQ(out[0].ticket, b);  // the replacement answers for the job it replaced

    EXPECT_FALSE(net.release(b)) << "delivered already";
    EXPECT_FALSE(net.release(c)) << "cancelled";
    EXPECT_FALSE(net.cancel(c));
    EXPECT_EQ(net.jobs_waiting(), 1u);
    EXPECT_TRUE(net.release(a));
    net.wait_until_idle();
    EXPECT_EQ(ads_of(net.take_delivered()), (std::vector<std::uint64_t>{1}));
}

TEST(AdNetworkThread, StopsWithJobsStillWaiting) {
    // Ending the client with a long load and a held one must neither hang nor deliver.
    auto net = std::make_unique<AdNetworkThread>();
    net->post(event(1, Kind::loaded), 3600);
    net->post_held(event(2, Kind::loaded));
    EXPECT_NE(net->thread_id(), std::this_thread::get_id());
    net.reset();
}

}  // namespace
}  // namespace rm::platform::ads
