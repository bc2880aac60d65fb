#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "support/store_files.h"

namespace rm {
namespace {

namespace fs = std::filesystem;
using test::as_ordinary_user;
using test::stored_int;

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on FILE with a connection of its own, as another program would.
void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::vector<fs::path> moved_aside(const fs::path& file) {
    std::vector<fs::path> found;
    std::string prefix = file.filename().string() + ".corrupt-";
    for (const auto& item : fs::directory_iterator(file.parent_path()))
        if (item.path().filename().string().rfind(prefix, 0) == 0) found.push_back(item.path());
    return found;
}

bool has_problem(const std::vector<SettingsStore::Problem>& problems, SettingsStore::Trouble t) {
    return std::any_of(problems.begin(), problems.end(), [t](const auto& p) { return p.trouble == t; });
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("rm_store_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        log_.set_echo(false);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file() const { return dir_ / "settings.db"; }
    std::size_t count_lines(std::string_view text) const {
        std::size_t n = 0;
        for (const std::string& line : log_.lines()) n += line.find(text) != std::string::npos;
        return n;
    }

    fs::path dir_;
    Log log_;
};

TEST_F(SettingsStoreTest, ReadsOfMissingKeysAndOfTheOtherKindGiveTheAbsentValue) {
    SettingsStore store(log_);  // never opened: memory only
    store.set_int("MusicOn", 7);
    store.set_float("Coins", 2.5f);
    store.set_text("Plate_Text", "34 RM 34");

    EXPECT_EQ(store.get_int("MusicOn"), 7);
    EXPECT_EQ(store.get_float("Coins"), 2.5f);
    EXPECT_EQ(store.get_text("Plate_Text"), "34 RM 34");
    // Numbers read as the other number type are that number; text and numbers do not mix, a key
    // read with the other kind is as good as absent.
    EXPECT_EQ(store.get_float("MusicOn"), 7.0f);
    EXPECT_EQ(store.get_text("MusicOn"), "");
    EXPECT_EQ(store.get_int("Coins"), 2);
    EXPECT_EQ(store.get_text("Coins"), "");
    EXPECT_EQ(store.get_int("Plate_Text"), 0);
    EXPECT_EQ(store.get_float("Plate_Text"), 0.0f);
    for (const char* key : {"MusicOn", "Coins", "Plate_Text"}) EXPECT_TRUE(store.has(key)) << key;

    EXPECT_FALSE(store.has("dilDeger"));
    EXPECT_FALSE(store.has("musicon"));  // keys compare exactly
    EXPECT_EQ(store.get_int("dilDeger"), 0);
    EXPECT_EQ(store.get_float("dilDeger"), 0.0f);
    EXPECT_EQ(store.get_text("dilDeger"), "");
    EXPECT_EQ(store.size(), 3u);

    // A write with another type replaces the type as well as the value.
    store.set_text("MusicOn", "on");
    store.set_int("Plate_Text", -5);
    EXPECT_EQ(store.get_int("MusicOn"), 0);
    EXPECT_EQ(store.get_text("MusicOn"), "on");
    EXPECT_EQ(store.get_text("Plate_Text"), "");
    EXPECT_EQ(store.get_int("Plate_Text"), -5);
    EXPECT_EQ(store.size(), 3u);
    EXPECT_FALSE(store.flush());  // no file to write to
}

TEST_F(SettingsStoreTest, ValuesComeBackAfterReopenWithTheirTypesAndEveryBit) {
    std::string big(1 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7 + i / 251) & 0xff);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Plate_Text", "06 ABC 123"},
        {"accents", "Çağrı Öz: ü ö ä ğ İ ı ş"},
        {"nul inside", std::string("a\0b\0\0c", 6)},
        {"not utf-8", "\xff\xfe\x80"},
        {"empty", ""},
        {"one megabyte", big},
        {"Ünlü anahtar", "non-ASCII key"},
    };
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"minus zero", -0.0f},
        {"large", 3.4e38f},
        {"smallest denormal", std::numeric_limits<float>::denorm_min()},
        {"denormal", -1.5e-40f},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"nan payload", std::bit_cast<float>(std::uint32_t{0x7fc01234})},
    };
    const std::vector<std::pair<std::string, int>> ints = {
        {"selectedItem0", 0},
        {"selectedItem-1", -1},
        {"min", std::numeric_limits<int>::min()},
        {"max", std::numeric_limits<int>::max()},
    };
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_int("retyped", 1);
        ASSERT_TRUE(store.flush());
        store.set_text("retyped", "was an int on disk");
        for (const auto& [key, value] : texts) store.set_text(key, value);
        for (const auto& [key, value] : floats) store.set_float(key, value);
        for (const auto& [key, value] : ints) store.set_int(key, value);
    }  // no flush asked for: closing the store persists it

    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    EXPECT_EQ(store.size(), texts.size() + floats.size() + ints.size() + 1);
    for (const auto& [key, value] : texts) {
        EXPECT_TRUE(store.get_text(key) == value) << key;
        EXPECT_EQ(store.get_int(key), 0) << key;
    }
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.get_float(key)), std::bit_cast<std::uint32_t>(value))
            << key;
        EXPECT_EQ(store.type_of(key), SettingsStore::ValueType::float32) << key;
    }
    for (const auto& [key, value] : ints) {
        EXPECT_EQ(store.get_int(key), value) << key;
        EXPECT_EQ(store.type_of(key), SettingsStore::ValueType::int32) << key;
    }
    EXPECT_EQ(store.get_text("retyped"), "was an int on disk");
    EXPECT_EQ(store.get_int("retyped"), 0);
    EXPECT_FALSE(store.dirty());
}

