/*
 * Replaces a file through a temporary neighbour, and picks unused names for files set aside. The
 * replacement keeps a strict order: write, sync, close, rename. The first step to fail is
 * recorded, the later ones are skipped except the close, and the temporary file is then removed.
 */
#include "engine/core/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace rm {

namespace fs = std::filesystem;

namespace {

bool fail(std::string& error, const std::string& what, int err) {
    error = what + ": " + std::strerror(err);
    return false;
}

// Every byte of DATA to FD, through short writes and interruptions.
bool write_all(int fd, std::string_view data, int& err) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as an I/O error instead of
            // being retried forever.
            err = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool replace_file(const fs::path& file, std::string_view data, std::string& error) {
    fs::path tmp = file;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "cannot create " + tmp.string(), errno);
    int err = 0;
    const char* what = nullptr;
    if (!write_all(fd, data, err)) {
        what = "cannot write ";
    } else if (::fsync(fd) != 0) {  // on the disk before the rename makes it the file
        err = errno;
        what = "cannot sync ";
    }
    // The descriptor is closed after a failure too, but a close error counts only when nothing
    // failed before it.
    if (::close(fd) != 0 && !what) {
        err = errno;
        what = "cannot close ";
    }
    if (!what && ::rename(tmp.c_str(), file.c_str()) != 0) {
        err = errno;
        what = "cannot rename ";
    }
    if (what) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return fail(error, what + tmp.string(), err);
    }
    // The rename is an entry of the folder: synced too where the system lets a folder be opened.
    fs::path folder = file.parent_path();
    // A bare file name has an empty parent path, and open needs "." for the current folder.
    if (folder.empty()) folder = ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

fs::path aside_name(const fs::path& file, std::string_view why) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path base = file;
    base += "." + std::string(why) + "-" + stamp;
    fs::path p = base;
    std::error_code ec;
    // Tries the plain name, then "-1", "-2" and so on. An error from exists reads as a free name
    // and ends the loop. The name is only chosen here; nothing is created under it.
    for (int n = 1; fs::exists(p, ec); ++n) {
        p = base;
        p += "-" + std::to_string(n);
    }
    return p;
}

}  // namespace rm
