// The drive's tape: what taking the player's car's pose costs in a frame, what a sample costs
// when it is due, and how big the ghost of a two-minute run is on disk.
#include <benchmark/benchmark.h>

#include "engine/core/app.h"
#include "game/driving/recorder.h"
#include "headless_game.h"
#include "platform/vehicle/player_car.h"

namespace {

using rm::game::CarPose;
using rm::game::DriveRecording;

// The pose of the player's car in a checkpoint run, one frame after another at 60 frames a second:
// most frames take no sample, every third one does.
void BM_RecordFrame(benchmark::State& state) {
    rm::bench::HeadlessGame game("PointGunduz");
    for (int i = 0; i < 60; ++i) game.app->frame(1.0f / 60);
    const rm::SceneObject* car = rm::platform::find_player_car(game.app->world());
    if (!car) {
        state.SkipWithError("no car");
        return;
    }
    DriveRecording tape;
    float t = 0;
    for (auto _ : state) {
        tape.add(t, rm::game::pose_of(*car));
        t += 1.0f / 60;
        if (tape.samples().size() >= DriveRecording::kMaxSamples) {
            state.PauseTiming();
            tape.clear();
            t = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecordFrame);

// Two minutes at 20 samples a second, encoded as the ghost file.
void BM_GhostOfTwoMinutes(benchmark::State& state) {
    DriveRecording tape;
    tape.scene = "PointGunduz";
    tape.car = "car_comet";
    for (int f = 0; f <= 120 * 60; ++f) {
        const float t = static_cast<float>(f) / 60;
        CarPose p;
        p.position = rm::Vec3(t * 20, 0.5f, 0);
        tape.add(t, p);
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = tape.encode();
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["samples"] = static_cast<double>(tape.samples().size());
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["memory_KiB"] = static_cast<double>(tape.samples().capacity() * sizeof(rm::game::CarSample)) / 1024.0;
}
BENCHMARK(BM_GhostOfTwoMinutes);

}  // namespace
