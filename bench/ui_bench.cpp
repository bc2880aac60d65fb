// The interface's share of a driving frame: routing the pointers to the widgets in the heaviest
// driving scene, with nothing touched, with a thumb resting on the throttle, and with a thumb
// sliding over the screen; and the whole headless frame beside it.
#include <benchmark/benchmark.h>

#include "engine/core/app.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "headless_game.h"

namespace {

enum Touch { kNothing = 0, kResting = 1, kSliding = 2 };
const char* const kTouchNames[] = {"nothing held", "a thumb resting on GAS", "a thumb sliding"};

struct NightTraffic {
    rm::bench::HeadlessGame game{"TrafikGece"};
    rm::World& w = game.app->world();
    rm::Vec2 gas{0, 0};
    NightTraffic() {
        for (int i = 0; i < 60; ++i) game.app->frame(1.0f / 60);
        if (rm::SceneObject* o = w.find_path("Canvas/Hud/Throttle")) gas = w.ui().rect_of(*o).center();
    }
    void touch(int how) {
        if (how == kNothing) return;
        w.input().finger_down(1, gas);
        game.app->frame(1.0f / 60);
    }
    // Between frames: what the finger does before the next one.
    void between(int how, int i) {
        if (how == kSliding) w.input().finger_move(1, gas + rm::Vec2(static_cast<float>(i % 40), 0));
    }
};

// Runs STEP once per iteration in a night drive touched as the benchmark's argument says.
template <class F>
void touched_frames(benchmark::State& state, F step) {
    NightTraffic t;
    const int how = static_cast<int>(state.range(0));
    t.touch(how);
    state.SetLabel(std::string("TrafikGece, ") + kTouchNames[how]);
    int i = 0;
    for (auto _ : state) {
        t.between(how, ++i);
        step(t);
    }
}

void BM_PointerRouting(benchmark::State& state) {
    touched_frames(state, [](NightTraffic& t) {
        t.w.ui().process_input();
        t.w.input().begin_frame();
    });
}
BENCHMARK(BM_PointerRouting)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_HeadlessDriveFrame(benchmark::State& state) {
    touched_frames(state, [](NightTraffic& t) { t.game.app->frame(1.0f / 60); });
}
BENCHMARK(BM_HeadlessDriveFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
