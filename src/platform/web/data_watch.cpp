#include "platform/web/data_watch.h"

#include <chrono>
#include <fstream>

namespace rm::platform::web {

namespace fs = std::filesystem;

namespace {

// Long enough for any file system's clock tick (and for a clock that runs a little behind).
constexpr auto kLately = std::chrono::seconds(3);

std::uint64_t hash_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= static_cast<unsigned char>(buf[i]);
            h *= 1099511628211ull;
        }
        if (!in) break;
    }
    return h;
}

}  // namespace

DataWatch::DataWatch(std::vector<fs::path> files) : files_(std::move(files)) {
    seen_.reserve(files_.size());
    for (const fs::path& f : files_) seen_.push_back(look(f));
}

DataWatch::Seen DataWatch::look(const fs::path& file) {
    std::error_code ec;
    Seen s;
    if (!fs::is_regular_file(file, ec)) return s;
    s.exists = true;
    s.size = fs::file_size(file, ec);
    s.written = fs::last_write_time(file, ec);
    if (!ec && fs::file_time_type::clock::now() - s.written < kLately) s.hash = hash_of(file);
    return s;
}

bool DataWatch::changed() {
    bool any = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const Seen now = look(files_[i]);
        const Seen& was = seen_[i];
        // The bytes are compared only where both looks read them (a file stops being read a few
        // seconds after its last write).
        const bool rewritten = now.hash != 0 && was.hash != 0 && now.hash != was.hash;
        if (now.exists != was.exists || now.size != was.size || now.written != was.written || rewritten) any = true;
        seen_[i] = now;
    }
    return any;
}

}  // namespace rm::platform::web
