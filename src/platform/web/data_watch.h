#pragma once
// Notices when files of the player's data folder have been written. The browser build keeps the
// data folder in memory and copies it to the page's IndexedDB after every change that matters (a
// store flush, a changed reminder list), so it looks once a frame: a stat per file, and for a file
// written in the last seconds a look at its bytes as well, since two writes within one tick of the
// file system's clock leave the same time of change.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rm::platform::web {

class DataWatch {
public:
    // FILES need not exist yet; one that appears, changes or goes away counts as a change.
    explicit DataWatch(std::vector<std::filesystem::path> files);
    // True when any file differs from what the last call (or the constructor) saw.
    bool changed();

private:
    struct Seen {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        std::uint64_t hash = 0;  // of the bytes, for a file written lately; else 0
    };
    static Seen look(const std::filesystem::path& file);

    std::vector<std::filesystem::path> files_;
    std::vector<Seen> seen_;
};

}  // namespace rm::platform::web
