// rm_reliability: the game's long reliability runs, one program with one command each. They print
// their figures and exit 0 when every check held. tools/reliability.sh runs them at full size;
// ctest runs small ones.
//
//   rm_reliability kills N [--seed S]    plays with frequent writes and kills the game with SIGKILL at
//                                        a random moment, N times; after each kill the store must
//                                        open, hold only what was written, and have lost at most the
//                                        last flush interval
//   rm_reliability kills-beside N [--seed S]  the same, with a second game started on the same data
//                                        folder while the first plays: it must refuse to start
//                                        and leave the store alone
//   rm_reliability disk-full DIR         fills the filesystem DIR is on (a small one made for the run)
//                                        while changes wait for their flush
//   rm_reliability soak LOADS FRAMES     scene loads through the whole build list and headless frames,
//                                        with the live heap measured after every round of the list
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/memory_use.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"

#if defined(__SANITIZE_ADDRESS__)
#define RM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RM_ASAN 1
#endif
#endif
#ifdef RM_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
fs::path g_content;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

fs::path make_temp_dir(const char* what) {
    std::string t = (fs::temp_directory_path() / ("roadmere-" + std::string(what) + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return t;
}

rm::AppOptions game_options(const fs::path& data_dir, const std::string& scene) {
    rm::AppOptions o;
    o.data_dir = data_dir;
    o.content_dir = g_content;
    o.start_scene = scene;
    o.echo_log = false;
    return o;
}

// ---- kills ---------------------------------------------------------------------------------------

// What the game writes in frame F, besides what its own components write: a frame counter, the coin
// total, a text of up to 60 KB (so that a flush spans many pages and kills land inside them), and
// keys that change only every Kth frame (so that a flush writes some keys and not others). Every
// 1,000th frame starts with a delete all, as the garage's delete button would.
constexpr int kEveryKeys = 12;
constexpr int kDeleteEvery = 1000;
const char* const kFrameKey = "reliability.frame";

std::string text_for(int frame) {
    return "frame " + std::to_string(frame) + " " + std::string(static_cast<std::size_t>(frame % 7) * 10000, char('a' + frame % 26));
}
std::string every_key(int k) { return "reliability.every" + std::to_string(k + 2); }

void write_frame(rm::SettingsStore& store, int frame) {
    if (frame % kDeleteEvery == 0) store.delete_all();
    store.set_int(kFrameKey, frame);
    store.set_float("Coins", static_cast<float>(frame) * 0.5f);
    store.set_text("reliability.text", text_for(frame));
    for (int k = 0; k < kEveryKeys; ++k)
        if (frame % (k + 2) == 0) store.set_int(every_key(k), frame);
}

// Why the store after frame F is not exactly what frame F left, or empty.
std::string check_frame(const rm::SettingsStore& store, int frame) {
    if (frame == 0) return store.has("reliability.text") ? "a text without its frame" : "";
    if (store.get_float("Coins") != static_cast<float>(frame) * 0.5f) return "Coins is not the frame's";
    if (store.get_text("reliability.text") != text_for(frame)) return "the text is not the frame's";
    const int deleted_at = frame - frame % kDeleteEvery;
    for (int k = 0; k < kEveryKeys; ++k) {
        const int last = frame - frame % (k + 2);  // the last frame that wrote the key
        const bool present = last >= 1 && last >= deleted_at;
        if (store.has(every_key(k)) != present) return every_key(k) + (present ? " is missing" : " survived a delete all");
        if (present && store.get_int(every_key(k)) != last) return every_key(k) + " is not the frame's";
    }
    return "";
}

// Shared with the game process: what it has announced and what it knows to be on disk. The store
// writes in the background: a timed flush hands its changes over within a frame and the writer
// puts them on disk a little later, in real time. The frames here are not paced (they run many
// times faster than a player's), so a write under way at the kill spans many frames that a player
// would never have played. So the loss is counted from the last changes handed over, and beyond the
// flush interval only the frames played while the writer was still busy with them (a player plays
// a fraction of one frame in that time) may be lost; each write is judged by how long, in real
// time, it was under way: never as long as a flush interval.
struct Shared {
    std::atomic<int> started;
    std::atomic<int> announced;  // the frame whose writes have begun
    std::atomic<int> durable;    // every write up to this frame was flushed and acknowledged
    std::atomic<int> handed;     // the frame whose changes were handed to the writer last (0: none yet)
    std::atomic<long long> handed_at_ns;  // when, on the steady clock
    std::atomic<int> waited;     // frames since then that ended with that write still under way
    std::atomic<long long> longest_write_ns;  // the longest write acknowledged so far
};

long long steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

[[noreturn]] void play_until_killed(const fs::path& data_dir, Shared& shared, unsigned seed) {
    rm::App app(game_options(data_dir, "Garage"), rm::game::register_game_types);
    std::string error;
    if (!app.start(error)) {
        std::fprintf(stderr, "kills: the game did not start: %s\n", error.c_str());
        _exit(2);
    }
    rm::SettingsStore& store = app.store();
    const int scenes = static_cast<int>(app.world().catalogue().scenes().size());
    int frame = store.get_int(kFrameKey);
    shared.durable = frame;
    shared.started = 1;
    std::mt19937 rng(seed);
    std::uint64_t seen_handed = store.writes_handed_over(), seen_acknowledged = store.writes_acknowledged();
    int handed_frame = frame, previous_handed_frame = frame;
    long long handed_ns = steady_ns(), previous_handed_ns = handed_ns;
    for (;;) {
        ++frame;
        const long long frame_start_ns = steady_ns();
        shared.announced = frame;
        write_frame(store, frame);
        // Play: drive, now and then go to the background and back, now and then load another scene.
        app.world().input().key_down("w");
        app.frame(kDt);
        if (rng() % 300 == 0) {
            app.pause(true);
            app.pause(false);
        }
        if (rng() % 500 == 0) app.world().load_scene(static_cast<int>(rng() % static_cast<unsigned>(scenes)));
        // A frame hands over at most once, after this frame's writes; its time is taken as the
        // frame's start, so that a write's time is never counted short.
        const std::uint64_t handed = store.writes_handed_over(), acknowledged = store.writes_acknowledged();
        if (handed != seen_handed) {
            seen_handed = handed;
            previous_handed_frame = handed_frame;
            handed_frame = frame;
            previous_handed_ns = handed_ns;
            handed_ns = frame_start_ns;
            shared.handed_at_ns = handed_ns;
            shared.waited = 0;
            shared.handed = frame;
        } else if (store.writing()) {
            ++shared.waited;
        }
        if (acknowledged != seen_acknowledged) {
            seen_acknowledged = acknowledged;
            const long long took = steady_ns() - (acknowledged == handed ? handed_ns : previous_handed_ns);
            shared.longest_write_ns = std::max(shared.longest_write_ns.load(), took);
        }
        // Only one write is under way at a time: the one before it was taken in before it was handed.
        if (store.writing() && acknowledged + 1 == handed)
            shared.durable = std::max(shared.durable.load(), previous_handed_frame);
        if (!store.writing() && acknowledged == handed) shared.durable = std::max(shared.durable.load(), handed_frame);
        if (!store.writing() && !store.dirty()) shared.durable = frame;
    }
}

// A second game started on the folder of one that plays: 3 when it refused as it should, 4 when it
// started beside the first (and would flush its memory over the first's changes).
[[noreturn]] void start_beside(const fs::path& data_dir) {
    rm::App app(game_options(data_dir, "Garage"), rm::game::register_game_types);
    std::string error;
    if (app.start(error)) {
        app.store().abandon();
        _exit(4);
    }
    _exit(error.find("already running with this data folder") != std::string::npos ? 3 : 2);
}

int run_kills(int kills, unsigned seed, bool beside = false) {
    const fs::path dir = make_temp_dir("kills");
    const fs::path file = dir / "settings.db";
    auto* shared = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    std::mt19937 rng(seed);
    // A flush waits for the store's interval (1 s of play) after the first change; one more frame
    // may be under way when the kill lands. Counted from the last changes handed to the writer: what
    // it had not yet written when the kill landed is allowed only while its write had been under way
    // for less than a flush interval of real time.
    const double interval_s = rm::AppOptions().store_flush_interval_s;
    const int allowed_loss = static_cast<int>(std::ceil(interval_s / kDt)) + 1;
    int last_frame = 0, worst_loss = 0, during_flush = 0, during_start = 0, failures = 0, refused = 0;
    int during_write = 0;
    double longest_write_s = 0.0;
    long long frames_played = 0;
    const auto t0 = Clock::now();
    std::printf("kills: %d kills, seed %u, store in %s\n", kills, seed, dir.c_str());
    for (int round = 1; round <= kills; ++round) {
        new (shared) Shared{};
        const unsigned child_seed = static_cast<unsigned>(rng());
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) play_until_killed(dir, *shared, child_seed);
        // One kill in ten lands while the game starts (opening the store, loading the garage); the
        // rest during play, up to about two flush intervals in.
        const bool at_start = rng() % 10 == 0;
        if (!at_start) {
            const auto give_up = Clock::now() + std::chrono::seconds(20);
            while (!shared->started && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (at_start ? 30000 : 80000)));
        if (beside && shared->started) {
            const pid_t second = fork();
            if (second == 0) start_beside(dir);
            int second_status = 0;
            waitpid(second, &second_status, 0);
            if (WIFEXITED(second_status) && WEXITSTATUS(second_status) == 3) {
                ++refused;
            } else {
                std::fprintf(stderr, "kills: kill %d: a second game on the folder %s (status %d)\n", round,
                             WIFEXITED(second_status) && WEXITSTATUS(second_status) == 4 ? "started beside the first"
                                                                                         : "failed otherwise",
                             second_status);
                ++failures;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        }
        const long long killed_ns = steady_ns();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "kills: kill %d: the game ended by itself (status %d)\n", round, status);
            return 1;
        }
        const int announced = shared->announced, durable = shared->durable, handed = shared->handed;
        // The next changes are handed over once the interval has passed and the writer is free.
        const int may_lose = std::max(allowed_loss, shared->waited + 1);
        longest_write_s = std::max(longest_write_s, static_cast<double>(shared->longest_write_ns) * 1e-9);
        const double write_age_s = static_cast<double>(killed_ns - shared->handed_at_ns) * 1e-9;
        during_start += shared->started ? 0 : 1;
        during_flush += fs::exists(dir / "settings.db-journal") ? 1 : 0;

        rm::Log log;
        log.set_echo(false);
        rm::SettingsStore store(log);
        std::string problem;
        int frame = 0;
        if (!store.open(file)) problem = "the store did not open";
        else if (log.find_since(0, "moved it to") >= 0 || log.find_since(0, "skipped") >= 0) problem = "the store was damaged";
        else {
            frame = store.get_int(kFrameKey);
            if (frame > std::max(announced, last_frame)) problem = "holds a frame that was never written";
            else if (frame < durable || frame < last_frame) problem = "lost writes that were flushed";
            else if (announced - std::max(frame, handed) > may_lose) problem = "lost more than the last flush interval";
            else if (frame < handed && write_age_s > interval_s) problem = "a write was under way for longer than a flush interval";
            else problem = check_frame(store, frame);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "kills: kill %d: %s (frame on disk %d, announced %d, flushed %d, previous %d)\n", round,
                         problem.c_str(), frame, announced, durable, last_frame);
            ++failures;
        }
        // Frames lost that no write under way accounts for.
        if (shared->started) worst_loss = std::max(worst_loss, announced - std::max(frame, handed) - shared->waited);
        if (frame < handed) {
            ++during_write;
            longest_write_s = std::max(longest_write_s, write_age_s);
        }
        if (shared->longest_write_ns * 1e-9 > interval_s) {
            std::fprintf(stderr, "kills: kill %d: a write took %.2f s, longer than a flush interval\n", round,
                         static_cast<double>(shared->longest_write_ns) * 1e-9);
            ++failures;
        }
        frames_played += std::max(0, announced - last_frame);
        last_frame = std::max(last_frame, frame);
    }
    munmap(shared, sizeof(Shared));
    std::error_code ec;
    fs::remove_all(dir, ec);
    const std::string second_games = beside ? ", " + std::to_string(refused) + " second games refused" : "";
    std::printf("kills: %d kills in %.0f s (%d while starting, %d with a flush under way%s), %lld frames played; "
                "%d failed checks; lost at most %d frames of play besides those played while a write was under way "
                "(%.2f s of play; allowed %d); %d kills caught a write under way; the longest write took %.1f ms\n",
                kills, seconds_since(t0), during_start, during_flush, second_games.c_str(), frames_played, failures,
                worst_loss, worst_loss * static_cast<double>(kDt), allowed_loss, during_write, longest_write_s * 1e3);
    return failures == 0 ? 0 : 1;
}