TEST_F(SettingsStoreTest, TickFlushesOnlyOnceTheIntervalHasPassedSinceTheFirstChange) {
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    store.set_flush_interval(2.0);
    const char* flushed = "STORE: flushed";

    store.tick(10.0);
    EXPECT_FALSE(store.dirty());
    store.set_float("Coins", 5.0f);
    EXPECT_TRUE(store.dirty());
    store.tick(11.0);
    store.tick(11.99);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(count_lines(flushed), 0u);
    store.tick(12.0);  // two seconds after the write, which came after the tick at 10
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(count_lines(flushed), 1u);

    store.tick(100.0);  // clean: nothing to write
    store.set_float("Coins", 5.0f);  // the value it already holds: not a change
    EXPECT_FALSE(store.dirty());
    store.tick(200.0);
    EXPECT_EQ(count_lines(flushed), 1u);

    // Later writes do not push the flush back: the wait counts from the first change.
    store.set_int("Quality", 1);
    store.tick(201.0);
    store.set_int("Quality", 2);
    store.tick(201.9);
    EXPECT_TRUE(store.dirty());
    store.tick(202.0);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(count_lines(flushed), 2u);

    SettingsStore reader(log_);
    ASSERT_TRUE(reader.open(file()));
    EXPECT_EQ(reader.get_float("Coins"), 5.0f);
    EXPECT_EQ(reader.get_int("Quality"), 2);
}

TEST_F(SettingsStoreTest, DeleteAllReachesTheFileBeforeLaterWrites) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_float("Coins", 120.0f);
        store.set_int("Car A", 1);
        ASSERT_TRUE(store.flush());
        store.delete_all();
        EXPECT_EQ(store.size(), 0u);
        EXPECT_FALSE(store.has("Coins"));
        EXPECT_TRUE(store.dirty());
        store.set_int("Car B", 1);
    }
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        EXPECT_EQ(store.size(), 1u);
        EXPECT_EQ(store.get_int("Car B"), 1);
        EXPECT_FALSE(store.has("Coins"));
        store.delete_all();  // on its own, with nothing written after it
        EXPECT_TRUE(store.flush());
    }
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    EXPECT_EQ(store.size(), 0u);
}

TEST_F(SettingsStoreTest, AbandonLeavesTheFileAsAfterACrash) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_int("kept", 1);
        ASSERT_TRUE(store.flush());
        store.set_int("lost", 2);
        store.delete_all();
        store.set_int("also lost", 3);
        store.abandon();
        store.tick(1e9);
    }
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.get_int("kept"), 1);
}

