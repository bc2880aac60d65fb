#pragma once
// What the fuzz targets share: a scratch folder per process (in memory where the system has one,
// so that the store's syncs cost nothing) and a way to say that an expectation broke.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace rm::fuzz {

namespace fs = std::filesystem;

// A fresh folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const char* what) {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string t = (base / ("roadmere-fuzz-" + std::string(what) + "-XXXXXX")).string();
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = t;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

    void write(const fs::path& relative, std::string_view bytes) const {
        const fs::path p = path_ / relative;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Removes everything inside, keeping the folder.
    void empty() const {
        std::error_code ec;
        for (const auto& item : fs::directory_iterator(path_, ec)) fs::remove_all(item.path(), ec);
    }

private:
    fs::path path_;
};

// A broken expectation is a finding like a crash: say what broke and stop.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: expectation broken: %s\n", what.c_str());
    std::abort();
}

// Fills LOG's memory to the brim. A log that keeps growing makes every run allocate more than it
// frees, and libFuzzer then looks for a leak after every run, which is slow; a full log drops a
// line for each it takes.
template <class Log>
inline void fill_log(Log& log) {
    while (log.lines().size() < Log::kMemoryLines) log.debug("(fuzz: filler)");
}

// Splits DATA at NUL bytes into at most N parts (the last part keeps any further NULs).
template <std::size_t N>
inline std::size_t split_parts(std::string_view data, std::string_view (&parts)[N]) {
    std::size_t n = 0;
    while (n + 1 < N) {
        const std::size_t at = data.find('\0');
        if (at == std::string_view::npos) break;
        parts[n++] = data.substr(0, at);
        data.remove_prefix(at + 1);
    }
    parts[n++] = data;
    return n;
}

}  // namespace rm::fuzz
