// The car models: reading each .glb (the first time a scene names it), and the triangles it draws
// at each level of detail with the default rim and no spoiler shown (budgets: a garage car
// 10-20k at its best level, a traffic or police car 2-5k, the far level about a fifth).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/render/model.h"
#include "engine/scene/content.h"

namespace {

namespace fs = std::filesystem;

const char* const kModels[] = {"car_sprinter", "car_bulldog", "car_comet",     "car_tundra",    "car_vortex",
                               "car_mamba",    "car_atlas",   "car_phantom",   "traffic_saloon", "traffic_hatch",
                               "traffic_van",  "police"};

// Triangles at LEVEL, leaving out the parts a car hides until the player picks them.
int shown_triangles(const rm::Model& m, const rm::ModelLibrary& lib, int level) {
    rm::Model shown = m;
    for (rm::ModelNode& n : shown.nodes) {
        const std::string& name = n.name;
        const bool hidden = name.rfind("spoiler_", 0) == 0 || (name.rfind("rim_", 0) == 0 && name != "rim_0") ||
                            name == "lamp_brake" || name == "lamp_reverse" || name == "lightbar_red" ||
                            name == "lightbar_blue";
        if (hidden) {
            n.parts.clear();
            n.children.clear();
        }
    }
    return shown.triangles(level, lib);
}

void BM_Model_Read(benchmark::State& state) {
    const std::string name = kModels[state.range(0)];
    rm::Log log;
    log.set_echo(false);
    rm::ContentLibrary content(RM_SOURCE_CONTENT_DIR);
    int tris[3] = {0, 0, 0};
    double kb = 0;
    for (auto _ : state) {
        rm::ModelLibrary lib(content, log);  // a fresh library: the file is read each time
        std::string error;
        const rm::Model* m = lib.get("cars/" + name + ".glb", error);
        if (!m) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int l = 0; l < 3; ++l) tris[l] = shown_triangles(*m, lib, l);
    }
    kb = static_cast<double>(fs::file_size(fs::path(RM_SOURCE_CONTENT_DIR) / "cars" / (name + ".glb"))) / 1024.0;
    state.counters["lod0"] = tris[0];
    state.counters["lod1"] = tris[1];
    state.counters["lod2"] = tris[2];
    state.counters["KB"] = kb;
    state.SetLabel(name);
}
BENCHMARK(BM_Model_Read)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

}  // namespace
