// The local-notification stand-in: pending notifications on disk, delivered when due, also when
// they fell due while the app was closed; cancel all; a damaged list kept aside.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/notify/local_notifications.h"
#include "support/test_world.h"

namespace rm::platform::notify {
namespace {

class Recorder : public NotificationSink {
public:
    std::vector<Notification> shown;
    bool show(const Notification& n, Log&) override {
        shown.push_back(n);
        return true;
    }
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    Log log;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<Recorder> sink = std::make_shared<Recorder>();

    LocalNotificationsTest() { log.set_echo(false); }
    std::filesystem::path file() const { return dir.path() / "notifications.json"; }
    // A plug-in as the app makes it at start-up.
    std::unique_ptr<LocalNotifications> start() {
        auto p = std::make_unique<LocalNotifications>(log, file(), clock, sink);
        p->start();
        return p;
    }
    int send(LocalNotifications& p, double delay_s, const std::string& title) {
        return p.send_with_app_icon(delay_s, title, "Come back", Color{1, 0, 0, 1}, SmallIcon::heart);
    }
};

TEST_F(LocalNotificationsTest, DueNotificationIsDeliveredOnceWithEverythingItWasSentWith) {
    auto p = start();
    const int id = p->send_with_app_icon(100, "Roadmere", "Süper ! ", Color{1, 0, 0, 1}, SmallIcon::heart);
    ASSERT_EQ(p->pending().size(), 1u);
    EXPECT_DOUBLE_EQ(p->pending()[0].due_s, clock->now_s() + 100);

    clock->advance(99.5);
    p->deliver_due();
    EXPECT_TRUE(sink->shown.empty());
    clock->advance(0.5);
    p->deliver_due();
    p->deliver_due();
    ASSERT_EQ(sink->shown.size(), 1u);
    const Notification& n = sink->shown[0];
    EXPECT_EQ(n.id, id);
    EXPECT_EQ(n.title, "Roadmere");
    EXPECT_EQ(n.message, "Süper ! ");
    EXPECT_EQ(n.small_icon, SmallIcon::heart);
    EXPECT_EQ(n.small_icon_color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(n.large_icon, p->app_icon());
    EXPECT_TRUE(p->pending().empty());
    EXPECT_GE(log.find_since(0, "NOTIFY: delivered 'Roadmere': Süper ! "), 0);
}

TEST_F(LocalNotificationsTest, PendingListSurvivesTheAppAndWhatFellDueMeanwhileComesAtStart) {
    {
        auto p = start();
        send(*p, 50, "soon");
        send(*p, 500, "later");
    }  // the app is closed (nothing is flushed on the way out: every change is on disk already)
    clock->advance(60);
    auto p = start();
    ASSERT_EQ(sink->shown.size(), 1u);
    EXPECT_EQ(sink->shown[0].title, "soon");
    ASSERT_EQ(p->pending().size(), 1u);
    EXPECT_EQ(p->pending()[0].title, "later");
    // Identifiers keep counting across runs.
    EXPECT_GT(send(*p, 10, "third"), p->pending()[0].id);

    // Once delivered, a notification is off the list on disk too.
    clock->advance(1000);
    p->deliver_due();
    EXPECT_EQ(sink->shown.size(), 3u);
    sink->shown.clear();
    auto again = start();
    EXPECT_TRUE(sink->shown.empty());
    EXPECT_TRUE(again->pending().empty());
}

TEST_F(LocalNotificationsTest, CancelAllWithdrawsEverythingPendingOnDiskToo) {
    {
        auto p = start();
        send(*p, 10, "a");
        send(*p, 20, "b");
        p->cancel_all();
        EXPECT_TRUE(p->pending().empty());
    }
    clock->advance(100);
    auto p = start();
    p->deliver_due();
    EXPECT_TRUE(sink->shown.empty());
}

TEST_F(LocalNotificationsTest, DamagedListIsKeptAsideAndTheAppStartsWithNonePending) {
    std::filesystem::create_directories(dir.path());
    std::ofstream(file()) << "{ not json";
    auto p = start();
    EXPECT_TRUE(p->pending().empty());
    bool kept = false;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("notifications.json.corrupt-", 0) == 0) kept = true;
    EXPECT_TRUE(kept);
    send(*p, 5, "fresh");
    auto q = start();
    EXPECT_EQ(q->pending().size(), 1u);

    // One bad entry costs that entry only.
    std::ofstream(file()) << R"({"last_id": 9, "pending": [
        {"id": 3, "title": "ok", "message": "m", "small_icon": "star", "small_icon_color": [1, 1, 0, 1],
         "large_icon": "roadmere", "scheduled_at_s": 0, "due_s": 4e9},
        {"id": 4, "title": "bad", "small_icon": "nonsense"}]})";
    auto r = start();
    ASSERT_EQ(r->pending().size(), 1u);
    EXPECT_EQ(r->pending()[0].small_icon, SmallIcon::star);
    EXPECT_EQ(send(*r, 1, "next"), 10);
}

