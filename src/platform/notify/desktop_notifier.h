#pragma once
// Shows due notifications through the desktop's notification service (the freedesktop.org
// notification interface on the session bus), by handing them to `notify-send` or `gdbus` when one
// of them is on the PATH. Neither is needed: without them, or without a session bus, notifications
// are only logged. The helper runs in the background; the game never waits for it.
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/notify/local_notifications.h"

namespace rm::platform::notify {

class DesktopNotifier : public NotificationSink {
public:
    DesktopNotifier() = default;
    ~DesktopNotifier() override;
    bool show(const Notification& n, Log& log) override;

    // The program's arguments for showing N with the helper at PROGRAM ("notify-send" or "gdbus");
    // a title or message past kShownTextBytes is cut.
    static constexpr std::size_t kShownTextBytes = 1024;
    static std::vector<std::string> command_for(const std::string& program, const Notification& n);
    // TEXT as a GVariant text-format string literal.
    static std::string gvariant_string(const std::string& text);

private:
    void reap();
    std::vector<pid_t> helpers_;  // still running, or finished and not yet waited for
    bool said_unavailable_ = false;
};

// The full path of PROGRAM on the PATH, or empty.
std::string find_on_path(const std::string& program);

}  // namespace rm::platform::notify