TEST_F(SettingsStoreTest, UnusableFilesAreMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
    };
    const Case cases[] = {
        {"random bytes",
         [](const fs::path& file) {
             std::mt19937 rng(7);
             std::string bytes(5000, '\0');
             for (char& c : bytes) c = char(rng());
             write_bytes(file, bytes);
         }},
        {"database of another program",
         [](const fs::path& file) {
             run_sql(file, "CREATE TABLE players(name TEXT); INSERT INTO players VALUES('x')");
         }},
        {"settings table of another shape",
         [](const fs::path& file) {
             run_sql(file, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT)");
         }},
        {"store with a damaged page",
         [](const fs::path& file) {
             {
                 Log quiet;
                 quiet.set_echo(false);
                 SettingsStore store(quiet);
                 store.open(file);
                 for (int i = 0; i < 200; ++i)
                     store.set_text("key" + std::to_string(i), std::string(300, char('a' + i % 26)));
             }
             std::string bytes = read_bytes(file);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(i * 31);
             write_bytes(file, bytes);
         }},
        {"folder in its place",
         [](const fs::path& file) {
             fs::create_directories(file);
             write_bytes(file / "inside.txt", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir_ / std::to_string(&c - cases);
        fs::create_directories(folder);
        fs::path path = folder / "settings.db";
        c.make(path);
        std::string before = fs::is_regular_file(path) ? read_bytes(path) : "";

        SettingsStore store(log_);
        std::size_t lines_before = log_.line_count();
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.size(), 0u);

        std::vector<fs::path> aside = moved_aside(path);
        ASSERT_EQ(aside.size(), 1u);
        long line = log_.find_since(lines_before, "moved it to " + aside[0].string());
        ASSERT_GE(line, 0);
        EXPECT_NE(log_.lines()[line - log_.first_kept()].find(path.string() + " is not a usable"),
                  std::string::npos);
        if (fs::is_regular_file(aside[0]))
            EXPECT_TRUE(read_bytes(aside[0]) == before);  // moved, not rewritten
        else
            EXPECT_EQ(read_bytes(aside[0] / "inside.txt"), "kept");

        store.set_int("after", 1);
        ASSERT_TRUE(store.flush());
        SettingsStore again(log_);
        ASSERT_TRUE(again.open(path));
        EXPECT_EQ(again.get_int("after"), 1);
        EXPECT_EQ(again.size(), 1u);
    }

    // A second bad file at the same place never overwrites the first one moved aside.
    for (int round = 0; round < 2; ++round) {
        write_bytes(file(), "not a database, not even close");
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
    }
    EXPECT_EQ(moved_aside(file()).size(), 2u);
}

// Another program (or a second game) holds the file while the game starts. It is waited for; if it
// stays held, the game plays without saving and the player's file is never written over.
TEST_F(SettingsStoreTest, AStoreLockedAtOpenIsWaitedForAndNeverWrittenOver) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_float("Coins", 4321.0f);
        store.set_float("RedSlider", 0.9f);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);

    // Let go of after a moment: the store waits for it and reads it whole.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    });
    {
        SettingsStore store(log_);
        store.set_open_patience(5.0);
        EXPECT_TRUE(store.open(file()));
        release.join();
        EXPECT_TRUE(store.saving());
        EXPECT_EQ(store.get_float("Coins"), 4321.0f);
        EXPECT_TRUE(store.take_problems().empty());
    }

    // Held throughout: nothing read, nothing ever written, and the player is to be told.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        SettingsStore store(log_);
        store.set_open_patience(0.3);
        EXPECT_FALSE(store.open(file()));
        EXPECT_FALSE(store.saving());
        EXPECT_NE(store.not_saving_reason().find("locked"), std::string::npos) << store.not_saving_reason();
        EXPECT_TRUE(has_problem(store.take_problems(), SettingsStore::Trouble::locked));
        EXPECT_EQ(count_lines("saving nothing this run"), 1u);
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);

        // The game's fresh start values, flushed by time, by hand and at the end.
        store.set_float("Coins", 30.0f);
        store.set_float("RedSlider", 0.0f);
        for (double t = 0; t < 5; t += 0.5) store.tick(t);
        EXPECT_FALSE(store.flush());
    }
    sqlite3_close(holder);
    EXPECT_TRUE(moved_aside(file()).empty());
    SettingsStore again(log_);
    ASSERT_TRUE(again.open(file()));
    EXPECT_EQ(again.get_float("Coins"), 4321.0f);
    EXPECT_EQ(again.get_float("RedSlider"), 0.9f);
}