// A pending entry of the file as the plug-in writes it.
std::string entry(long long id, const std::string& title = "t", double due_s = 4e9) {
    return R"({"id": )" + std::to_string(id) + R"(, "title": ")" + title + R"(", "message": "m", "small_icon": "bell",
        "small_icon_color": [1, 1, 1, 1], "large_icon": "roadmere", "scheduled_at_s": 0, "due_s": )" +
           std::to_string(due_s) + "}";
}

TEST_F(LocalNotificationsTest, AHeapDueAtOnceShowsOnlyTheMostRecentFew) {
    // Three thousand reminders left behind, every one of them due by now.
    std::string list;
    for (int i = 0; i < 3000; ++i) list += (i ? ", " : "") + entry(i + 1, "r" + std::to_string(i), 1e9 + i);
    std::ofstream(file()) << R"({"last_id": 3000, "pending": [)" + list + "]}";
    auto p = start();
    const std::size_t most = LocalNotifications::kMostShownAtOnce;
    ASSERT_EQ(sink->shown.size(), most);
    for (std::size_t i = 0; i < most; ++i)
        EXPECT_EQ(sink->shown[i].title, "r" + std::to_string(3000 - most + i)) << "the latest, oldest of them first";
    EXPECT_TRUE(p->pending().empty()) << "the rest is not kept for later either";
    EXPECT_GE(log.find_since(0, "NOTIFY: 2997 older due notification(s) left out"), 0);
    // A few due together are all shown, as before.
    sink->shown.clear();
    send(*p, 1, "a");
    send(*p, 2, "b");
    clock->advance(5);
    p->deliver_due();
    EXPECT_EQ(sink->shown.size(), 2u);
}

TEST_F(LocalNotificationsTest, ALongTextIsCutInTheLogButDeliveredWhole) {
    auto p = start();
    const std::string huge(4u << 20, 'm');
    p->send_with_app_icon(1, std::string(5000, 't'), huge, Color{1, 1, 1, 1}, SmallIcon::bell);
    clock->advance(1);
    p->deliver_due();
    ASSERT_EQ(sink->shown.size(), 1u);
    EXPECT_EQ(sink->shown[0].message.size(), huge.size());
    for (const std::string& line : log.lines()) EXPECT_LT(line.size(), 1000u) << line.substr(0, 80);
    const std::string cut = std::string(LocalNotifications::kLoggedTextBytes, 'm') + "... (" +
                            std::to_string(huge.size() - LocalNotifications::kLoggedTextBytes) + " bytes more)";
    EXPECT_GE(log.find_since(0, cut), 0);
    // The desktop gets a notification's worth, not an argument the system refuses.
    const auto args = DesktopNotifier::command_for("notify-send", sink->shown[0]);
    EXPECT_EQ(args.back(), std::string(DesktopNotifier::kShownTextBytes, 'm') + "...");
}

TEST_F(LocalNotificationsTest, IdentifiersStayInRangeAndUnique) {
    // The last identifier at the largest int, with 1 still pending: the next ones are 2 and 3.
    std::ofstream(file()) << R"({"last_id": 2147483647, "pending": [)" + entry(1) + "]}";
    auto p = start();
    ASSERT_EQ(p->pending().size(), 1u);
    EXPECT_EQ(send(*p, 5, "wraps"), 2);
    EXPECT_EQ(send(*p, 5, "next"), 3);
    // Identifiers beyond an int in the file are unreadable entries, never a cut-down number.
    std::ofstream(file()) << R"({"last_id": 99999999999, "pending": [)" + entry(-5) + ", " + entry(4294967297) + ", " +
                                 entry(7) + "]}";
    auto q = start();
    ASSERT_EQ(q->pending().size(), 1u);
    EXPECT_EQ(q->pending()[0].id, 7);
    EXPECT_EQ(send(*q, 5, "after"), 8);
}

TEST_F(LocalNotificationsTest, WithoutADataFolderItWorksInMemory) {
    LocalNotifications p(log, {}, clock, sink);
    p.start();
    send(p, 1, "x");
    clock->advance(1);
    p.deliver_due();
    EXPECT_EQ(sink->shown.size(), 1u);
}

TEST(DesktopNotifier, HandsTextToTheHelperAsDataNeverAsCode) {
    Notification n;
    n.title = "It's \\ here";
    n.message = "--help";
    n.large_icon = "roadmere";
    const auto gdbus = DesktopNotifier::command_for("/usr/bin/gdbus", n);
    EXPECT_EQ(gdbus[12], "'It\\'s \\\\ here'");
    EXPECT_EQ(gdbus[13], "'--help'");
    const auto send = DesktopNotifier::command_for("/usr/bin/notify-send", n);
    // Options end before the texts, so a title that looks like an option stays a title.
    ASSERT_EQ(send.size(), 6u);
    EXPECT_EQ(send[3], "--");
    EXPECT_EQ(send[4], n.title);
    EXPECT_EQ(send[5], "--help");
}

}  // namespace
}  // namespace rm::platform::notify
