/*
 * Reads the build list into a vector where an entry's position is its build index, and looks
 * scenes up by name or index. load() passes each checked entry to add(), asking find() first so
 * that a repeated name is refused. The pointers handed out point into the vector, so they last
 * only until the list next changes.
 */
#include "engine/scene/catalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace rm {

bool SceneCatalogue::load(const std::filesystem::path& build_list, std::string& error) {
    std::ifstream in(build_list);
    if (!in) {
        error = "SCENE: [" + build_list.string() + "] cannot read the build list";
        return false;
    }
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, caught
    // by the next test.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = "SCENE: [" + build_list.string() + "] malformed build list: expected {\"scenes\": [...]}";
        return false;
    }
    // A file that fails above leaves the old list untouched; a bad entry below leaves the entries
    // before it.
    scenes_.clear();
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& s = j["scenes"][i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string()) {
            error = "SCENE: [" + build_list.string() + "] entry " + std::to_string(i) +
                    " needs a text \"name\" and \"file\"";
            return false;
        }
        if (find(s["name"].get<std::string>())) {
            error = "SCENE: [" + build_list.string() + "] scene '" + s["name"].get<std::string>() +
                    "' is listed twice";
            return false;
        }
        add(s["name"].get<std::string>(), s["file"].get<std::string>());
    }
    return true;
}

void SceneCatalogue::add(std::string name, std::string file) {
    scenes_.push_back({static_cast<int>(scenes_.size()), std::move(name), std::move(file)});
}

const SceneInfo* SceneCatalogue::find(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const SceneInfo* SceneCatalogue::at(int build_index) const {
    // With two scenes, 0 and 1 are found; -1 and 2 give nullptr.
    if (build_index < 0 || build_index >= static_cast<int>(scenes_.size())) return nullptr;
    return &scenes_[build_index];
}

}  // namespace rm