// A store left by a run as another user, or in a folder that may not be written: read and played
// with, never moved aside, never written, and the reason is known.
TEST_F(SettingsStoreTest, AStoreThatMayOnlyBeReadIsPlayedWithAndNeverMovedAside) {
    for (const bool folder_only : {false, true}) {
        SCOPED_TRACE(folder_only ? "read-only folder" : "read-only file");
        const fs::path folder = dir_ / (folder_only ? "folder" : "file");
        const fs::path path = folder / "settings.db";
        {
            SettingsStore store(log_);
            ASSERT_TRUE(store.open(path));
            store.set_float("Coins", 4321.5f);
            store.set_text("Plate_Text", "34 RM 34");
        }
        const std::string before = read_bytes(path);
        if (folder_only) {
            ::chmod(path.c_str(), 0666);
            ::chmod(folder.c_str(), 0555);
        } else {
            ::chmod(path.c_str(), 0444);
        }
        as_ordinary_user([&] {
            SettingsStore store(log_);
            EXPECT_TRUE(store.open(path));
            EXPECT_EQ(store.get_float("Coins"), 4321.5f);
            EXPECT_EQ(store.get_text("Plate_Text"), "34 RM 34");
            EXPECT_FALSE(store.saving());
            EXPECT_NE(store.not_saving_reason().find("permissions"), std::string::npos)
                << store.not_saving_reason();
            EXPECT_TRUE(has_problem(store.take_problems(), SettingsStore::Trouble::read_only));
            store.set_float("Coins", 1.0f);
            EXPECT_FALSE(store.flush());
        });
        ::chmod(folder.c_str(), 0755);
        ::chmod(path.c_str(), 0644);
        EXPECT_TRUE(moved_aside(path).empty());
        EXPECT_TRUE(read_bytes(path) == before);
    }
}

// A folder under BASE whose "settings.db" has a path of exactly FILE_BYTES bytes.
fs::path folder_with_file_path_of(const fs::path& base, std::size_t file_bytes) {
    fs::create_directories(base);
    fs::path folder = fs::canonical(base);
    std::size_t room = file_bytes - std::string("/settings.db").size() - folder.string().size();
    for (; room > 201; room -= 151) folder /= std::string(150, 'd');
    folder /= std::string(room - 1, 'e');
    fs::create_directories(folder);
    return folder;
}

// SQLite keeps a file's full name in a buffer of fixed size: a folder deep enough for every flush
// to fail is refused at open with a line that names the length, and nothing is tried after it.
TEST_F(SettingsStoreTest, AFilePathTooLongForTheStoreIsRefusedWithItsLength) {
    const fs::path fits = folder_with_file_path_of(dir_ / "fits", SettingsStore::kMaxPathBytes) / "settings.db";
    ASSERT_EQ(fits.string().size(), SettingsStore::kMaxPathBytes);
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(fits));
        store.set_float("Coins", 12.0f);
        ASSERT_TRUE(store.flush());
    }
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(fits));
        EXPECT_EQ(store.get_float("Coins"), 12.0f);
    }

    const fs::path too_long =
        folder_with_file_path_of(dir_ / "long", SettingsStore::kMaxPathBytes + 1) / "settings.db";
    ASSERT_EQ(too_long.string().size(), SettingsStore::kMaxPathBytes + 1);
    SettingsStore store(log_);
    EXPECT_FALSE(store.open(too_long));
    EXPECT_FALSE(store.saving());
    EXPECT_EQ(count_lines("STORE: cannot use " + too_long.string() + ": its path is 505 bytes long"), 1u);
    store.set_float("Coins", 1.0f);
    for (double t = 0; t < 10; t += 0.5) store.tick(t);
    EXPECT_EQ(count_lines("flush failed"), 0u);
}

