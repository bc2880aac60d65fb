// Store files that can never be used, of kinds the fuzzer found: each is moved aside whole, and the
// store starts afresh on a new file that keeps what is written from then on. Before, all but the
// last left the store in memory only for good (nothing was ever saved again), and the damaged key
// index opened as if sound and gave back old values after a flush.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"

namespace rm {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(__FILE__).parent_path() / "data";

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void run_sql(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

const char* kCreate =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, int_value INTEGER, float_value REAL, "
    "text_value BLOB)";

// A sound store whose header byte AT then says VALUE, as a newer SQLite might write it.
void patched_store(const fs::path& file, std::size_t at, char value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    run_sql(db, kCreate);
    run_sql(db, "INSERT INTO settings VALUES ('MusicOn', 1, 1, NULL, NULL)");
    sqlite3_close(db);
    std::string bytes = read_bytes(file);
    ASSERT_GT(bytes.size(), at);
    bytes[at] = value;
    write_bytes(file, bytes);
}

// A settings table whose keys sort by a collation that only the program that made it had.
void unknown_collation(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_create_collation(db, "backwards", SQLITE_UTF8, nullptr,
                             [](void*, int a, const void* x, int b, const void* y) {
                                 return -std::memcmp(x, y, static_cast<std::size_t>(std::min(a, b)));
                             });
    run_sql(db,
            "CREATE TABLE settings(key TEXT PRIMARY KEY COLLATE backwards, type INTEGER, int_value INTEGER, "
            "float_value REAL, text_value BLOB)");
    run_sql(db, "INSERT INTO settings VALUES ('MusicOn', 1, 1, NULL, NULL)");
    sqlite3_close(db);
}

void copy_of(const char* name, const fs::path& file) { fs::copy_file(kData / name, file); }

struct DamageCase {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;  // in the log line that says the file was moved
};

TEST(StoreDamage, FilesThatCanNeverBeUsedAreMovedAsideAndTheStoreSavesAgain) {
    const DamageCase cases[] = {
        // The schema format number is big-endian at offset 44; SQLite knows 1 to 4.
        {"a schema format from a newer SQLite", [](const fs::path& f) { patched_store(f, 47, 5); },
         "unsupported file format"},
        // The write version at offset 18: above 2, SQLite may read the file but never write it.
        {"a file format SQLite may only read", [](const fs::path& f) { patched_store(f, 18, 3); },
         "cannot be written"},
        {"a collation that is not there", unknown_collation, "no such collation sequence"},
        {"a garbled schema text (SQLite says it is out of memory)",
         [](const fs::path& f) { copy_of("garbled_schema.db", f); }, "out of memory"},
        {"a header with an impossible size in it", [](const fs::path& f) { copy_of("oversized_length.db", f); },
         "string or blob too big"},
        {"rows missing from the key index", [](const fs::path& f) { copy_of("damaged_index.db", f); },
         "missing from index"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fs::temp_directory_path() / ("rm_store_damage_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "settings.db";
        c.make(file);
        const std::string before = read_bytes(file);
        Log log;
        log.set_echo(false);
        {
            SettingsStore store(log);
            ASSERT_TRUE(store.open(file));
            EXPECT_GE(log.find_since(0, c.reason), 0) << "the log does not say why";
            EXPECT_EQ(store.size(), 0u);
            std::vector<fs::path> aside;
            for (const auto& item : fs::directory_iterator(dir))
                if (item.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) aside.push_back(item.path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(read_bytes(aside[0]) == before) << "the file moved aside is not the file that was there";
            store.set_float("Coins", 42.5f);
            store.set_int("MusicOn", 0);
            EXPECT_TRUE(store.flush());
        }
        SettingsStore again(log);
        ASSERT_TRUE(again.open(file));
        EXPECT_EQ(again.get_float("Coins"), 42.5f);
        EXPECT_EQ(again.get_int("MusicOn"), 0);
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace rm
