#pragma once
// Notices when files of the player's data folder have been written, by their size and time of
// last change. The browser build keeps the data folder in memory and copies it to the page's
// IndexedDB after every change that matters (a store flush, a scheduled reminder), so it looks
// once a frame, which costs a stat per file.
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
    };
    static Seen look(const std::filesystem::path& file);

    std::vector<std::filesystem::path> files_;
    std::vector<Seen> seen_;
};

}  // namespace rm::platform::web