// A hot journal as a crash leaves one: a process of its own writes FILE in a transaction big enough
// for SQLite to write pages to the file before the commit (a tiny page cache), runs SQL (which may
// change the table of tables as well), and dies before committing.
void crash_mid_transaction(const fs::path& file, const char* sql) {
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        for (int i = 0; i < 200; ++i) {
            const std::string insert = "INSERT OR REPLACE INTO settings VALUES('other" + std::to_string(i) +
                                       "', 3, NULL, NULL, randomblob(900))";
            sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
        }
        _exit(0);  // no commit, no rollback: as a kill
    }
    int status = 0;
    waitpid(child, &status, 0);
}

std::vector<fs::path> set_aside(const fs::path& dir, const std::string& companion) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.path().filename().string().rfind(companion + ".foreign-", 0) == 0) found.push_back(item.path());
    return found;
}

// Companion files another database left under the store's name are set aside, never applied; the
// store's own hot journal is still rolled back (see KilledWhileFlushingLeavesTheLastWholeFlush).
TEST_F(SettingsStoreTest, CompanionFilesOfAnotherDatabaseAreSetAsideNotApplied) {
    auto player_store = [&](const fs::path& file, float coins, int flushes) {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file));
        for (int i = 0; i < flushes; ++i) {
            store.set_float("Coins", coins + float(i));
            store.set_int("Sprinter", i);
            ASSERT_TRUE(store.flush());
        }
        store.set_float("Coins", coins);
    };
    struct Case {
        const char* name;
        const char* sql;  // run in the other store's unfinished transaction
    };
    // Another player's store (the same table), so that only the files' own identity tells them apart.
    const Case journals[] = {
        {"hot journal of another store", "UPDATE settings SET float_value = 99"},
        {"hot journal of another store, its table of tables changed", "CREATE TABLE extra(x)"},
    };
    for (const Case& c : journals) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_ / std::to_string(&c - journals);
        fs::create_directories(folder);
        const fs::path mine = folder / "settings.db", other = folder / "other.db";
        player_store(mine, 4321.0f, 3);
        player_store(other, 99.0f, 5);
        crash_mid_transaction(other, c.sql);
        ASSERT_TRUE(fs::exists(other.string() + "-journal"));
        fs::copy_file(other.string() + "-journal", mine.string() + "-journal");

        SettingsStore store(log_);
        ASSERT_TRUE(store.open(mine));
        EXPECT_EQ(store.get_float("Coins"), 4321.0f);
        EXPECT_EQ(store.get_int("Sprinter"), 2);
        EXPECT_EQ(store.size(), 2u);
        EXPECT_TRUE(moved_aside(mine).empty());
        EXPECT_EQ(set_aside(folder, "settings.db-journal").size(), 1u);
        EXPECT_EQ(count_lines("STORE: " + mine.string() + "-journal does not belong to the store"), 1u);
    }

    // A write-ahead log with its shared memory, of a database that keeps one, with the same table.
    const fs::path folder = dir_ / "wal";
    fs::create_directories(folder);
    const fs::path mine = folder / "settings.db", other = folder / "other.db";
    player_store(mine, 4321.0f, 2);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, int_value INTEGER, "
                           "float_value REAL, text_value BLOB);"
                           "INSERT INTO settings VALUES('Coins', 2, 0, 7, NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(other.string() + "-wal", mine.string() + "-wal");
    fs::copy_file(other.string() + "-shm", mine.string() + "-shm");
    sqlite3_close(db);
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(mine));
        EXPECT_EQ(store.get_float("Coins"), 4321.0f);
        EXPECT_EQ(store.get_int("Sprinter"), 1);
        EXPECT_EQ(set_aside(folder, "settings.db-wal").size(), 1u);
        EXPECT_EQ(set_aside(folder, "settings.db-shm").size(), 1u);
        EXPECT_EQ(count_lines("settings.db-wal does not belong to the store (a write-ahead log"), 1u);
        store.set_float("Coins", 5.0f);
        EXPECT_TRUE(store.flush());
    }
    SettingsStore again(log_);
    ASSERT_TRUE(again.open(mine));
    EXPECT_EQ(again.get_float("Coins"), 5.0f);
}

