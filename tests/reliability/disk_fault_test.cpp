// Disk faults during a flush: a full disk, writes that fail, a sync or a journal delete that fails,
// at every point of a flush in turn. Each leaves the previous store on disk exactly as it was, keeps
// the changes in memory with a log line that says what happened, and the next flush once the disk
// works again writes them all. The faults come from a file system for SQLite that fails on purpose
// (so that every point of a flush can be reached), and from the kernel itself: a file-size limit
// makes real writes fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/scene/content.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

// ---- a file system for SQLite that fails on purpose ------------------------------------------

enum class Fault { none, full_on_write, write_fails, sync_fails, delete_fails };

struct Faults {
    Fault kind = Fault::none;
    int countdown = 0;  // the operation of that kind that fails, counted from 1
    int fired = 0;
    // True when this operation of kind K is the one that fails.
    bool hit(Fault k) {
        if (kind != k) return false;
        if (--countdown != 0) return false;
        ++fired;
        kind = Fault::none;
        return true;
    }
};
Faults g_faults;
sqlite3_vfs* g_real = nullptr;

struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
FaultyFile* faulty(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f); }
sqlite3_file* real_of(sqlite3_file* f) { return faulty(f)->real(); }

int f_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int f_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real_of(f)->pMethods->xRead(real_of(f), p, n, at); }
int f_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (g_faults.hit(Fault::full_on_write)) return SQLITE_FULL;
    if (g_faults.hit(Fault::write_fails)) return SQLITE_IOERR_WRITE;
    return real_of(f)->pMethods->xWrite(real_of(f), p, n, at);
}
int f_truncate(sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); }
int f_sync(sqlite3_file* f, int flags) {
    if (g_faults.hit(Fault::sync_fails)) return SQLITE_IOERR_FSYNC;
    return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int f_size(sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); }
int f_lock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); }
int f_unlock(sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); }
int f_reserved(sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); }
int f_control(sqlite3_file* f, int op, void* arg) { return real_of(f)->pMethods->xFileControl(real_of(f), op, arg); }
int f_sector(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int f_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }

