/*
 * Keeps the list of pending notifications, mirrors it in a JSON file, and passes the due ones to
 * the log and the sink. start() reads the file and delivers what fell due in the meantime; after
 * that deliver_due() has to be called again and again, since nothing here runs on a timer.
 * Scheduling, cancelling and delivering each change the list in memory and then write the whole of
 * it. Due times are absolute clock readings, so a delay goes on running while the app is closed.
 */
#include "platform/notify/local_notifications.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/replace_file.h"

namespace rm::platform::notify {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Indexed by the enum's numeric value, so the order must match SmallIcon. The names also go into
// the file: after a rename, saved entries with the old name would be rejected.
constexpr const char* kIconNames[] = {"bell", "clock", "event", "heart", "message", "star"};

// A title or message as the log shows it: a reminder's text can be any length.
std::string for_log(const std::string& text) {
    std::string rest;
    const std::string_view kept = Log::shortened(text, LocalNotifications::kLoggedTextBytes, &rest);
    return std::string(kept) + rest;
}

Json to_json(const Notification& n) {
    return Json{{"id", n.id},
                {"title", n.title},
                {"message", n.message},
                {"small_icon", to_string(n.small_icon)},
                {"small_icon_color", {n.small_icon_color.r, n.small_icon_color.g, n.small_icon_color.b, n.small_icon_color.a}},
                {"large_icon", n.large_icon},
                {"scheduled_at_s", n.scheduled_at_s},
                {"due_s", n.due_s}};
}

// One missing or mistyped field rejects the entry. N may be partly filled by then, so the caller
// must discard it on false.
bool from_json(const Json& j, Notification& n) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    auto number = [&](const char* key, double& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return false;
        out = it->get<double>();
        return true;
    };
    auto id = j.find("id");
    // The range is checked at 64 bits, before the cast to int could change the number.
    if (id == j.end() || !id->is_number_integer() || !LocalNotifications::id_in_range(id->get<std::int64_t>())) return false;
    n.id = static_cast<int>(id->get<std::int64_t>());
    std::string icon;
    if (!text("title", n.title) || !text("message", n.message) || !text("small_icon", icon) ||
        !small_icon_from_string(icon, n.small_icon) || !text("large_icon", n.large_icon) ||
        !number("scheduled_at_s", n.scheduled_at_s) || !number("due_s", n.due_s))
        return false;
    auto color = j.find("small_icon_color");
    if (color == j.end() || !color->is_array() || color->size() != 4) return false;
    float c[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*color)[i].is_number()) return false;
        c[i] = (*color)[i].get<float>();
    }
    n.small_icon_color = {c[0], c[1], c[2], c[3]};
    return true;
}


}  // namespace

const char* to_string(SmallIcon icon) {
    const auto i = static_cast<int>(icon);
    // A value outside the enum falls back to "bell", so it can still be logged or saved.
    return i >= 0 && i < 6 ? kIconNames[i] : "bell";
}

bool small_icon_from_string(const std::string& name, SmallIcon& out) {
    for (int i = 0; i < 6; ++i)
        if (name == kIconNames[i]) {
            out = static_cast<SmallIcon>(i);
            return true;
        }
    return false;
}

double SystemClock::now_s() const {
    // Wall-clock time, unlike a steady clock, keeps its meaning across restarts, but it jumps when
    // the system's clock is set.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalNotifications::LocalNotifications(Log& log, fs::path file, std::shared_ptr<NotificationClock> clock,
                                       std::shared_ptr<NotificationSink> sink)
    : log_(log), file_(std::move(file)), clock_(std::move(clock)), sink_(std::move(sink)) {
    // Later code uses clock_ without a check. The sink may stay null, and then notifications are
    // only logged.
    if (!clock_) clock_ = std::make_shared<SystemClock>();
}

void LocalNotifications::start() {
    // load() empties the list in memory before it reads the file, so start() belongs before any
    // scheduling.
    load();
    deliver_due();
}

void LocalNotifications::cancel_all() {
    if (pending_.empty()) return;
    log_.debug("NOTIFY: cancelled " + std::to_string(pending_.size()) + " pending notification(s)");
    // last_id_ is left as it is, so the next notification does not take over a cancelled one's id.
    pending_.clear();
    save();
}

int LocalNotifications::send_with_app_icon(double delay_s, const std::string& title, const std::string& message,
                                           Color small_icon_color, SmallIcon small_icon) {
    Notification n;
    n.id = next_id();
    n.title = title;
    n.message = message;
    n.small_icon_color = small_icon_color;
    n.small_icon = small_icon;
    n.large_icon = app_icon_;
    n.scheduled_at_s = clock_->now_s();
    // A negative or NaN delay counts as 0: at time 1000, a delay of -5 is due at 1000 and one of
    // 60 at 1060. Even a notification due at once waits for the next deliver_due().
    n.due_s = n.scheduled_at_s + std::max(0.0, delay_s);
    pending_.push_back(n);
    std::ostringstream os;
    os << "NOTIFY: scheduled '" << for_log(title) << "' in " << std::max(0.0, delay_s) << " s (id " << n.id << ")";
    log_.debug(os.str());
    save();
    return n.id;
}

