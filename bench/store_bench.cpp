// Settings store: the per-frame writes and reads that the paint, tint and rim components make,
// and the flush that follows a burst of changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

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

// What a frame pays for a timed flush of twenty changed keys when the store writes in the
// background (as the game's does): the copy handed to the writer. The write itself is waited for
// outside the timing.
void BM_StoreFlushHandOver20Keys(benchmark::State& state) {
    BenchStore b;
    b.store.set_write_in_background(true);
    b.store.set_flush_interval(0.0);
    int round = 0;
    double now = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        b.store.settle();
        ++round;
        for (int i = 0; i < 20; ++i) b.store.set_int("Car " + std::to_string(i), round + i);
        state.ResumeTiming();
        b.store.tick(now += 1.0);
    }
    b.store.settle();
    if (b.store.writes_acknowledged() != b.store.writes_handed_over()) state.SkipWithError("a write failed");
}
// A fixed count: each round also waits (untimed) for a whole write, which would otherwise run
// for minutes to fill the benchmark's timed half second with hand-overs of a few microseconds.
BENCHMARK(BM_StoreFlushHandOver20Keys)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A bare SQLite file made like the store's: the same table, rows, journal and sync settings.
struct RawSqlite {
    explicit RawSqlite(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, int_value INTEGER, "
                     "float_value REAL, text_value BLOB);"
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_spill=OFF;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO settings(key, type, int_value, float_value, text_value) "
                           "VALUES (?1, 1, ?2, NULL, NULL) ON CONFLICT(key) DO UPDATE SET "
                           "type = excluded.type, int_value = excluded.int_value, "
                           "float_value = excluded.float_value, text_value = excluded.text_value",
                           -1, &upsert, nullptr);
        for (int i = 0; i < 51; ++i) keys.push_back("Car " + std::to_string(i));
        transaction(0, 51);
    }
    ~RawSqlite() {
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    bool transaction(int round, int rows) {
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < rows; ++i) {
            sqlite3_bind_text(upsert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, round + i);
            ok = sqlite3_step(upsert) == SQLITE_DONE;
            sqlite3_reset(upsert);
        }
        return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::vector<std::string> keys;
};

// The writer's transaction of twenty changed keys (handed over and waited for, so the wake-up of
// the writer counts too) against a bare SQLite transaction of the same twenty upserts in the same
// journal and sync modes, taken in turns in one run so that both meet the same disk.
void BM_StoreWriterAgainstRawSqlite(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BenchStore b;
    b.store.set_write_in_background(true);
    b.store.set_flush_interval(0.0);
    RawSqlite raw(b.dir / "raw.db");
    int round = 0;
    double now = 0.0, writer_s = 0.0, raw_s = 0.0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < 20; ++i) b.store.set_int("Car " + std::to_string(i), round + i);
        const auto t0 = Clock::now();
        b.store.tick(now += 1.0);
        b.store.settle();
        const auto t1 = Clock::now();
        if (!raw.transaction(round, 20)) state.SkipWithError("the raw transaction failed");
        const auto t2 = Clock::now();
        writer_s += std::chrono::duration<double>(t1 - t0).count();
        raw_s += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (b.store.writes_acknowledged() != b.store.writes_handed_over()) state.SkipWithError("a write failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = raw_s / n * 1e6;
    state.counters["ratio"] = raw_s > 0 ? writer_s / raw_s : 0;
}
BENCHMARK(BM_StoreWriterAgainstRawSqlite)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
