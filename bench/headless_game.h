#pragma once
// The whole game headless for a benchmark, on a data folder of its own that goes away with it.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/scene/content.h"
#include "engine/core/app.h"
#include "game/game_types.h"

namespace rm::bench {

struct HeadlessGame {
    std::filesystem::path data;
    std::unique_ptr<App> app;

    // Started in SCENE, or in the build list's first scene when it is empty.
    explicit HeadlessGame(const std::string& scene = "") {
        std::string t = (std::filesystem::temp_directory_path() / "roadmere-bench-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("no scratch folder for the benchmark");
        data = t;
        AppOptions o;
        o.data_dir = data;
        o.content_dir = RM_SOURCE_CONTENT_DIR;
        o.echo_log = false;
        o.start_scene = scene;
        app = std::make_unique<App>(o, game::register_game_types);
        std::string err;
        if (!app->start(err)) throw std::runtime_error(err);
    }
    ~HeadlessGame() {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;
};

}  // namespace rm::bench
