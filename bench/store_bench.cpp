// Settings store: the per-frame writes and reads that the paint, tint and rim components make,
// and the flush that follows a burst of changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

// Counts every allocation through the global operator new, to show that writes to existing keys
// allocate nothing. Weak, so that another benchmark file with its own counting operator new wins
// the link; allocation_counting() then reports that these counts are not available.
namespace {
std::atomic<long long> g_allocations{0};
}

__attribute__((weak)) void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
__attribute__((weak)) void operator delete(void* memory) noexcept { std::free(memory); }
__attribute__((weak)) void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

namespace fs = std::filesystem;

bool allocation_counting() {
    long long before = g_allocations.load();
    void* probe = ::operator new(16);
    ::operator delete(probe);
    return g_allocations.load() != before;
}

// A store on a file of its own, filled like a player's store after some play.
struct BenchStore {
    BenchStore() {
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("rm_store_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(dir);
        log.set_echo(false);
        log.set_min_level(rm::LogLevel::warning);
        store.open(dir / "settings.db");
        for (int i = 0; i < 40; ++i) store.set_int("Car " + std::to_string(i), i % 2);
        for (const char* key : {"Coins", "RedSlider", "GreenSlider", "BlueSlider", "GlossSlider",
                                "Metalliclider", "jant", "Spoiler", "dilDeger"})
            store.set_float(key, 0.5f);
        store.set_int("Quality", 5);
        store.set_text("Plate_Text", "34 RM 34");
        store.flush();
    }
    ~BenchStore() {
        store.flush();
        fs::remove_all(dir);
    }
    fs::path dir;
    rm::Log log;
    rm::SettingsStore store{log};
};

template <typename Body>
void run_counting(benchmark::State& state, Body body) {
    if (!allocation_counting()) {
        state.SkipWithError("another operator new is linked in: allocations cannot be counted");
        return;
    }
    long long before = g_allocations.load();
    for (auto _ : state) body();
    state.counters["allocs_per_op"] =
        benchmark::Counter(double(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_StoreSetIntExisting(benchmark::State& state) {
    BenchStore b;
    int value = 0;
    run_counting(state, [&] { b.store.set_int("Quality", ++value & 7); });
}
BENCHMARK(BM_StoreSetIntExisting);

void BM_StoreSetFloatExisting(benchmark::State& state) {
    BenchStore b;
    float value = 0.0f;
    run_counting(state, [&] { b.store.set_float("RedSlider", value += 0.25f); });
}
BENCHMARK(BM_StoreSetFloatExisting);

void BM_StoreGetFloatExisting(benchmark::State& state) {
    BenchStore b;
    run_counting(state, [&] { benchmark::DoNotOptimize(b.store.get_float("Metalliclider")); });
}
BENCHMARK(BM_StoreGetFloatExisting);

void BM_StoreSetTextExisting(benchmark::State& state) {
    BenchStore b;
    const char* plates[] = {"06 ABC 12", "34 RM 340"};
    int i = 0;
    run_counting(state, [&] { b.store.set_text("Plate_Text", plates[++i & 1]); });
}
BENCHMARK(BM_StoreSetTextExisting);

// One flush of twenty changed keys: one transaction with a synced rollback journal.
void BM_StoreFlush20Keys(benchmark::State& state) {
    BenchStore b;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 20; ++i) b.store.set_int("Car " + std::to_string(i), round + i);
        state.ResumeTiming();
        if (!b.store.flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreFlush20Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