// A number kept as the other number type (Coins as an int, written by hand or by an older version)
// is that number, with one log line for the key however often it is read, and the next write keeps
// going from it.
TEST_F(SettingsStoreTest, ANumberStoredAsTheOtherNumberTypeIsReadAsThatNumber) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_int("Coins", 4321);
        store.set_float("selectedItem0", 2.75f);
    }
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    for (int frame = 0; frame < 100; ++frame) {
        EXPECT_EQ(store.get_float("Coins"), 4321.0f);
        EXPECT_EQ(store.get_int("selectedItem0"), 2);
    }
    EXPECT_EQ(count_lines("STORE: 'Coins' is stored as an int (4321) and read as a float"), 1u);
    EXPECT_EQ(count_lines("STORE: 'selectedItem0' is stored as a float (2.75) and read as an int"), 1u);
    store.set_float("Coins", store.get_float("Coins") + 10.0f);
    EXPECT_EQ(store.get_float("Coins"), 4331.0f);

    const struct {
        float stored;
        int read;
    } edges[] = {{-2.75f, -2}, {3e9f, std::numeric_limits<int>::max()}, {-3e9f, std::numeric_limits<int>::min()},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {-std::numeric_limits<float>::infinity(),
                                                               std::numeric_limits<int>::min()}};
    for (const auto& edge : edges) {
        store.set_float("edge", edge.stored);
        EXPECT_EQ(store.get_int("edge"), edge.read) << edge.stored;
    }
}

TEST_F(SettingsStoreTest, UnreadableRowsAreSkippedAndLeftInTheFile) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        store.set_int("good", 4);
    }
    run_sql(file(),
            "INSERT INTO settings VALUES('unknown type', 9, 1, NULL, NULL);"
            "INSERT INTO settings VALUES('too big for an int', 1, 5000000000, NULL, NULL);"
            "INSERT INTO settings VALUES('text without bytes', 3, NULL, NULL, NULL);");
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file()));
        EXPECT_EQ(store.size(), 1u);
        EXPECT_EQ(store.get_int("good"), 4);
        EXPECT_EQ(count_lines("STORE: skipped 3 unreadable rows"), 1u);
        EXPECT_TRUE(moved_aside(file()).empty());
        store.set_int("good", 5);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 4);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// Root ignores file permissions, so the fault is made the hard way: the store's folder is taken
// away and a plain file put in its place, so that no journal (and no new file) can be created.
TEST_F(SettingsStoreTest, FailedFlushKeepsTheChangesAndRetriesWithBackOff) {
    fs::path folder = dir_ / "profile";
    fs::path path = folder / "settings.db";
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(path));
    store.set_int("early", 1);
    ASSERT_TRUE(store.flush());

    store.set_flush_interval(1.0);
    store.tick(0.0);
    store.set_int("late", 2);
    store.set_text("Plate_Text", "34 RM 34");
    fs::remove_all(folder);
    write_bytes(folder, "in the way");

    const char* failed = "STORE: flush failed";
    store.tick(1.0);
    EXPECT_EQ(count_lines(failed), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.get_int("late"), 2);
    EXPECT_EQ(store.get_text("Plate_Text"), "34 RM 34");

    // One line per try, and the tries back off: 1 s after the first failure, then 2 s.
    for (double t = 1.1; t < 1.95; t += 0.1) store.tick(t);
    EXPECT_EQ(count_lines(failed), 1u);
    store.tick(2.0);
    EXPECT_EQ(count_lines(failed), 2u);
    store.tick(3.5);
    EXPECT_EQ(count_lines(failed), 2u);
    store.tick(4.0);
    EXPECT_EQ(count_lines(failed), 3u);
    EXPECT_FALSE(store.flush());  // asked for directly: tried at once
    EXPECT_EQ(count_lines(failed), 4u);

    fs::remove(folder);
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());

    // The old file went with its folder; the store wrote everything it holds, not only the changes.
    SettingsStore again(log_);
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.get_int("early"), 1);
    EXPECT_EQ(again.get_int("late"), 2);
    EXPECT_EQ(again.get_text("Plate_Text"), "34 RM 34");
}

