// The return reminder: leaving the app schedules one reminder twelve hours later, coming back
// withdraws every pending notification, and only the last departure's reminder is ever pending.
#include <gtest/gtest.h>

#include "platform/notify/local_notifications.h"
#include "platform/notify/notifications_host.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

namespace notify = platform::notify;

// Accepts each notification by returning true and displays nothing, so the tests judge delivery by
// the plugin's own pending and delivered lists.
class Quiet : public notify::NotificationSink {
public:
    bool show(const notify::Notification&, Log&) override { return true; }
};

class NotifyTest : public WorldFixture {
protected:
    // Shared with the plugin through set_clock, so advancing it here moves the time the plugin
    // works from.
    std::shared_ptr<notify::ManualClock> clock = std::make_shared<notify::ManualClock>(1'700'000'000.0);
    notify::LocalNotifications* plugin = nullptr;

    // Call this first in each test, since plugin is null until it returns. The clock and sink go
    // in before any app_pause, so due times are measured on the manual clock.
    void start(bool shown = true) {
        scene("Hub", std::string(R"({"objects": [{"name": "GameSystems", "shown": )") + (shown ? "true" : "false") +
                         R"(, "components": [{"type": "Notify"}]}]})");
        make_world();
        load("Hub");
        frames(1);
        plugin = &notify::local_notifications(*world);
        plugin->set_clock(clock);
        plugin->set_sink(std::make_shared<Quiet>());
    }
};

TEST_F(NotifyTest, LeavingSchedulesOneReminderTwelveHoursLater) {
    start();
    world->app_pause(true);
    ASSERT_EQ(plugin->pending().size(), 1u);
    const notify::Notification& n = plugin->pending()[0];
    EXPECT_EQ(n.title, "Roadmere");
    EXPECT_EQ(n.message, "Süper Hızlı Arabalar Seni Bekliyor ! ");
    // The due time is absolute, so the current time is subtracted: 12 * 3600 = 43200 seconds.
    EXPECT_DOUBLE_EQ(n.due_s - clock->now_s(), 43200);
    EXPECT_EQ(n.small_icon, notify::SmallIcon::heart);
    EXPECT_EQ(static_cast<int>(n.small_icon), 3);
    EXPECT_EQ(n.small_icon_color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(n.large_icon, plugin->app_icon());
    EXPECT_EQ(plugin->file().parent_path(), data_dir.path()) << "kept beside the settings store";
}

TEST_F(NotifyTest, ComingBackWithdrawsEveryPendingNotification) {
    start();
    // A notification the reminder did not create. If leaving did not cancel it, two would be
    // pending below instead of one.
    plugin->send_with_app_icon(10, "someone else's", "x", Color{}, notify::SmallIcon::bell);
    world->app_pause(true);
    EXPECT_EQ(plugin->pending().size(), 1u) << "leaving cancels first";
    plugin->send_with_app_icon(10, "another", "x", Color{}, notify::SmallIcon::star);
    world->app_pause(false);
    EXPECT_TRUE(plugin->pending().empty());
    // Passes both the 10 second and the twelve hour due times, so anything still scheduled would
    // be delivered in the next frame.
    clock->advance(43200);
    frames(1);
    EXPECT_TRUE(plugin->delivered().empty());
}

TEST_F(NotifyTest, LeavingAgainLeavesOnlyTheLastDeparturesReminder) {
    start();
    world->app_pause(true);
    clock->advance(3600);
    world->app_pause(false);
    clock->advance(600);
    world->app_pause(true);
    // 3600 + 600 = 4200 seconds after the first departure. A reminder surviving from then would be
    // due 4200 seconds too early.
    const double left_at = clock->now_s();
    ASSERT_EQ(plugin->pending().size(), 1u);
    EXPECT_DOUBLE_EQ(plugin->pending()[0].due_s, left_at + 43200);

    // Not coming back: it is shown twelve hours after the last departure, once.
    clock->advance(43199);
    frames(1);
    EXPECT_TRUE(plugin->delivered().empty());
    clock->advance(1);
    // The second frame would expose a repeated delivery as a size of 2.
    frames(2);
    ASSERT_EQ(plugin->delivered().size(), 1u);
    EXPECT_EQ(plugin->delivered()[0].title, "Roadmere");
}

TEST_F(NotifyTest, AHiddenReminderSchedulesNothing) {
    // The component is still in the scene, but the object carrying it is built hidden.
    start(false);
    world->app_pause(true);
    EXPECT_TRUE(plugin->pending().empty());
}

}  // namespace
}  // namespace rm::test
