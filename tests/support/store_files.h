#pragma once
// For tests of the settings store's file: reading it as another program does, and touching files
// with an ordinary user's rights.
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace rm::test {

// KEY's int in FILE as another program reads it, or -1 when it is not there.
inline int stored_int(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM settings WHERE key = ?1", -1, &select, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int(select, 0);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
}

// Runs FN with an ordinary user's rights to files. Root may write any file whatever its
// permissions, so as root FN runs on a thread whose file-system identity is "nobody"'s.
template <class F>
void as_ordinary_user(F fn) {
    std::thread user([&] {
        const bool root = ::geteuid() == 0;
        if (root) ::setfsuid(65534);
        fn();
        if (root) ::setfsuid(0);
    });
    user.join();
}

}  // namespace rm::test