// ---- disk full -----------------------------------------------------------------------------------

// Values of one key read by another program (SQLite read-only), as a player's backup tool would.
std::string read_back(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    std::string out = "(unreadable)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, int_value, text_value FROM settings WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const int type = sqlite3_column_int(st, 0);
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 2));
                if (type == 3) out = bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(st, 2))) : "";
                else out = std::to_string(sqlite3_column_int64(st, 1));
            } else if (rc == SQLITE_DONE) {
                out = "(absent)";
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

int run_disk_full(const fs::path& dir) {
    struct statvfs fsinfo {};
    if (statvfs(dir.c_str(), &fsinfo) != 0 || fsinfo.f_blocks * fsinfo.f_frsize > 64ull << 20) {
        std::fprintf(stderr, "disk-full: %s must be on a filesystem of at most 64 MB (a tmpfs made for the run)\n",
                     dir.c_str());
        return 1;
    }
    const fs::path file = dir / "settings.db";
    rm::App app(game_options(dir, "Garage"), rm::game::register_game_types);
    std::string error;
    if (!app.start(error)) {
        std::fprintf(stderr, "disk-full: the game did not start: %s\n", error.c_str());
        return 1;
    }
    rm::SettingsStore& store = app.store();
    // The store writes in the background: what is on disk is known once its writer is done.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) app.frame(kDt);
        store.settle();
    };
    store.set_float("Coins", 100.0f);
    store.set_text("Plate_Text", "BEFORE");
    frames(90);
    if (store.dirty() || read_back(file, "Plate_Text") != "BEFORE") {
        std::fprintf(stderr, "disk-full: the first flush did not reach the disk\n");
        return 1;
    }

    // Fill the filesystem to the last block.
    const fs::path filler = dir / "filler";
    {
        std::FILE* f = std::fopen(filler.c_str(), "wb");
        std::vector<char> block(4096, 'x');
        while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        if (f) std::fclose(f);
        std::FILE* g = std::fopen((dir / "filler-small").c_str(), "wb");  // the last part block
        while (g && std::fputc('x', g) != EOF && std::fflush(g) == 0) {
        }
        if (g) std::fclose(g);
    }
    statvfs(dir.c_str(), &fsinfo);
    std::printf("disk-full: filesystem of %llu KB filled, %llu KB left\n",
                static_cast<unsigned long long>(fsinfo.f_blocks * fsinfo.f_frsize / 1024),
                static_cast<unsigned long long>(fsinfo.f_bavail * fsinfo.f_frsize / 1024));

    // Changes that need new pages, played through several flush tries.
    const std::size_t mark = app.log().line_count();
    store.set_float("Coins", 200.0f);
    store.set_text("Plate_Text", "AFTER");
    store.set_text("reliability.big", std::string(256 * 1024, 'b'));
    frames(600);
    const long failed_at = app.log().find_since(mark, "STORE: flush failed");
    int problems = 0;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "disk-full: %s\n", what);
            ++problems;
        }
    };
    expect(failed_at >= 0, "no log line says that the flush failed");
    if (failed_at >= 0)
        std::printf("disk-full: the log says: %s\n", app.log().lines()[static_cast<std::size_t>(failed_at) - app.log().first_kept()].c_str());
    expect(app.running() && store.dirty(), "the game stopped, or dropped the changes");
    expect(store.get_text("Plate_Text") == "AFTER" && store.get_float("Coins") == 200.0f, "the game lost what was set");
    expect(read_back(file, "Plate_Text") == "BEFORE", "the store on disk is not the previous one");

    // Space comes back: the next try writes everything.
    fs::remove(filler);
    fs::remove(dir / "filler-small");
    frames(60 * 70);  // past the longest wait between tries
    expect(!store.dirty(), "the changes were not written once there was space");
    expect(read_back(file, "Plate_Text") == "AFTER", "the store on disk does not hold the changes");
    app.shutdown();
    rm::Log log;
    log.set_echo(false);
    rm::SettingsStore again(log);
    expect(again.open(file) && again.get_float("Coins") == 200.0f &&
               again.get_text("reliability.big").size() == 256 * 1024,
           "the store did not come back whole after the disk had space again");
    std::printf("disk-full: %s\n", problems == 0 ? "the previous store stayed whole, the game ran on, and the "
                                                   "changes were written once there was space"
                                                 : "FAILED");
    return problems == 0 ? 0 : 1;
}

