#pragma once
// Local notifications: the game's stand-in for a phone's local-notification plug-in. The app
// schedules a notification to appear after a delay and can cancel everything it has scheduled.
//
// Pending notifications are kept in a file in the player's data folder, written at every change,
// so they outlive the app: one that falls due while the game runs is delivered at once (the host
// polls every frame), and one that fell due while the game was closed is delivered when the game
// next starts (start()). Delivery goes to the desktop's notification service where there is one,
// and always to the log. Due times are wall-clock times; the clock can be replaced in tests.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace rm {
class Log;
}

namespace rm::platform::notify {

// The plug-in's small-icon set, with its values.
enum class SmallIcon { bell = 0, clock = 1, event = 2, heart = 3, message = 4, star = 5 };
const char* to_string(SmallIcon icon);
bool small_icon_from_string(const std::string& name, SmallIcon& out);

struct Notification {
    int id = 0;
    std::string title;
    std::string message;
    Color small_icon_color{1, 1, 1, 1};
    SmallIcon small_icon = SmallIcon::bell;
    std::string large_icon;       // an icon name; the app's own icon for send_with_app_icon
    double scheduled_at_s = 0;    // wall-clock seconds since 1970
    double due_s = 0;             // wall-clock seconds since 1970
};

// Wall-clock time, in seconds since 1970.
class NotificationClock {
public:
    virtual ~NotificationClock() = default;
    virtual double now_s() const = 0;
};

class SystemClock : public NotificationClock {
public:
    double now_s() const override;
};

// A clock that moves only when told to (tests, scenario files).
class ManualClock : public NotificationClock {
public:
    explicit ManualClock(double start_s) : now_(start_s) {}
    double now_s() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }
    void set(double now_s) { now_ = now_s; }

private:
    double now_;
};

// Where a due notification is shown. False when it could not be shown there (it still counts as
// delivered: the log has it).
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    virtual bool show(const Notification& n, Log& log) = 0;
};

class LocalNotifications {
public:
    // FILE: where pending notifications are kept (empty: memory only). Nothing is read until
    // start().
    LocalNotifications(Log& log, std::filesystem::path file, std::shared_ptr<NotificationClock> clock,
                       std::shared_ptr<NotificationSink> sink);
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    // Reads what is pending from the file and delivers what fell due while the app was closed.
    void start();

    // Withdraws every pending notification the app has scheduled.
    void cancel_all();
    // Schedules one notification DELAY_S seconds from now, with the app's icon as large icon;
    // returns its identifier.
    int send_with_app_icon(double delay_s, const std::string& title, const std::string& message,
                           Color small_icon_color, SmallIcon small_icon);
    // Delivers, oldest due first, the pending notifications whose time has come: the
    // kMostShownAtOnce most recent of them; older ones due at the same time are left out.
    void deliver_due();

    static constexpr std::size_t kMostShownAtOnce = 3;
    // How much of a title or message the log shows.
    static constexpr std::size_t kLoggedTextBytes = 200;
    // Identifiers are 1 to the largest int.
    static bool id_in_range(std::int64_t id) { return id >= 1 && id <= std::numeric_limits<int>::max(); }

    const std::vector<Notification>& pending() const { return pending_; }
    // Delivered since this object was made, oldest first.
    const std::vector<Notification>& delivered() const { return delivered_; }

    void set_clock(std::shared_ptr<NotificationClock> clock) { clock_ = std::move(clock); }
    void set_sink(std::shared_ptr<NotificationSink> sink) { sink_ = std::move(sink); }
    const NotificationClock& clock() const { return *clock_; }
    void set_app_icon(std::string icon) { app_icon_ = std::move(icon); }
    const std::string& app_icon() const { return app_icon_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();
    void save();
    int next_id();

    Log& log_;
    std::filesystem::path file_;
    std::shared_ptr<NotificationClock> clock_;
    std::shared_ptr<NotificationSink> sink_;
    std::string app_icon_ = "roadmere";
    std::vector<Notification> pending_;  // in the order they were scheduled
    std::vector<Notification> delivered_;
    int last_id_ = 0;
};

}  // namespace rm::platform::notify
