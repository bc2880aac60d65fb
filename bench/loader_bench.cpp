// The scene loader on made-up content of growing size: many objects side by side in one scene file,
// and a tree of template instances. Each run loads the scene again, so the previous copy is torn
// down in it too. The time per object should stay flat as the count grows (the fitted complexity
// Google Benchmark prints is O(N)), up to the most objects a scene may hold.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/refs.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"

namespace {

namespace fs = std::filesystem;
using namespace rm;

// A component that points at another object, so that references are resolved at every size.
class Pointer : public Component {
public:
    ObjectRef next;
    static void describe(TypeBuilder<Pointer>& t) { t.field("next", &Pointer::next).optional(); }
};

struct LoaderRig {
    fs::path dir;
    Log log;
    TypeRegistry types;
    SceneCatalogue catalogue;
    std::unique_ptr<ContentLibrary> content;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<World> world;

    LoaderRig() {
        std::string t = (fs::temp_directory_path() / "roadmere-bench-load-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("no scratch folder for the benchmark");
        dir = t;
        log.set_echo(false);
        register_engine_types(types);
        types.add<Pointer>("Pointer");
    }
    ~LoaderRig() {
        world.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    void start(const std::string& scene_text) {
        write("scenes/big.json", scene_text);
        catalogue.add("Big", "scenes/big.json");
        content = std::make_unique<ContentLibrary>(dir);
        store = std::make_unique<SettingsStore>(log);
        World::Services s;
        s.log = &log;
        s.store = store.get();
        s.types = &types;
        s.scenes = &catalogue;
        s.content = content.get();
        world = std::make_unique<World>(s);
    }
    void run(benchmark::State& state, long long objects) {
        for (auto _ : state)
            if (!world->load_scene_now(*catalogue.find("Big"))) {
                state.SkipWithError(world->last_load_error().c_str());
                return;
            }
        state.SetComplexityN(objects);
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["ns_per_object"] = benchmark::Counter(
            static_cast<double>(objects) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
};

// N root objects, each with a reference to the next one and a child.
void BM_LoadSiblings(benchmark::State& state) {
    const long long n = state.range(0);
    std::string text = "{\"objects\": [\n";
    for (long long i = 0; i < n; ++i) {
        const std::string next = "o" + std::to_string((i + 1) % n);
        text += std::string(i ? ",\n" : "") + "{\"name\": \"o" + std::to_string(i) +
                "\", \"components\": [{\"type\": \"Pointer\", \"next\": \"" + next + "\"}], \"children\": [{\"name\": \"c\"}]}";
    }
    text += "]}\n";
    LoaderRig rig;
    rig.start(text);
    rig.run(state, 2 * n);
}
BENCHMARK(BM_LoadSiblings)->RangeMultiplier(2)->Range(2048, 32768)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A template tree: each level holds four instances of the next, DEPTH levels deep; the leaves
// point at their parent's sibling through a path.
void BM_LoadTemplateTree(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    LoaderRig rig;
    for (int d = 0; d < depth; ++d) {
        std::string t = "{\"name\": \"L" + std::to_string(d) + "\", \"children\": [";
        for (int k = 0; k < 4; ++k) {
            t += std::string(k ? ", " : "") + "{\"name\": \"k" + std::to_string(k) + "\"";
            if (d + 1 < depth) t += ", \"template\": \"level" + std::to_string(d + 1) + "\"";
            else t += ", \"components\": [{\"type\": \"Pointer\", \"next\": \"k0\"}]";
            t += "}";
        }
        rig.write("templates/level" + std::to_string(d) + ".json", t + "]}\n");
    }
    rig.start("{\"objects\": [{\"name\": \"root\", \"template\": \"level0\"}]}\n");
    long long objects = 0, level = 1;
    for (int d = 0; d <= depth; ++d, level *= 4) objects += level;
    rig.run(state, objects);
}
BENCHMARK(BM_LoadTemplateTree)->DenseRange(5, 8, 1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