// ---- soak ----------------------------------------------------------------------------------------

// Bytes the program holds on its heap (the sanitizer's count under ASan, malloc's otherwise).
std::size_t live_heap_bytes() {
#ifdef RM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Heap bytes of the texts the log keeps in memory (its last lines, by design): left out of the
// measure, so that lines of other lengths replacing older ones do not count as growth.
std::size_t log_text_bytes(const rm::Log& log) {
    std::size_t bytes = 0;
    for (const std::string& line : log.lines())
        if (line.capacity() > 15) bytes += line.capacity() + 1;  // longer than fits inside the string
    return bytes;
}

int run_soak(long long loads, long long frames) {
    const fs::path dir = make_temp_dir("soak");
    int rc = 0;
    {
        rm::App app(game_options(dir, ""), rm::game::register_game_types);
        std::string error;
        if (!app.start(error)) {
            std::fprintf(stderr, "soak: the game did not start: %s\n", error.c_str());
            return 1;
        }
        // The log keeps its last lines in memory by design; start with it full, so that what grows
        // from here on is what the game keeps and should not.
        while (app.log().lines().size() < rm::Log::kMemoryLines) app.log().debug("soak: (filler)");
        const int scenes = static_cast<int>(app.world().catalogue().scenes().size());
        const long long per_load = std::max(1LL, frames / std::max(1LL, loads));
        const auto t0 = Clock::now();
        std::size_t warm_heap = 0, end_heap = 0, peak_heap = 0;
        double warm_rss = 0;
        long long played = 0;
        std::vector<std::size_t> rounds;  // the live heap after each round of the build list
        for (long long i = 0; i < loads && rc == 0; ++i) {
            const int index = static_cast<int>(i % scenes);
            app.world().load_scene(index);
            app.frame(kDt);
            ++played;
            if (!app.world().last_load_error().empty() || app.world().active_scene().build_index != index) {
                std::fprintf(stderr, "soak: load %lld of build index %d failed: %s\n", i, index,
                             app.world().last_load_error().c_str());
                rc = 1;
            }
            // Drive: throttle, a swerve, the handbrake now and then.
            rm::Input& in = app.world().input();
            for (long long f = 1; f < per_load || (i == loads - 1 && played < frames); ++f) {
                if (f % 40 == 1) in.key_down("w");
                if (f % 40 == 20) in.key_down(f % 80 < 40 ? "a" : "d");
                if (f % 40 == 30) {
                    in.key_up("a");
                    in.key_up("d");
                }
                if (f % 97 == 0) in.key_down("space");
                if (f % 97 == 10) in.key_up("space");
                app.frame(kDt);
                ++played;
            }
            in.key_up("w");
            if (index == scenes - 1) {
                const std::size_t heap = live_heap_bytes() - log_text_bytes(app.log());
                rounds.push_back(heap);
                peak_heap = std::max(peak_heap, heap);
                // After two rounds every scene's files have been read once: the start of the soak.
                if (rounds.size() == 2) {
                    warm_heap = heap;
                    warm_rss = rm::resident_memory_mb();
                }
                end_heap = heap;
            }
            if ((i + 1) % 1000 == 0 && i + 1 < loads)
                std::printf("soak: %lld loads, %lld frames, live heap %.1f MB, %.0f s\n", i + 1, played,
                            (live_heap_bytes() - log_text_bytes(app.log())) / (1024.0 * 1024.0), seconds_since(t0));
        }
        const double end_rss = rm::resident_memory_mb();
        const double mb = 1024.0 * 1024.0;
        std::printf("soak: %lld loads (%lld rounds of %d scenes) and %lld frames in %.0f s\n", loads,
                    static_cast<long long>(rounds.size()), scenes, played, seconds_since(t0));
        if (rounds.size() >= 4) {
            // Flat: the last round holds no more than the warm start, bar 1 MB and 2 % of noise.
            const double growth = (static_cast<double>(end_heap) - static_cast<double>(warm_heap)) / mb;
            const bool flat = end_heap <= warm_heap + std::max<std::size_t>(1 << 20, warm_heap / 50);
            std::printf("soak: live heap (less the log's kept lines) %.1f MB after round 2, %.1f MB at the end "
                        "(%+.2f MB), peak %.1f MB; resident %.0f MB after round 2, %.0f MB at the end%s\n",
                        warm_heap / mb, end_heap / mb, growth, peak_heap / mb, warm_rss, end_rss,
#ifdef RM_ASAN
                        " (with the address sanitizer's quarantine)"
#else
                        ""
#endif
            );
            if (!flat) {
                std::fprintf(stderr, "soak: memory grew by %.2f MB\n", growth);
                rc = 1;
            }
        } else {
            std::printf("soak: too few rounds to judge memory (need 4)\n");
        }
        app.shutdown();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}

int usage() {
    std::fputs("usage: rm_reliability kills|kills-beside N [--seed S] | disk-full DIR | soak LOADS FRAMES\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    g_content = rm::ContentLibrary::locate("", argv[0]);
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() >= 2 && (a[0] == "kills" || a[0] == "kills-beside")) {
        unsigned seed = std::random_device{}();
        if (a.size() == 4 && a[2] == "--seed") seed = static_cast<unsigned>(std::stoul(a[3]));
        else if (a.size() != 2) return usage();
        return run_kills(std::stoi(a[1]), seed, a[0] == "kills-beside");
    }
    if (a.size() == 2 && a[0] == "disk-full") return run_disk_full(a[1]);
    if (a.size() == 3 && a[0] == "soak") return run_soak(std::stoll(a[1]), std::stoll(a[2]));
    return usage();
}