const sqlite3_io_methods kFaultyMethods = {
    1, f_close, f_read, f_write, f_truncate, f_sync, f_size, f_lock, f_unlock, f_reserved, f_control, f_sector, f_device,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int v_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    int rc = g_real->xOpen(g_real, name, real_of(f), flags, out_flags);
    f->pMethods = rc == SQLITE_OK && real_of(f)->pMethods ? &kFaultyMethods : nullptr;
    return rc;
}
int v_delete(sqlite3_vfs*, const char* name, int sync_dir) {
    if (g_faults.hit(Fault::delete_fails)) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, sync_dir);
}
int v_access(sqlite3_vfs*, const char* n, int f, int* r) { return g_real->xAccess(g_real, n, f, r); }
int v_full(sqlite3_vfs*, const char* n, int size, char* out) { return g_real->xFullPathname(g_real, n, size, out); }
int v_random(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int v_sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int v_time(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int v_error(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }

sqlite3_vfs g_faulty_vfs;

// Makes the failing file system SQLite's default for the life of the object.
struct FaultyDisk {
    FaultyDisk() {
        g_real = sqlite3_vfs_find(nullptr);
        g_faulty_vfs = sqlite3_vfs{};
        g_faulty_vfs.iVersion = 1;
        g_faulty_vfs.szOsFile = static_cast<int>(sizeof(FaultyFile)) + g_real->szOsFile;
        g_faulty_vfs.mxPathname = g_real->mxPathname;
        g_faulty_vfs.zName = "roadmere-faulty";
        g_faulty_vfs.xOpen = v_open;
        g_faulty_vfs.xDelete = v_delete;
        g_faulty_vfs.xAccess = v_access;
        g_faulty_vfs.xFullPathname = v_full;
        g_faulty_vfs.xRandomness = v_random;
        g_faulty_vfs.xSleep = v_sleep;
        g_faulty_vfs.xCurrentTime = v_time;
        g_faulty_vfs.xGetLastError = v_error;
        sqlite3_vfs_register(&g_faulty_vfs, 1);
        g_faults = Faults{};
    }
    ~FaultyDisk() {
        g_faults = Faults{};
        sqlite3_vfs_unregister(&g_faulty_vfs);
    }
    void fail(Fault kind, int nth) { g_faults = Faults{kind, nth, 0}; }
    bool fired() const { return g_faults.fired > 0; }
    void heal() { g_faults.kind = Fault::none; }
};

// ---- what the store holds ---------------------------------------------------------------------

using Value = std::variant<int, float, std::string>;
using State = std::map<std::string, Value>;

void write_state(SettingsStore& store, const State& s) {
    for (const auto& [key, v] : s) {
        if (const int* i = std::get_if<int>(&v)) store.set_int(key, *i);
        else if (const float* f = std::get_if<float>(&v)) store.set_float(key, *f);
        else store.set_text(key, std::get<std::string>(v));
    }
}

// Empty when the store holds exactly STATE; otherwise the first key that differs.
std::string differs(const SettingsStore& store, const State& s) {
    if (store.size() != s.size()) return "holds " + std::to_string(store.size()) + " keys, not " + std::to_string(s.size());
    for (const auto& [key, v] : s) {
        bool same = false;
        if (const int* i = std::get_if<int>(&v)) same = store.has(key) && store.get_int(key) == *i;
        else if (const float* f = std::get_if<float>(&v)) same = store.has(key) && store.get_float(key) == *f;
        else same = store.has(key) && store.get_text(key) == std::get<std::string>(v);
        if (!same) return "key '" + key + "' differs";
    }
    return "";
}

// What the file holds, read by a store of its own (with the disk working).
std::string file_differs(const fs::path& file, const State& s) {
    Log log;
    log.set_echo(false);
    SettingsStore reader(log);
    if (!reader.open(file)) return "the file does not open";
    if (log.find_since(0, "moved it to") >= 0) return "the file was damaged";
    return differs(reader, s);
}

const State kBefore = {{"Coins", 1250.5f},         {"MusicOn", 1},  {"selectedItem0", 2},
                       {"Plate_Text", "34 RM 34"}, {"Sprinter", 1}, {"dilDeger", 2.0f}};
// Changed, new and retyped keys, and a text that spans many pages, so that a flush writes a lot.
State after_state() {
    State s = kBefore;
    s["Coins"] = 1150.5f;
    s["Bulldog"] = 1;
    s["selectedItem0"] = 4;
    s["Plate_Text"] = std::string(200000, 'p');
    s["dilDeger"] = std::string("two");
    return s;
}

class DiskFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rm_disk_fault_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.set_echo(false);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path file() const { return dir_ / "settings.db"; }
    fs::path dir_;
    Log log_;
};

TEST_F(DiskFaultTest, AFaultAtAnyPointOfAFlushLeavesThePreviousStoreAndKeepsTheChanges) {
    struct Kind {
        Fault fault;
        const char* says;  // in the log line of the failed flush
    };
    const Kind kinds[] = {
        {Fault::full_on_write, "disk is full"},
        {Fault::write_fails, "disk I/O error"},
        {Fault::sync_fails, "disk I/O error"},
        {Fault::delete_fails, "disk I/O error"},
    };
    const State after = after_state();
    for (const Kind& k : kinds) {
        int points = 0;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(k.fault)) + " at operation " + std::to_string(nth));
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            FaultyDisk disk;
            Log log;
            log.set_echo(false);
            SettingsStore store(log);
            ASSERT_TRUE(store.open(file()));
            write_state(store, kBefore);
            ASSERT_TRUE(store.flush());

            write_state(store, after);
            disk.fail(k.fault, nth);
            const bool flushed = store.flush();
            if (!disk.fired()) {
                // Past the last operation of this kind: the flush went through.
                EXPECT_TRUE(flushed);
                EXPECT_EQ(file_differs(file(), after), "");
                break;
            }
            ++points;
            ASSERT_FALSE(flushed);
            EXPECT_TRUE(store.dirty());
            EXPECT_EQ(differs(store, after), "") << "the changes are kept in memory";
            const long line = log.find_since(0, "STORE: flush failed");
            ASSERT_GE(line, 0);
            EXPECT_NE(log.lines()[static_cast<std::size_t>(line)].find(k.says), std::string::npos)
                << log.lines()[static_cast<std::size_t>(line)];
            EXPECT_EQ(file_differs(file(), kBefore), "") << "the previous store is not intact";

            disk.heal();
            ASSERT_TRUE(store.flush());
            EXPECT_FALSE(store.dirty());
            EXPECT_EQ(file_differs(file(), after), "");
        }
        EXPECT_GT(points, 0) << "no operation of this kind in a flush";
    }
}

