// The engine's own costs: loading a scene file and one headless frame of the hub.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"
#include "headless_game.h"

namespace {

namespace fs = std::filesystem;

using Game = rm::bench::HeadlessGame;

// The scene whose file is largest, the heaviest to load.
const rm::SceneInfo* largest_scene(rm::App& app) {
    const rm::SceneInfo* best = nullptr;
    std::uintmax_t best_size = 0;
    std::string err;
    static rm::SceneCatalogue keep;
    keep.load(fs::path(RM_SOURCE_CONTENT_DIR) / "build.json", err);
    for (const auto& s : keep.scenes()) {
        std::error_code ec;
        auto size = fs::file_size(fs::path(RM_SOURCE_CONTENT_DIR) / s.file, ec);
        if (!ec && size > best_size) {
            best_size = size;
            best = &s;
        }
    }
    (void)app;
    return best;
}

void BM_LoadLargestScene(benchmark::State& state) {
    Game g;
    const rm::SceneInfo* s = largest_scene(*g.app);
    if (!s) {
        state.SkipWithError("no scene files");
        return;
    }
    state.SetLabel(s->name);
    for (auto _ : state) {
        // Parsed files are cached after the first load, as in play; the build itself is measured.
        if (!g.app->world().load_scene_now(*s)) {
            state.SkipWithError(g.app->world().last_load_error().c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadLargestScene)->Unit(benchmark::kMillisecond);

void BM_HubFrameHeadless(benchmark::State& state) {
    Game g("Scene selection");
    for (int i = 0; i < 10; ++i) g.app->frame(1.0f / 60);
    for (auto _ : state) g.app->frame(1.0f / 60);
}
BENCHMARK(BM_HubFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
