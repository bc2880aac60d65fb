// The scene and template loader on any bytes. The input is a scene file, optionally followed, each
// after a NUL byte, by templates/a.json and templates/b.json; the game's materials lie beside them.
// Every run loads the scene into the World (cleared after each run) with the engine's component types and two of the
// fuzzer's own (fuzz_types.h: a field of every kind), creation steps included. Then what the scene
// bound is used as a player would: every button is clicked, every slider and text field gets bad
// values, both templates are created as the game creates cars and coins, and two frames run.
//
// Beyond crashes and sanitizer reports, a run fails when a load error does not name its file, or
// when a failed load leaves objects behind.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/refs.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "fuzz_support.h"
#include "fuzz_types.h"

namespace {

using namespace rm;

struct Rig {
    fuzz::ScratchDir dir{"scene"};
    Log log;
    TypeRegistry types;
    SceneCatalogue catalogue;
    ContentLibrary content{dir.path()};
    SettingsStore store{log};  // memory only
    std::unique_ptr<World> world;

    Rig() {
        log.set_echo(false);
        fuzz::fill_log(log);
        register_engine_types(types);
        fuzz::register_fuzz_types(types);
        std::error_code ec;
        fuzz::fs::copy_file(fuzz::fs::path(RM_SOURCE_CONTENT_DIR) / "materials.json", dir.path() / "materials.json", ec);
        catalogue.add("Fuzz", "scenes/fuzz.json");
        // One World for every run (making one costs more than most runs): each run ends with
        // clear(), and nothing of these types outlives that.
        World::Services s;
        s.log = &log;
        s.store = &store;
        s.types = &types;
        s.scenes = &catalogue;
        s.content = &content;
        world = std::make_unique<World>(s);
    }
};

// Uses what the scene bound, with the worst a player (or a broken input device) could send.
void play(World& world) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), 1e30f,
                         -0.0f, 0.5f};
    for (Button* b : world.find_all<Button>()) b->click();
    for (Slider* s : world.find_all<Slider>())
        for (float v : bad) s->set_value(v);
    for (TextInput* t : world.find_all<TextInput>()) {
        t->focused = true;
        t->type("\xff\xc3(\xe2\x82\xac\xf0\x9f\x9a\x97 a");
        t->backspace();
        t->end_edit();
    }
    for (fuzz::FuzzEverything* f : world.find_all<fuzz::FuzzEverything>()) {
        f->fire();
        f->spawn();
    }
}

void write_or_remove(const Rig& rig, const char* relative, const std::string_view* part) {
    if (part) {
        rig.dir.write(relative, *part);
    } else {
        std::error_code ec;
        fuzz::fs::remove(rig.dir.path() / relative, ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    std::string_view parts[3];
    const std::size_t n = fuzz::split_parts(std::string_view(reinterpret_cast<const char*>(data), size), parts);
    write_or_remove(rig, "scenes/fuzz.json", &parts[0]);
    write_or_remove(rig, "templates/a.json", n > 1 ? &parts[1] : nullptr);
    write_or_remove(rig, "templates/b.json", n > 2 ? &parts[2] : nullptr);
    rig.content.forget();

    World& world = *rig.world;
    if (!world.load_scene_now(*rig.catalogue.at(0))) {
        const std::string& error = world.last_load_error();
        if (error.rfind("SCENE: [", 0) != 0) fuzz::broken("a load error that names no file: " + error);
        if (world.object_count() != 0)
            fuzz::broken("a failed load left " + std::to_string(world.object_count()) + " objects");
    }
    for (const char* name : {"a", "b"}) {
        TemplateRef t;
        t.name = name;
        if (world.content().template_exists(name)) world.instantiate(t, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    }
    play(world);
    world.run_frame(1.0f / 60.0f);
    world.run_frame(1.0f / 60.0f);
    world.clear();
    if (world.object_count() != 0) fuzz::broken("clearing the World left " + std::to_string(world.object_count()) + " objects");
    return 0;
}