// The whole game on a failing disk: it plays on, says so in the log, tries again less and less
// often, and writes everything once the disk works again.
TEST_F(DiskFaultTest, TheGamePlaysOnWhileEveryFlushFails) {
    FaultyDisk disk;
    AppOptions options;
    options.data_dir = dir_;
    options.content_dir = RM_SOURCE_CONTENT_DIR;
    options.start_scene = "Garage";
    options.echo_log = false;
    App app(options, game::register_game_types);
    std::string error;
    ASSERT_TRUE(app.start(error)) << error;
    for (int i = 0; i < 120; ++i) app.frame(1.0f / 60.0f);
    // The store writes in the background: what is on disk is known once its writer is done.
    app.store().settle();
    ASSERT_FALSE(app.store().dirty());
    const std::size_t mark = app.log().line_count();

    app.store().set_float("Coins", 777.0f);
    app.store().set_text("Plate_Text", "DISK");
    for (int second = 0; second < 30; ++second) {
        app.store().settle();
        disk.fail(Fault::full_on_write, 1);  // every try meets a full disk
        for (int i = 0; i < 60; ++i) app.frame(1.0f / 60.0f);
    }
    app.store().settle();
    ASSERT_TRUE(app.running());
    EXPECT_EQ(app.world().active_scene().name, "Garage");
    EXPECT_TRUE(app.store().dirty());
    std::size_t failures = 0;
    for (std::size_t i = std::max(mark, app.log().first_kept()); i < app.log().line_count(); ++i)
        failures += app.log().lines()[i - app.log().first_kept()].find("STORE: flush failed") != std::string::npos;
    EXPECT_GE(failures, 3u);
    EXPECT_LE(failures, 6u) << "the tries back off: 1, 2, 4, 8, 16 s apart";

    disk.heal();
    for (int i = 0; i < 60 * 40; ++i) app.frame(1.0f / 60.0f);
    app.store().settle();
    EXPECT_FALSE(app.store().dirty());
    app.shutdown();
    Log log;
    log.set_echo(false);
    SettingsStore again(log);
    ASSERT_TRUE(again.open(dir_ / "settings.db"));
    EXPECT_EQ(again.get_float("Coins"), 777.0f);
    EXPECT_EQ(again.get_text("Plate_Text"), "DISK");
}

// A real write that fails in the kernel: with a file-size limit, growing a file fails (EFBIG).
TEST_F(DiskFaultTest, AWriteTheKernelRefusesLeavesThePreviousStore) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        write_state(store, kBefore);
        ASSERT_TRUE(store.flush());
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 as it should be; 1 the flush went through; 2 the changes were dropped.
        Log log;
        log.set_echo(false);
        SettingsStore store(log);
        if (!store.open(file())) _exit(3);
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = static_cast<rlim_t>(fs::file_size(file()));
        rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        write_state(store, after_state());
        if (store.flush()) _exit(1);
        if (!store.dirty() || differs(store, after_state()) != "") _exit(2);
        if (log.find_since(0, "STORE: flush failed") < 0) _exit(4);
        store.abandon();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(file_differs(file(), kBefore), "");
}

}  // namespace
}  // namespace rm