TEST_F(SettingsStoreTest, WithoutAnyUsableFileTheStoreWorksInMemoryAndKeepsTrying) {
    fs::path blocker = dir_ / "profile";
    write_bytes(blocker, "a file where the folder should be");
    fs::path path = blocker / "settings.db";

    SettingsStore store(log_);
    EXPECT_FALSE(store.open(path));
    EXPECT_EQ(count_lines("STORE: cannot use " + path.string()), 1u);
    EXPECT_EQ(read_bytes(blocker), "a file where the folder should be");  // left alone
    store.set_float("dilDeger", 3.0f);
    EXPECT_EQ(store.get_float("dilDeger"), 3.0f);

    // Even when asked to flush every frame, a lasting fault is tried (and logged) once a second.
    store.set_flush_interval(0.0);
    for (double t = 0.0; t < 0.95; t += 0.1) store.tick(t);
    EXPECT_EQ(count_lines("STORE: flush failed"), 1u);
    store.tick(1.0);
    EXPECT_EQ(count_lines("STORE: flush failed"), 2u);
    EXPECT_TRUE(store.dirty());

    fs::remove(blocker);
    store.tick(3.0);
    EXPECT_FALSE(store.dirty());
    SettingsStore again(log_);
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.get_float("dilDeger"), 3.0f);
}

// A writer that flushes as fast as it can, starting from what the file holds; every flush writes
// one generation N to every key, sometimes after a delete all. The text spans dozens of pages, so
// that a kill often lands while pages are being written.
constexpr int kGenerationKeys = 8;

std::string text_for(int generation) {
    return std::string(150000 + generation % 5 * 10000, char('a' + generation % 26)) +
           std::to_string(generation);
}

[[noreturn]] void run_writer(const fs::path& file, int ready_fd) {
    Log log;
    log.set_echo(false);
    log.set_min_level(LogLevel::warning);
    SettingsStore store(log);
    if (!store.open(file)) _exit(2);
    int generation = store.get_int("generation");
    for (bool told = false;; told = true) {
        ++generation;
        if (generation % 4 == 0) store.delete_all();
        store.set_int("generation", generation);
        for (int k = 0; k < kGenerationKeys; ++k) store.set_int("key" + std::to_string(k), generation);
        store.set_text("text", text_for(generation));
        if (!store.flush()) _exit(3);
        if (!told && ::write(ready_fd, "!", 1) != 1) _exit(4);
    }
}

TEST_F(SettingsStoreTest, KilledWhileFlushingLeavesTheLastWholeFlush) {
    std::random_device device;
    unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int last_generation = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            run_writer(file(), ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        ssize_t got = ::read(ready[0], &byte, 1);  // the writer has flushed at least once
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(got, 1) << "the writer stopped on its own, status " << status;
        EXPECT_TRUE(WIFSIGNALED(status));

        Log check_log;
        check_log.set_echo(false);
        SettingsStore store(check_log);
        ASSERT_TRUE(store.open(file()));
        int generation = store.get_int("generation");
        EXPECT_GT(generation, last_generation);
        EXPECT_EQ(store.size(), kGenerationKeys + 2u);
        for (int k = 0; k < kGenerationKeys; ++k)
            EXPECT_EQ(store.get_int("key" + std::to_string(k)), generation) << k;
        EXPECT_TRUE(store.get_text("text") == text_for(generation));
        EXPECT_EQ(check_log.find_since(0, "moved it to"), -1);
        last_generation = generation;
    }
}


// ---- writing in the background ----

