// The settings store's file on any bytes: the input is written as settings.db and the store opens
// it as the game does at start, reads keys of every type, writes some, flushes and opens it again.
//
// Beyond crashes and sanitizer reports, a run fails when
// - the store cannot open at all (a bad file is moved aside and a fresh one made, always),
// - a file moved aside differs from what was there (nothing the player had may be lost),
// - a flush fails on a file that was opened, or what was flushed does not come back.
#include <sqlite3.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "fuzz_support.h"

namespace {

using namespace rm;
namespace fs = fuzz::fs;

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What every run writes: the game's own keys with each type, a key that differs from one of them
// only in case, a key retyped, and texts with bytes that are not UTF-8.
struct Written {
    const char* key;
    SettingsStore::ValueType type;
    int i;
    float f;
    std::string_view text;
};
const Written kWritten[] = {
    {"Coins", SettingsStore::ValueType::float32, 0, 1234.5f, {}},
    {"coins", SettingsStore::ValueType::int32, -7, 0, {}},
    {"selectedItem0", SettingsStore::ValueType::int32, std::numeric_limits<int>::min(), 0, {}},
    {"dilDeger", SettingsStore::ValueType::float32, 0, std::bit_cast<float>(std::uint32_t{0x7fc01234}), {}},
    {"Plate_Text", SettingsStore::ValueType::text, 0, 0, std::string_view("34\0RM\xff\xfe", 7)},
    {"Quality", SettingsStore::ValueType::text, 0, 0, "five"},
    {"", SettingsStore::ValueType::text, 0, 0, ""},
};

void write_all(SettingsStore& store) {
    for (const Written& w : kWritten) {
        switch (w.type) {
            case SettingsStore::ValueType::int32: store.set_int(w.key, w.i); break;
            case SettingsStore::ValueType::float32: store.set_float(w.key, w.f); break;
            case SettingsStore::ValueType::text: store.set_text(w.key, w.text); break;
        }
    }
}

bool holds_all(const SettingsStore& store) {
    for (const Written& w : kWritten) {
        switch (w.type) {
            case SettingsStore::ValueType::int32:
                if (store.get_int(w.key) != w.i) return false;
                break;
            case SettingsStore::ValueType::float32:
                if (std::bit_cast<std::uint32_t>(store.get_float(w.key)) != std::bit_cast<std::uint32_t>(w.f))
                    return false;
                break;
            case SettingsStore::ValueType::text:
                if (store.get_text(w.key) != w.text) return false;
                break;
        }
    }
    return true;
}

// The file a bad store was moved to, if any.
fs::path moved_aside(const fs::path& dir) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(dir, ec)) {
        const std::string name = item.path().filename().string();
        if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-journal") == std::string::npos &&
            name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            return item.path();
    }
    return {};
}

}  // namespace

// Each run opens two connections; SQLite's memory for them is what the run spends most of its time
// on under the address sanitizer. Without lookaside memory, without memory statistics and with page
// slots of its own, runs take a third less time, and what the store does is the same.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static std::uint64_t pages[(65536 + 256) / 8 * 24];
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, pages, 65536 + 256, 24);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchDir dir("store");
    Log log;
    log.set_echo(false);
    dir.empty();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path file = dir.path() / "settings.db";
    dir.write("settings.db", bytes);

    {
        SettingsStore store(log);
        if (!store.open(file)) fuzz::broken("the store could not open at all");
        // Reads of every type, of keys the game uses and of keys the file may hold.
        for (const char* key : {"Coins", "dilDeger", "Plate_Text", "selectedItem0", "MusicOn", "", "a"}) {
            (void)store.get_int(key);
            (void)store.get_float(key);
            (void)store.get_text(key);
            (void)store.has(key);
        }
        if (const fs::path aside = moved_aside(dir.path()); !aside.empty() && read_bytes(aside) != bytes)
            fuzz::broken("the file moved aside is not the file that was there");
        write_all(store);
        if (!store.flush()) fuzz::broken("a flush failed on a file that opened");
    }
    {
        const std::size_t mark = log.line_count();
        SettingsStore again(log);
        if (!again.open(file)) fuzz::broken("the store could not open its own file again");
        if (log.find_since(mark, "moved it to") >= 0) fuzz::broken("the store's own file was moved aside");
        if (!holds_all(again)) fuzz::broken("what was flushed did not come back");
    }
    return 0;
}
