#pragma once
// The content folder: scene files, templates and other data the game reads. Files are read once
// and kept parsed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rm {

class ContentLibrary {
public:
    explicit ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

    // Parsed JSON of a file below the root (e.g. "scenes/garage.json"), or nullptr with ERROR
    // (which names the file and, for malformed JSON, the byte position).
    const nlohmann::json* json(std::string_view relative, std::string& error);
    // Template files live in templates/NAME.json.
    const nlohmann::json* template_json(std::string_view name, std::string& error);
    bool template_exists(std::string_view name) const;
    // A file below the root (read already, or there to be read).
    bool exists(std::string_view relative) const;
    // The source tree's own content folder, for tests and benchmarks run from a build folder
    // (empty in a build made without the source tree at hand).
    static const std::filesystem::path& source_dir();
    // A name is safe when it stays inside the content folder.
    static bool safe_name(std::string_view relative);
    // The largest file read (the game's largest scene file is under 250 KB); a larger one is an
    // error rather than gigabytes of parsed JSON.
    static constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
    // Drops what was read, so that edited files are read again.
    void forget() { cache_.clear(); }

    // Where the content folder is: an explicit folder, $ROADMERE_CONTENT, the installed copy next
    // to the program (../share/roadmere/content), or the source tree's.
    static std::filesystem::path locate(const std::filesystem::path& explicit_dir, const char* argv0);

private:
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<nlohmann::json>, std::less<>> cache_;
};

}  // namespace rm

// Tests and benchmarks name the source tree's content folder by this. It is a function, not the
// path itself on every compiler command line, so that builds of the same sources in two folders
// share their compiler cache.
#define RM_SOURCE_CONTENT_DIR (::rm::ContentLibrary::source_dir())