void LocalNotifications::deliver_due() {
    if (pending_.empty()) return;
    // Read once, so that copying and erasing use the same limit. A second, later reading could
    // erase a notification that was never copied.
    const double now = clock_->now_s();
    std::vector<Notification> due;
    for (const Notification& n : pending_)
        if (n.due_s <= now) due.push_back(n);
    if (due.empty()) return;
    // Oldest first; those due at the same time stay in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) { return a.due_s < b.due_s; });
    std::erase_if(pending_, [&](const Notification& n) { return n.due_s <= now; });
    // Off the list on disk first: a crash while showing loses a notification rather than showing
    // it twice.
    save();
    if (due.size() > kMostShownAtOnce) {
        // After a long time away a heap of reminders is due at once: the player gets the latest
        // few, not a desktop flooded with them (each one a helper process).
        const std::size_t dropped = due.size() - kMostShownAtOnce;
        // The front holds the oldest: with a limit of 3 and five due, the first two go. They are
        // already off the pending list and do not reach delivered_ either.
        due.erase(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(dropped));
        log_.info("NOTIFY: " + std::to_string(dropped) + " older due notification(s) left out; the " +
                  std::to_string(kMostShownAtOnce) + " most recent are shown");
    }
    for (const Notification& n : due) {
        log_.info("NOTIFY: delivered '" + for_log(n.title) + "': " + for_log(n.message));
        // The sink's answer is not used: a notification it could not show still counts as
        // delivered and is not tried again.
        if (sink_) sink_->show(n, log_);
        delivered_.push_back(n);
    }
}

int LocalNotifications::next_id() {
    // Ids count up and start again at 1 after the largest int, passing over any still pending.
    auto taken = [&](int id) {
        return std::any_of(pending_.begin(), pending_.end(), [&](const Notification& n) { return n.id == id; });
    };
    do {
        // The limit is tested before adding, since overflowing an int is undefined. After
        // 2147483647 comes 1, or 2 if 1 is still pending.
        last_id_ = last_id_ >= std::numeric_limits<int>::max() || last_id_ < 0 ? 1 : last_id_ + 1;
    } while (taken(last_id_));
    return last_id_;
}

void LocalNotifications::load() {
    pending_.clear();
    if (file_.empty()) {
        log_.warning("NOTIFY: no data folder; pending notifications are kept in memory only");
        return;
    }
    std::error_code ec;
    // No file is the normal state before the first save, so nothing is logged.
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The false turns exceptions off: broken or empty text gives a discarded value, which the
    // check below catches.
    const Json j = Json::parse(ss.str(), nullptr, false);
    auto move_aside = [&](const std::string& why) {
        const fs::path aside = aside_name(file_, "corrupt");
        // Renamed so that the next save() does not write over it.
        fs::rename(file_, aside, ec);
        log_.warning("NOTIFY: " + file_.string() + " " + why + "; kept as " + aside.string() + ", starting with none pending");
    };
    if (j.is_discarded() || !j.is_object() || !j.contains("pending") || !j["pending"].is_array()) {
        move_aside("is not a notification list");
        return;
    }
    // A missing or unusable last_id is no error, because the entries below raise the counter
    // themselves: with last_id 3 and an entry of id 7, the next id tried is 8.
    if (auto it = j.find("last_id"); it != j.end() && it->is_number_integer() && id_in_range(it->get<std::int64_t>()))
        last_id_ = static_cast<int>(it->get<std::int64_t>());
    std::size_t bad = 0;
    for (const Json& e : j["pending"]) {
        Notification n;
        if (from_json(e, n)) {
            pending_.push_back(n);
            last_id_ = std::max(last_id_, n.id);
        } else {
            ++bad;
        }
    }
    if (bad > 0) {
        // Keep the file as it was for whoever looks into it; the next write leaves the bad entries out.
        const fs::path aside = aside_name(file_, "corrupt");
        // Copied, not renamed: the original still holds the good entries until the next save().
        fs::copy_file(file_, aside, ec);
        log_.warning("NOTIFY: skipped " + std::to_string(bad) + " unreadable notification(s) in " + file_.string() +
                     "; the file is kept as " + aside.string());
    }
}

void LocalNotifications::save() {
    if (file_.empty()) return;
    Json list = Json::array();
    for (const Notification& n : pending_) list.push_back(to_json(n));
    // Storing last_id lets the numbering go on after a restart even when nothing is pending.
    const Json j{{"last_id", last_id_}, {"pending", list}};
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // A crash while it is written leaves the old list or the new one.
    std::string error;
    // The replace handler puts a replacement character where text is not valid UTF-8; by default
    // dump() would throw. When the write fails, the list in memory stays in use.
    if (!replace_file(file_, j.dump(2, ' ', false, Json::error_handler_t::replace) + '\n', error))
        log_.warning("NOTIFY: cannot write " + file_.string() + " (" + error + "); pending notifications may not survive the app");
}

}  // namespace rm::platform::notify
