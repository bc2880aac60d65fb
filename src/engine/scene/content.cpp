/*
 * Locates the content folder and hands out parsed JSON from it. json() looks in the cache first,
 * then checks the name and size, parses the file and keeps the result; failures are not cached, so
 * a later call tries again. Template calls turn a name into a path under templates/ and take the
 * same route.
 */
#include "engine/scene/content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rm {

namespace fs = std::filesystem;

bool ContentLibrary::safe_name(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos) return false;
    fs::path p{std::string(relative)};
    // Whole path parts are compared: "a..b.json" passes, while "x/../y.json" is refused even
    // though it would end up inside the folder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

const nlohmann::json* ContentLibrary::json(std::string_view relative, std::string& error) {
    // Only names that passed the check below and parsed are in the cache, so a hit needs no second
    // check.
    if (auto it = cache_.find(relative); it != cache_.end()) return it->second.get();
    if (!safe_name(relative)) {
        error = "[" + std::string(relative) + "] not a file name inside the content folder";
        return nullptr;
    }
    const fs::path file = root_ / std::string(relative);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "[" + std::string(relative) + "] cannot read the file";
        return nullptr;
    }
    std::error_code ec;
    // If the size cannot be told, ec is set and the file is read without this limit.
    if (const auto size = fs::file_size(file, ec); !ec && size > kMaxFileBytes) {
        error = "[" + std::string(relative) + "] is " + std::to_string(size >> 20) + " MB, more than the " +
                std::to_string(kMaxFileBytes >> 20) + " MB a content file may be";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = std::make_unique<nlohmann::json>();
    try {
        *j = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        error = "[" + std::string(relative) + "] malformed JSON at byte " + std::to_string(e.byte) + ": " + e.what();
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        // Well-formed text the parser still refuses, such as a number beyond a double (1e400).
        error = "[" + std::string(relative) + "] unreadable JSON: " + e.what();
        return nullptr;
    }
    // Moving the unique_ptr into the map does not move the JSON itself, so this pointer holds
    // until forget().
    auto* out = j.get();
    cache_.emplace(std::string(relative), std::move(j));
    return out;
}

const nlohmann::json* ContentLibrary::template_json(std::string_view name, std::string& error) {
    return json("templates/" + std::string(name) + ".json", error);
}

bool ContentLibrary::template_exists(std::string_view name) const {
    return exists("templates/" + std::string(name) + ".json");
}

bool ContentLibrary::exists(std::string_view relative) const {
    // A file already read counts as existing even if it has since gone from the disk.
    if (cache_.count(relative)) return true;
    return safe_name(relative) && fs::is_regular_file(root_ / fs::path(std::string(relative)));
}

const fs::path& ContentLibrary::source_dir() {
#ifdef RM_SOURCE_CONTENT_PATH
    static const fs::path dir = RM_SOURCE_CONTENT_PATH;
#else
    static const fs::path dir;
#endif
    return dir;
}

fs::path ContentLibrary::locate(const fs::path& explicit_dir, const char* argv0) {
    // An explicit folder or the environment variable wins without a look inside; the installed and
    // source folders are taken only if they hold build.json.
    if (!explicit_dir.empty()) return explicit_dir;
    if (const char* env = std::getenv("ROADMERE_CONTENT"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        // Two steps up from the program: /usr/bin/game gives /usr/share/roadmere/content.
        fs::path installed = exe.parent_path().parent_path() / "share" / "roadmere" / "content";
        if (fs::is_regular_file(installed / "build.json", ec)) return installed;
    }
    if (!source_dir().empty() && fs::is_regular_file(source_dir() / "build.json", ec)) return source_dir();
#ifdef RM_INSTALL_CONTENT_DIR
    return RM_INSTALL_CONTENT_DIR;
#else
    return "content";
#endif
}

}  // namespace rm
