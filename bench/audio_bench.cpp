// The sound's cost per frame: 32 sources playing through OpenAL (into memory, so that the mixing
// itself is measured and not a sound card's pace): 8 synthesised engines and 8 tyres streamed
// (the player's car and its wheels, and more), the rest clips in the world (sirens, hits, skids) moving about the listener and
// a place's ambience. One iteration is one frame at 60 frames a second: the sources follow their
// objects, the streamed ones get their next samples, and a sixtieth of a second is mixed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/openal/al_audio.h"
#include "engine/audio/sound_source.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"

namespace {

constexpr int kRate = 44100;
constexpr float kFrame_s = 1.0f / 60;

void BM_AudioFrame32Sources(benchmark::State& state) {
    rm::Log log;
    log.set_echo(false);
    rm::SettingsStore store(log);
    rm::TypeRegistry types;
    rm::register_engine_types(types);
    rm::SceneCatalogue scenes;
    rm::ContentLibrary content(std::filesystem::temp_directory_path());
    rm::AlAudio audio(log);
    if (!audio.open_loopback(kRate)) {
        state.SkipWithError("OpenAL has no loopback device");
        return;
    }
    audio.make_clips_now();
    rm::World::Services s;
    s.log = &log;
    s.store = &store;
    s.types = &types;
    s.scenes = &scenes;
    s.content = &content;
    s.audio = &audio;
    rm::World world(s);

    std::vector<rm::SceneObject*> movers;
    std::vector<std::shared_ptr<rm::EngineVoice>> engines;
    const char* clips[] = {"alarm", "skid", "scrape", "horn"};
    for (int i = 0; i < 32; ++i) {
        rm::SceneObject& o = world.create_object("Source" + std::to_string(i));
        auto& src = o.add_component<rm::SoundSource>();
        src.loop = true;
        src.spatial = i != 31;  // the last one: the place's ambience
        const int streamed = static_cast<int>(state.range(0));
        if (i < std::min(streamed, 8)) {
            rm::EngineCharacter ch;
            ch.cylinders = 4 + (i % 3) * 2;
            auto e = std::make_shared<rm::EngineVoice>(ch, static_cast<std::uint32_t>(i + 1));
            engines.push_back(e);
            src.generator = e;
        } else if (i < streamed) {
            src.generator = std::make_shared<rm::SquealVoice>(static_cast<std::uint32_t>(i));
        } else {
            src.clip = i == 31 ? "ambience_city" : clips[i % 4];
        }
        world.attach(o);
        movers.push_back(&o);
    }
    world.run_frame(kFrame_s);  // the objects come alive and the sources start
    for (rm::SceneObject* o : movers) o->get_component<rm::SoundSource>()->play();
    std::vector<float> out(static_cast<std::size_t>(kRate / 60) * 2);
    double t = 0;
    for (auto _ : state) {
        t += kFrame_s;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const double a = t * 0.5 + static_cast<double>(i);
            movers[i]->set_position(rm::Vec3(std::cos(a) * 40, 0, std::sin(a) * 40));
        }
        for (std::size_t i = 0; i < engines.size(); ++i)
            engines[i]->set(0.3f + 0.3f * static_cast<float>(std::sin(t + static_cast<double>(i))), 0.7f);
        audio.sync(world);
        audio.render(out.data(), kRate / 60);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(audio.voice_count());
}
// The argument: how many of the 32 are streamed (16 is the game's busiest drive; 0 shows what
// OpenAL's own mixing costs).
BENCHMARK(BM_AudioFrame32Sources)->Arg(16)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