// Holds the store's writer at the start of each write until released, and says where it ran.
struct WriterGate {
    void hold(SettingsStore& store) {
        store.set_writer_hook([this] {
            std::unique_lock lock(mutex);
            writer_thread = std::this_thread::get_id();
            ++arrived;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    // False when the writer never came (the store wrote on the caller's thread, or not at all).
    bool wait_for_writer(int writes) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= writes; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int arrived = 0;
    std::thread::id writer_thread;
};

TEST_F(SettingsStoreTest, ATimedFlushIsWrittenByTheWriterWhileTheFrameGoesOn) {
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file()));
    store.set_write_in_background(true);
    ASSERT_TRUE(store.writes_in_background());
    WriterGate gate;
    gate.hold(store);
    store.set_flush_interval(1.0);

    store.tick(0.0);
    store.set_int("Coins", 10);
    store.set_int("Quality", 1);
    store.tick(1.0);  // hands the changes over and returns with the writer held
    ASSERT_TRUE(gate.wait_for_writer(1));
    EXPECT_TRUE(store.writing());
    EXPECT_FALSE(store.dirty());
    EXPECT_NE(gate.writer_thread, std::this_thread::get_id());
    EXPECT_EQ(stored_int(file(), "Coins"), -1) << "written before the writer was let go";
    // Reads answer from memory at once, and a change made meanwhile waits for the next flush.
    EXPECT_EQ(store.get_int("Coins"), 10);
    store.set_int("Quality", 2);
    EXPECT_TRUE(store.dirty());
    store.tick(5.0);  // the writer is busy: nothing more is handed over
    EXPECT_EQ(store.writes_handed_over(), 1u);

    gate.release();
    store.settle();
    EXPECT_EQ(store.writes_acknowledged(), 1u);
    EXPECT_EQ(stored_int(file(), "Coins"), 10);
    EXPECT_EQ(stored_int(file(), "Quality"), 1);
    EXPECT_TRUE(store.dirty());
    store.tick(6.0);  // the change made during the write, past its interval
    store.settle();
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.writes_handed_over(), 2u);
    EXPECT_EQ(stored_int(file(), "Quality"), 2);
}

// Pause and quit flush with flush() and the destructor: both wait for a write under way, and
// write what came after it too.
TEST_F(SettingsStoreTest, FlushAndClosingWaitForTheWriter) {
    for (bool by_closing : {false, true}) {
        SCOPED_TRACE(by_closing ? "closing" : "flush");
        fs::remove(file());
        WriterGate gate;
        std::thread later;
        {
            SettingsStore store(log_);
            ASSERT_TRUE(store.open(file()));
            store.set_write_in_background(true);
            gate.hold(store);
            store.set_flush_interval(0.0);
            store.set_int("Coins", 1);
            store.tick(0.0);
            ASSERT_TRUE(gate.wait_for_writer(1));
            store.set_int("Quality", 3);
            later = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                gate.release();
            });
            if (!by_closing) {
                EXPECT_TRUE(store.flush());
                EXPECT_FALSE(store.writing());
                EXPECT_FALSE(store.dirty());
                EXPECT_EQ(stored_int(file(), "Coins"), 1);
                EXPECT_EQ(stored_int(file(), "Quality"), 3);
            }
        }  // closing waits for the held write, then writes the rest
        later.join();
        EXPECT_EQ(stored_int(file(), "Coins"), 1);
        EXPECT_EQ(stored_int(file(), "Quality"), 3);
    }
}

// The store's folder is taken away while the writer holds the changes: its failure comes back to
// the frame as a failed flush, tried again with the same back-off, and nothing is lost.
TEST_F(SettingsStoreTest, AFailedBackgroundWriteKeepsTheChangesAndIsTriedAgain) {
    fs::path folder = dir_ / "profile";
    fs::path path = folder / "settings.db";
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(path));
    store.set_write_in_background(true);
    WriterGate gate;
    gate.hold(store);
    store.set_flush_interval(1.0);
    store.tick(0.0);
    store.set_int("late", 2);
    store.set_text("Plate_Text", "34 RM 34");
    store.tick(1.0);
    ASSERT_TRUE(gate.wait_for_writer(1));
    store.set_int("late", 3);  // newer than what the writer holds
    fs::remove_all(folder);
    write_bytes(folder, "in the way");
    gate.release();
    store.settle();
    EXPECT_EQ(count_lines("STORE: flush failed"), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.get_int("late"), 3);
    EXPECT_EQ(store.get_text("Plate_Text"), "34 RM 34");
    store.tick(1.5);  // the retry waits a second after the failure
    EXPECT_EQ(store.writes_handed_over(), 1u);

    fs::remove(folder);
    store.tick(1.0 + SettingsStore::kMinRetryDelayS);
    store.settle();
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(stored_int(path, "late"), 3);
    SettingsStore again(log_);
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.get_text("Plate_Text"), "34 RM 34");
}

}  // namespace
}  // namespace rm
