/*
 * Shows a notification by starting a helper program and leaving it to run. show() checks for a
 * session bus, looks for notify-send and then gdbus, builds the arguments and spawns the helper
 * with its standard streams on /dev/null. Started helpers stay in helpers_ until reap() finds them
 * finished, at the next show() or in the destructor. A true result means that a helper was
 * started, not that the notification appeared.
 */
#include "platform/notify/desktop_notifier.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"

// POSIX leaves this declaration to the program. Passing it on gives the helper the game's
// environment, where the session bus address may be.
extern char** environ;

namespace rm::platform::notify {

namespace {

// A variable that is set but empty counts as unset. Only the socket's existence is tested, and an
// error while looking means no bus rather than an exception.
bool session_bus_present() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::path(r) / "bus", ec);
    }
    return false;
}

}  // namespace

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all(path);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = all.find(':', start);
        std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty entries are skipped, not taken as the current directory: "/usr/bin::/bin" searches
        // two directories.
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

std::string DesktopNotifier::gvariant_string(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Both characters would otherwise change where the literal ends: it's becomes 'it\'s'.
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    out += "'";
    return out;
}

std::vector<std::string> DesktopNotifier::command_for(const std::string& program, const Notification& original) {
    // A notification shows a few lines; a longer text would only make the helper fail (the system
    // limits one argument to 128 KB).
    Notification n = original;
    for (std::string* text : {&n.title, &n.message}) {
        std::string rest;
        const std::size_t kept = Log::shortened(*text, kShownTextBytes, &rest).size();
        // The cut is made on the copy, so the caller's notification stays whole. The dots come on
        // top of the kept bytes.
        if (!rest.empty()) text->resize(kept), *text += "...";
    }
    const bool gdbus = std::filesystem::path(program).filename() == "gdbus";
    // Any name but gdbus gets the notify-send form. The "--" ends the options, so a title that
    // starts with a dash is still read as text.
    if (!gdbus)
        return {program, "--app-name=Roadmere", "--icon=" + n.large_icon, "--", n.title, n.message};
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    return {program,
            "call",
            "--session",
            "--dest",
            "org.freedesktop.Notifications",
            "--object-path",
            "/org/freedesktop/Notifications",
            "--method",
            "org.freedesktop.Notifications.Notify",
            gvariant_string("Roadmere"),
            "0",
            gvariant_string(n.large_icon),
            gvariant_string(n.title),
            gvariant_string(n.message),
            "[]",
            "{}",
            "-1"};
}

DesktopNotifier::~DesktopNotifier() { reap(); }

void DesktopNotifier::reap() {
    // waitpid gives 0 for a helper still running, which stays in the list. An error means there is
    // nothing left to wait for, so that entry goes too.
    std::erase_if(helpers_, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

bool DesktopNotifier::show(const Notification& n, Log& log) {
    reap();
    auto unavailable = [&](const std::string& why) {
        // Only the first reason is logged, but each show() looks again, so a bus or helper that
        // turns up later is used.
        if (!said_unavailable_) log.info("NOTIFY: " + why + "; notifications are shown in the log only");
        said_unavailable_ = true;
        return false;
    };
    if (!session_bus_present()) return unavailable("no desktop session bus");
    std::string program = find_on_path("notify-send");
    if (program.empty()) program = find_on_path("gdbus");
    if (program.empty()) return unavailable("neither notify-send nor gdbus is on the PATH");

    // Arguments go straight to the program, never through a shell.
    std::vector<std::string> args = command_for(program, n);
    std::vector<char*> argv;
    // These pointers lead into args, which must stay unchanged until posix_spawn has returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, and pid is meaningful only when that is 0.
    if (rc != 0) {
        log.warning("NOTIFY: cannot start " + program + " (error " + std::to_string(rc) + ")");
        return false;
    }
    helpers_.push_back(pid);
    log.debug("NOTIFY: handed to the desktop's notification service through " + program);
    return true;
}

}  // namespace rm::platform::notify
