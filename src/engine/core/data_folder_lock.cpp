#include "engine/core/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rm {

namespace {

std::string read_small(int fd) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    std::string s(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s.find_first_not_of("0123456789") == std::string::npos ? s : std::string();
}

}  // namespace

DataFolderLock::Result DataFolderLock::acquire(const std::filesystem::path& folder, std::string& error) {
#ifdef __EMSCRIPTEN__
    // A page's files are its own; the page itself keeps to one game across tabs.
    (void)folder;
    (void)error;
    fd_ = 0;
    return Result::held;
#else
    if (held()) return Result::held;
    const std::filesystem::path file = folder / kFileName;
    // Close-on-exec: the processes the game starts (the reminder's notifier) must not carry the
    // lock on after the game has ended.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return Result::failed;
    }
    // flock, not fcntl: its lock belongs to this open file, so a second lock taken in the same
    // process (a second game object on the folder) is refused as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            const std::string pid = read_small(fd);
            error = "Roadmere is already running with this data folder (" + folder.string() +
                    (pid.empty() ? "" : ", process " + pid) + ")";
            ::close(fd);
            return Result::in_use;
        }
        error = "cannot lock " + file.string() + ": " + std::strerror(why);
        ::close(fd);
        return Result::failed;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only a courtesy for the next start's message; the lock holds without it.
    }
    fd_ = fd;
    return Result::held;
#endif
}

void DataFolderLock::release() {
#ifndef __EMSCRIPTEN__
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
#endif
    fd_ = -1;
}

}  // namespace rm
