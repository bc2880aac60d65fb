#pragma once
// The build list: build index → scene name → file, read from content/build.json:
//   { "scenes": [ { "name": "Start", "file": "scenes/start.json" }, ... ] }
// A scene's build index is its position in the list.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace rm {

class SceneCatalogue {
public:
    // False with ERROR set when the file is missing or malformed, or names a scene twice.
    bool load(const std::filesystem::path& build_list, std::string& error);
    void add(std::string name, std::string file);
    const SceneInfo* find(std::string_view name) const;
    const SceneInfo* at(int build_index) const;
    const std::vector<SceneInfo>& scenes() const { return scenes_; }

private:
    std::vector<SceneInfo> scenes_;
};

}  // namespace rm
