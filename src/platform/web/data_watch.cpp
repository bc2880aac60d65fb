#include "platform/web/data_watch.h"

namespace rm::platform::web {

namespace fs = std::filesystem;

DataWatch::DataWatch(std::vector<fs::path> files) : files_(std::move(files)) {
    seen_.reserve(files_.size());
    for (const fs::path& f : files_) seen_.push_back(look(f));
}

DataWatch::Seen DataWatch::look(const fs::path& file) {
    std::error_code ec;
    Seen s;
    const fs::file_status st = fs::status(file, ec);
    if (ec || !fs::is_regular_file(st)) return s;
    s.exists = true;
    s.size = fs::file_size(file, ec);
    s.written = fs::last_write_time(file, ec);
    return s;
}

bool DataWatch::changed() {
    bool any = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const Seen now = look(files_[i]);
        const Seen& was = seen_[i];
        if (now.exists != was.exists || now.size != was.size || now.written != was.written) {
            seen_[i] = now;
            any = true;
        }
    }
    return any;
}

}  // namespace rm::platform::web
