#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/companions.h"

namespace rm {
namespace fs = std::filesystem;

namespace {

const std::string kEmptyText;

// Floats are kept as their bit pattern in int_value, so every float (-0.0, denormals, NaN payloads)
// comes back bit for bit; float_value holds the same number for people reading the file by hand.
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, type INTEGER, int_value INTEGER, "
    "float_value REAL, text_value BLOB)";

struct Column {
    const char* name;
    const char* type;
};
constexpr Column kColumns[] = {{"key", "TEXT"},
                               {"type", "INTEGER"},
                               {"int_value", "INTEGER"},
                               {"float_value", "REAL"},
                               {"text_value", "BLOB"}};

// Files that SQLite keeps beside a database; a hot journal belongs to its database and must move
// with it, or SQLite would roll a fresh file back with the old file's pages.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// True when SQLite can still get memory for a small database of its own.
bool memory_is_there() {
    sqlite3* probe = nullptr;
    bool ok = sqlite3_open_v2(":memory:", &probe, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(probe, "CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(65536))", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(probe);
    return ok;
}

// Open errors that say the file itself is damaged or foreign, as opposed to a passing condition
// (locked by another process, I/O trouble, a folder that is not there, memory short for a moment)
// that must not cost the player the file. Our own statements are fixed and sound, so any other
// error while reading a file comes from what the file holds: damage, a schema format this SQLite
// does not know, a schema naming a collation or module that is not there, a length beyond what
// SQLite may hold. "Out of memory" is also what SQLite says when a damaged file asks it for an
// impossible amount; when memory is plainly there a moment later, it was the file. Such files can
// never be used: left in place, the store would stay in memory and save nothing ever again.
bool is_damage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
        case SQLITE_SCHEMA:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
            return false;
        case SQLITE_NOMEM:
            return memory_is_there();
        default:
            return true;
    }
}

bool is_busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Why this process may not write PATH (a file or a folder), or empty if it may. Asked with the
// process's own rights, the ones a write would be done with.
std::string why_not_writable(const fs::path& path) {
    const fs::path& asked = path.empty() ? fs::path(".") : path;
    if (faccessat(AT_FDCWD, asked.c_str(), W_OK, AT_EACCESS) == 0) return {};
    int error = errno;
    if (error == EACCES || error == EPERM) return "permissions";
    if (error == EROFS) return "a read-only file system";
    return {};  // anything else is for the write itself to find and report
}

bool equal_no_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string column_string(sqlite3_stmt* statement, int column) {
    const void* bytes = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    if (!bytes || size <= 0) return {};
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string timestamp_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    return fs::path(file.string() + std::string(suffix));
}

bool path_exists(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found && !ec;
}

std::string count_of(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string format_seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Turns a stored row into an entry; false when the row's values do not fit its type.
bool decode_row(sqlite3_stmt* select, SettingsStore::ValueType& type, std::int32_t& int_value,
                float& float_value, std::string& text) {
    using ValueType = SettingsStore::ValueType;
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER) return false;
    sqlite3_int64 type_code = sqlite3_column_int64(select, 1);
    sqlite3_int64 stored_int = sqlite3_column_int64(select, 2);
    bool has_int = sqlite3_column_type(select, 2) == SQLITE_INTEGER;
    switch (type_code) {
        case int(ValueType::int32):
            if (!has_int || stored_int < std::numeric_limits<std::int32_t>::min() ||
                stored_int > std::numeric_limits<std::int32_t>::max())
                return false;
            type = ValueType::int32;
            int_value = static_cast<std::int32_t>(stored_int);
            return true;
        case int(ValueType::float32):
            type = ValueType::float32;
            if (has_int && stored_int >= 0 && stored_int <= 0xffffffffLL) {
                float_value = std::bit_cast<float>(static_cast<std::uint32_t>(stored_int));
                return true;
            }
            // A row written by hand may carry only the number.
            if (sqlite3_column_type(select, 3) == SQLITE_FLOAT ||
                sqlite3_column_type(select, 3) == SQLITE_INTEGER) {
                float_value = static_cast<float>(sqlite3_column_double(select, 3));
                return true;
            }
            return false;
        case int(ValueType::text): {
            int storage = sqlite3_column_type(select, 4);
            if (storage != SQLITE_BLOB && storage != SQLITE_TEXT) return false;
            type = ValueType::text;
            text = column_string(select, 4);
            return true;
        }
        default: return false;
    }
}

}  // namespace

SettingsStore::SettingsStore(Log& log) : log_(log) {}

SettingsStore::~SettingsStore() {
    stop_writer();
    if (dirty() && !path_.empty() && !flush()) {
        log_.error("STORE: closing with " + count_of(dirty_nodes_.size(), "unsaved key") +
                   (delete_pending_ ? " and an unsaved delete all" : "") + " for " +
                   path_.string());
    }
    close_connection();
}

// ---- reads and writes (memory only) ----

const SettingsStore::Entry* SettingsStore::find(std::string_view key, ValueType type) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.type != type) return nullptr;
    return &it->second;
}

int SettingsStore::get_int(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    const Entry& entry = it->second;
    if (entry.type == ValueType::int32) return entry.int_value;
    if (entry.type != ValueType::float32) return 0;
    note_other_number(*it, "an int");
    const float f = entry.float_value;
    if (std::isnan(f)) return 0;
    if (f <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(f);
}

float SettingsStore::get_float(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0.0f;
    const Entry& entry = it->second;
    if (entry.type == ValueType::float32) return entry.float_value;
    if (entry.type != ValueType::int32) return 0.0f;
    note_other_number(*it, "a float");
    return static_cast<float>(entry.int_value);
}

// Once per key: a value read every frame would otherwise fill the log.
void SettingsStore::note_other_number(const Node& node, const char* read_as) const {
    if (node.second.read_as_other_number) return;
    node.second.read_as_other_number = true;
    const bool is_int = node.second.type == ValueType::int32;
    log_.info("STORE: '" + node.first + "' is stored as " + (is_int ? "an int" : "a float") + " (" +
              (is_int ? std::to_string(node.second.int_value) : format_seconds(node.second.float_value)) +
              ") and read as " + read_as + "; the number is kept");
}

std::optional<SettingsStore::ValueType> SettingsStore::type_of(std::string_view key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.type;
}

const std::string& SettingsStore::get_text(std::string_view key) const {
    const Entry* entry = find(key, ValueType::text);
    return entry ? entry->text : kEmptyText;
}

bool SettingsStore::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

// The entry for KEY holding TYPE. CHANGED is set when the key is new or changed its type, so that
// the caller marks it dirty whatever the value.
SettingsStore::Node& SettingsStore::slot_for_write(std::string_view key, ValueType type,
                                                   bool& changed) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.try_emplace(std::string(key)).first;
        it->second.type = type;
        reserve_dirty_capacity();
        changed = true;
    } else if (it->second.type != type) {
        Entry& entry = it->second;
        entry.type = type;
        entry.read_as_other_number = false;
        entry.int_value = 0;
        entry.float_value = 0.0f;
        if (type != ValueType::text) entry.text = std::string();  // give a long text's memory back
        changed = true;
    }
    return *it;
}

void SettingsStore::mark_dirty(Node& node) {
    if (node.second.dirty) return;
    // The flush timer starts when the store goes from clean to dirty; a write between ticks
    // counts from the last tick.
    if (!dirty()) dirty_since_s_ = now_s_;
    node.second.dirty = true;
    dirty_nodes_.push_back(&node);  // never allocates: see reserve_dirty_capacity
}

void SettingsStore::reserve_dirty_capacity() {
    if (dirty_nodes_.capacity() < entries_.size())
        dirty_nodes_.reserve(std::max(entries_.size(), 2 * dirty_nodes_.capacity()));
}

void SettingsStore::set_int(std::string_view key, int value) {
    bool changed = false;
    Node& node = slot_for_write(key, ValueType::int32, changed);
    if (!changed && node.second.int_value == value) return;
    node.second.int_value = value;
    mark_dirty(node);
}

void SettingsStore::set_float(std::string_view key, float value) {
    bool changed = false;
    Node& node = slot_for_write(key, ValueType::float32, changed);
    // Compared bit for bit: -0.0 differs from 0.0, and a NaN equals itself.
    if (!changed &&
        std::bit_cast<std::uint32_t>(node.second.float_value) == std::bit_cast<std::uint32_t>(value))
        return;
    node.second.float_value = value;
    mark_dirty(node);
}

void SettingsStore::set_text(std::string_view key, std::string_view value) {
    bool changed = false;
    Node& node = slot_for_write(key, ValueType::text, changed);
    if (!changed && node.second.text == value) return;
    node.second.text.assign(value.data(), value.size());
    mark_dirty(node);
}

void SettingsStore::delete_all() {
    if (!dirty()) dirty_since_s_ = now_s_;
    dirty_nodes_.clear();
    entries_.clear();
    delete_pending_ = true;
}

// ---- flushing ----

void SettingsStore::set_flush_interval(double seconds) {
    flush_interval_s_ = (seconds > 0.0) ? seconds : 0.0;  // NaN too becomes 0
}

double SettingsStore::retry_delay_s() const {
    // Even a store that flushes every frame waits between tries at a lasting fault.
    double delay = std::max(flush_interval_s_, kMinRetryDelayS);
    double cap = std::max(delay, kMaxRetryDelayS);
    for (int i = 1; i < failed_flushes_ && delay < cap; ++i) delay *= 2.0;
    return std::min(delay, cap);
}

void SettingsStore::tick(double now_s) {
    now_s_ = now_s;
    if (in_flight_) {
        take_in_write(false);
        if (in_flight_) return;  // the next changes go once the writer is free
    }
    if (!dirty() || path_.empty() || !saving()) return;
    if (!dirty_since_s_) dirty_since_s_ = now_s;  // changed before the first tick
    double wait_s = failed_flushes_ == 0 ? flush_interval_s_ : retry_delay_s();
    if (now_s - *dirty_since_s_ < wait_s) return;
    if (background_)
        hand_over();
    else
        flush();
}

// Makes sure there is a connection to write with; false (logged, tried again later) if not.
bool SettingsStore::reach_file() {
    if (db_) return true;
    // The last try failed (or open did) and the connection was dropped: the file may be a
    // different one now, so everything in memory is written, not only the changes.
    std::string error;
    if (connect(nullptr, error) != OpenResult::ok) {
        note_flush_failure(error);
        return false;
    }
    reserve_dirty_capacity();
    for (Node& node : entries_) mark_dirty(node);
    return true;
}

void SettingsStore::note_flush_done(std::size_t written, bool cleared) {
    if (failed_flushes_ > 0) problems_.push_back({Trouble::saved_again, "saved to " + path_.string()});
    failed_flushes_ = 0;
    log_.debug("STORE: flushed " + count_of(written, "key") + (cleared ? " after deleting all keys" : ""));
}

bool SettingsStore::flush() {
    take_in_write(true);
    if (!dirty()) return true;
    if (path_.empty() || !saving()) return false;
    if (!reach_file()) return false;
    std::string error;
    if (!write_pending(error)) {
        note_flush_failure(error);
        return false;
    }
    std::size_t written = dirty_nodes_.size();
    for (Node* node : dirty_nodes_) node->second.dirty = false;
    dirty_nodes_.clear();
    bool cleared = delete_pending_;
    delete_pending_ = false;
    dirty_since_s_.reset();
    note_flush_done(written, cleared);
    return true;
}

// ---- the writer thread ----

void SettingsStore::set_write_in_background(bool on) {
    if (!on) take_in_write(true);
    background_ = on && RM_STORE_WRITER;
}

// The frame's part of a timed flush: a copy of the changes for the writer, and on with the game.
void SettingsStore::hand_over() {
    if (!reach_file()) return;
    job_.rows.resize(dirty_nodes_.size());
    for (std::size_t i = 0; i < dirty_nodes_.size(); ++i) {
        Node* node = dirty_nodes_[i];
        job_.rows[i].key.assign(node->first);
        job_.rows[i].entry = node->second;
        node->second.dirty = false;
    }
    dirty_nodes_.clear();
    job_.clear = delete_pending_;
    delete_pending_ = false;
    dirty_since_s_.reset();
    in_flight_ = true;
    ++handed_over_;
    {
        std::lock_guard lock(writer_mutex_);
        if (!writer_.joinable()) writer_ = std::thread([this] { writer_loop(); });
        job_ready_ = true;
        job_done_ = false;
    }
    writer_wake_.notify_one();
}

// Takes in what the writer did with the last changes handed over: WAIT for a write still under
// way, or leave it for a later call.
void SettingsStore::take_in_write(bool wait) {
    if (!in_flight_) return;
    {
        std::unique_lock lock(writer_mutex_);
        if (wait)
            writer_finished_.wait(lock, [this] { return job_done_; });
        else if (!job_done_)
            return;
        job_done_ = false;
    }
    in_flight_ = false;
    if (job_.ok) {
        ++acknowledged_;
        note_flush_done(job_.rows.size(), job_.clear);
        return;
    }
    // Not written: the changes are pending again, as after a failed flush. A key written since
    // is already pending with its newer value; a key gone with a delete all since stays gone.
    if (job_.clear) {
        if (!dirty()) dirty_since_s_ = now_s_;
        delete_pending_ = true;
    }
    for (const Row& row : job_.rows)
        if (auto it = entries_.find(row.key); it != entries_.end()) mark_dirty(*it);
    note_flush_failure(job_.error);
}

void SettingsStore::writer_loop() {
    std::unique_lock lock(writer_mutex_);
    for (;;) {
        writer_wake_.wait(lock, [this] { return job_ready_ || writer_stop_; });
        if (!job_ready_) return;  // stopping, with nothing left to write
        job_ready_ = false;
        lock.unlock();
        if (writer_hook_) writer_hook_();
        job_.error.clear();
        job_.ok = write_rows(job_.rows, job_.clear, job_.error);
        lock.lock();
        job_done_ = true;
        writer_finished_.notify_all();
    }
}

void SettingsStore::stop_writer() {
    take_in_write(true);
    {
        std::lock_guard lock(writer_mutex_);
        writer_stop_ = true;
    }
    writer_wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    writer_stop_ = false;
}

void SettingsStore::abandon() {
    take_in_write(true);  // a write under way lands or not, as it would at a crash
    for (Node* node : dirty_nodes_) node->second.dirty = false;
    dirty_nodes_.clear();
    delete_pending_ = false;
    dirty_since_s_.reset();
    close_connection();
    path_.clear();
}

bool SettingsStore::step(sqlite3_stmt* statement, const char* what, std::string& error) {
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) error = std::string(what) + ": " + sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    return ok;
}

bool SettingsStore::begin_write(bool clear, std::string& error) {
    if (!step(begin_, "begin", error)) return end_write(false, error);
    if (clear && !step(clear_, "delete all", error)) return end_write(false, error);
    return true;
}

// Commits after a run of writes that all went well; otherwise rolls back what was begun.
bool SettingsStore::end_write(bool ok, std::string& error) {
    if (ok && step(commit_, "commit", error)) return true;
    if (!sqlite3_get_autocommit(db_)) {
        std::string ignored;
        step(rollback_, "rollback", ignored);
    }
    return false;
}

bool SettingsStore::write_one(const std::string& key, const Entry& entry, std::string& error) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, int(entry.type));
    switch (entry.type) {
        case ValueType::int32:
            sqlite3_bind_int64(upsert_, 3, entry.int_value);
            sqlite3_bind_null(upsert_, 4);
            sqlite3_bind_null(upsert_, 5);
            break;
        case ValueType::float32:
            sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(entry.float_value));
            if (std::isnan(entry.float_value))
                sqlite3_bind_null(upsert_, 4);  // SQLite keeps no NaN; the bits above do
            else
                sqlite3_bind_double(upsert_, 4, entry.float_value);
            sqlite3_bind_null(upsert_, 5);
            break;
        case ValueType::text:
            sqlite3_bind_null(upsert_, 3);
            sqlite3_bind_null(upsert_, 4);
            // A blob keeps every byte, embedded NULs and invalid UTF-8 included.
            if (entry.text.empty())
                sqlite3_bind_zeroblob(upsert_, 5, 0);
            else
                sqlite3_bind_blob64(upsert_, 5, entry.text.data(), entry.text.size(), SQLITE_STATIC);
            break;
    }
    bool ok = step(upsert_, "write", error);
    sqlite3_clear_bindings(upsert_);
    return ok;
}

bool SettingsStore::write_pending(std::string& error) {
    if (!begin_write(delete_pending_, error)) return false;
    bool ok = true;
    for (const Node* node : dirty_nodes_)
        if (!(ok = write_one(node->first, node->second, error))) break;
    return end_write(ok, error);
}

bool SettingsStore::write_rows(const std::vector<Row>& rows, bool clear, std::string& error) {
    if (!begin_write(clear, error)) return false;
    bool ok = true;
    for (const Row& row : rows)
        if (!(ok = write_one(row.key, row.entry, error))) break;
    return end_write(ok, error);
}

void SettingsStore::note_flush_failure(const std::string& error) {
    if (++failed_flushes_ == 1) problems_.push_back({Trouble::not_saved, error});
    // The next try counts from this one; without a tick yet, the next tick starts the wait.
    dirty_since_s_ = now_s_;
    // Reconnecting on the next try copes with a file that was deleted, moved or replaced under us.
    close_connection();
    log_.error("STORE: flush failed: " + error + " (" + path_.string() + "); " +
               count_of(dirty_nodes_.size(), "changed key") +
               (delete_pending_ ? " and a delete all" : "") + " kept in memory, next try in " +
               format_seconds(retry_delay_s()) + " s");
}

// ---- opening and checking the file ----

std::string SettingsStore::why_path_unusable(const fs::path& file) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) full = file;
    const std::size_t bytes = full.string().size();
    if (bytes <= kMaxPathBytes) return {};
    return "its path is " + std::to_string(bytes) + " bytes long, and the settings store's file may have at most " +
           std::to_string(kMaxPathBytes) + " (" + full.string() + ")";
}

bool SettingsStore::open(const fs::path& file) {
    take_in_write(true);
    if (db_) {
        flush();  // a failure is logged; its changes carry over to the new file below
        close_connection();
    }
    // Clean entries came from the previous file; pending changes stay and win over FILE.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.dirty ? std::next(it) : entries_.erase(it);
    path_ = file;
    failed_flushes_ = 0;
    skipped_rows_ = 0;
    not_saving_reason_.clear();

    // Every flush would fail with SQLite's "unable to open database file"; said once, here.
    if (std::string why = why_path_unusable(path_); !why.empty()) {
        stop_saving(Trouble::unreadable, "cannot use " + path_.string() + ": " + why);
        return false;
    }

    // After a pending delete all, the file's rows are about to go: there is nothing to read.
    std::vector<Row> rows;
    std::string error;
    OpenResult result = connect_patiently(delete_pending_ ? nullptr : &rows, error);
    if (result != OpenResult::ok) {
        if (path_exists(path_)) {
            // The file holds the player's progress and could not be read: the fresh values in
            // memory must never take its place.
            stop_saving(result == OpenResult::busy ? Trouble::locked : Trouble::unreadable,
                        "cannot read " + path_.string() + ": " + error);
            return false;
        }
        log_.error("STORE: cannot use " + path_.string() + ": " + error +
                   "; settings are kept in memory only for now");
        return false;
    }
    for (Row& row : rows) entries_.try_emplace(std::move(row.key), std::move(row.entry));
    reserve_dirty_capacity();
    if (skipped_rows_ > 0)
        log_.warning("STORE: skipped " + count_of(skipped_rows_, "unreadable row") + " in " +
                     path_.string() + "; they stay in the file");
    log_.info("STORE: opened " + path_.string() + " with " + count_of(entries_.size(), "key"));
    if (!read_only_reason_.empty()) {
        close_connection();
        stop_saving(Trouble::read_only, path_.string() + " may only be read (" + read_only_reason_ +
                                            ")");
    }
    return true;
}

void SettingsStore::stop_saving(Trouble trouble, std::string reason) {
    log_.error("STORE: " + reason + "; playing on with " + count_of(entries_.size(), "key") +
               " and saving nothing this run, so that the file is never written over");
    not_saving_reason_ = reason;
    problems_.push_back({trouble, std::move(reason)});
}

// Another program (or a second game) may hold the file for a moment: try again, waiting longer
// each time, until the patience is used up.
SettingsStore::OpenResult SettingsStore::connect_patiently(std::vector<Row>* rows,
                                                           std::string& error) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto give_up = started + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(open_patience_s_));
    auto pause = std::chrono::milliseconds(50);
    for (int tries = 1;; ++tries) {
        if (rows) rows->clear();
        skipped_rows_ = 0;
        read_only_reason_.clear();
        OpenResult result = connect(rows, error);
        if (result != OpenResult::busy) return result;
        const auto now = Clock::now();
        if (now >= give_up) {
            error += " (still after " + std::to_string(tries) + (tries == 1 ? " try" : " tries") + " in " +
                     format_seconds(std::chrono::duration<double>(now - started).count()) + " s)";
            return result;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, give_up - now));
        pause *= 2;
    }
}

SettingsStore::OpenResult SettingsStore::connect(std::vector<Row>* rows, std::string& error) {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    set_aside_foreign_companions();
    std::string reason;
    OpenResult result = try_open(rows, reason);
    if (result == OpenResult::bad_file) {
        if (!move_aside(reason, error)) return OpenResult::unavailable;
        if (rows) rows->clear();
        skipped_rows_ = 0;
        result = try_open(rows, reason);
    }
    if (result != OpenResult::ok) error = reason;
    return result;
}

SettingsStore::OpenResult SettingsStore::try_open(std::vector<Row>* rows, std::string& reason) {
    std::error_code ec;
    fs::file_status status = fs::status(path_, ec);
    if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
        reason = "not a regular file";
        return OpenResult::bad_file;
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    auto fail = [&](OpenResult result, std::string why) {
        reason = std::move(why);
        close_connection();
        return result;
    };
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // A file the system will not let us read is the player's all the same (left by a run as
        // another user): not damage, never moved.
        if (path_exists(path_) && faccessat(AT_FDCWD, path_.c_str(), R_OK, AT_EACCESS) != 0 &&
            (errno == EACCES || errno == EPERM))
            return fail(OpenResult::unavailable, "the file's permissions do not allow reading it");
        // A file that exists but cannot be opened is unusable; a missing one in an unreachable
        // folder is not the file's fault and there is nothing to move.
        return fail(path_exists(path_) ? OpenResult::bad_file : OpenResult::unavailable, why);
    }
    // A file the system will not let us write is still the player's: read it, never move it.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        read_only_reason_ = why_not_writable(path_);
        if (read_only_reason_.empty()) return fail(OpenResult::bad_file, "the file cannot be written");
        read_only_reason_ = "the file's " + read_only_reason_;
    } else if (std::string why = why_not_writable(path_.parent_path()); !why.empty()) {
        // Each flush makes its journal beside the file: in a folder that may not be written, none
        // would ever work.
        read_only_reason_ = "its folder's " + why;
    }
    sqlite3_busy_timeout(db_, 100);
    sqlite3_extended_result_codes(db_, 1);

    OpenResult result = check_schema(reason);
    if (result == OpenResult::ok && rows) result = read_rows(*rows, reason);
    if (result != OpenResult::ok) return fail(result, reason);
    if (!read_only_reason_.empty()) return OpenResult::ok;  // read, and never to be written
    // Asked again now that the file has been read: a file whose header says it may only be read
    // (written by a newer file format) is known as such only from then on. Kept, it would fail
    // every flush, and nothing would be saved again.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return fail(OpenResult::bad_file, "the file cannot be written (a newer file format)");
    if (!prepare_statements(reason)) return fail(OpenResult::unavailable, reason);
    return OpenResult::ok;
}

SettingsStore::OpenResult SettingsStore::check_schema(std::string& reason) {
    // Runs one statement; OUT gets each row's columns as text.
    auto query = [&](const char* sql, std::vector<std::vector<std::string>>& out) -> int {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(statement)) != SQLITE_ROW) break;
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row.push_back(column_string(statement, c));
            out.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK) reason = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    auto error_result = [](int rc) {
        return is_busy(rc) ? OpenResult::busy
                           : is_damage(rc) ? OpenResult::bad_file : OpenResult::unavailable;
    };

    // The full check, not quick_check: that one leaves out whether the key index matches the rows,
    // and with a damaged index a flush would add a second row for a key instead of replacing its
    // row, so that the old value came back at the next start. The store is small; this is cheap.
    std::vector<std::vector<std::string>> check;
    if (int rc = query("PRAGMA integrity_check", check); rc != SQLITE_OK) return error_result(rc);
    if (check.empty() || check[0].empty() || check[0][0] != "ok") {
        reason = "damaged: " + (check.empty() || check[0].empty() ? std::string("?") : check[0][0]);
        return OpenResult::bad_file;
    }

    std::vector<std::vector<std::string>> objects;
    if (int rc = query("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\' ORDER BY name",
                       objects);
        rc != SQLITE_OK)
        return error_result(rc);
    if (objects.empty()) {
        // A new (or empty) file: make it a store.
        if (int rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            reason = std::string("cannot create the settings table: ") + sqlite3_errmsg(db_);
            return is_busy(rc) ? OpenResult::busy : OpenResult::unavailable;
        }
    } else {
        if (objects.size() != 1 || objects[0][0] != "table" || objects[0][1] != "settings") {
            reason = "holds other data than settings (";
            for (std::size_t i = 0; i < objects.size(); ++i)
                reason += (i ? ", " : "") + objects[i][0] + " " + objects[i][1];
            reason += ")";
            return OpenResult::bad_file;
        }
        // table_info: cid, name, type, notnull, dflt_value, pk
        std::vector<std::vector<std::string>> columns;
        if (int rc = query("PRAGMA table_info(settings)", columns); rc != SQLITE_OK)
            return error_result(rc);
        bool shape_ok = columns.size() == std::size(kColumns);
        for (std::size_t i = 0; shape_ok && i < columns.size(); ++i)
            shape_ok = columns[i][1] == kColumns[i].name &&
                       equal_no_case(columns[i][2], kColumns[i].type) &&
                       (columns[i][5] == "1") == (i == 0);
        if (!shape_ok) {
            reason = "its settings table has unknown columns";
            return OpenResult::bad_file;
        }
    }
    // A rollback journal rather than a write-ahead log: each commit opens the journal beside the
    // file, so a store whose file or folder vanished fails its flush instead of writing into a
    // file nobody will read again. FULL sync keeps the last flush through a power cut as well.
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // No page reaches the file before the flush commits: a journal of the store's own without the
    // first page then records the file as it still is, which is how it is told from a foreign one.
    sqlite3_exec(db_, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
    return OpenResult::ok;
}

SettingsStore::OpenResult SettingsStore::read_rows(std::vector<Row>& rows, std::string& reason) {
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT key, type, int_value, float_value, text_value FROM settings", -1, &select,
        nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(select)) != SQLITE_ROW) break;
        Row row;
        if (sqlite3_column_type(select, 0) != SQLITE_NULL &&
            decode_row(select, row.entry.type, row.entry.int_value, row.entry.float_value,
                       row.entry.text)) {
            row.key = column_string(select, 0);
            rows.push_back(std::move(row));
        } else {
            ++skipped_rows_;
        }
    }
    OpenResult result = OpenResult::ok;
    if (rc != SQLITE_DONE) {
        reason = std::string("cannot read: ") + sqlite3_errmsg(db_);
        result = is_busy(rc) ? OpenResult::busy
                             : is_damage(rc) ? OpenResult::bad_file : OpenResult::unavailable;
    }
    sqlite3_finalize(select);
    return result;
}

bool SettingsStore::prepare_statements(std::string& reason) {
    struct {
        sqlite3_stmt** statement;
        const char* sql;
    } const statements[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_,
         "INSERT OR REPLACE INTO settings(key, type, int_value, float_value, text_value) "
         "VALUES (?1, ?2, ?3, ?4, ?5)"},
        {&clear_, "DELETE FROM settings"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr) !=
            SQLITE_OK) {
            reason = std::string("cannot prepare statements: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

bool SettingsStore::move_aside(const std::string& reason, std::string& error) {
    close_connection();
    std::string base = path_.string() + ".corrupt-" + timestamp_now();
    fs::path target = base;
    for (int n = 2; path_exists(target) && n < 10000; ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        error = reason + ", and it cannot be moved aside to " + target.string() + ": " +
                ec.message();
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        fs::path companion = with_suffix(path_, suffix);
        if (!path_exists(companion)) continue;
        fs::rename(companion, with_suffix(target, suffix), ec);
        if (ec) {
            error = reason + "; moved it to " + target.string() + " but cannot move " +
                    companion.string() + ": " + ec.message();
            return false;
        }
    }
    log_.warning("STORE: " + path_.string() + " is not a usable settings store (" + reason +
                 "); moved it to " + target.string() + " and starting with an empty store");
    problems_.push_back({Trouble::moved_aside, reason + "; moved to " + target.string()});
    return true;
}

// Before SQLite sees them: opening the file would apply them.
void SettingsStore::set_aside_foreign_companions() {
    for (const ForeignCompanion& foreign : foreign_companions(path_)) {
        std::string base = foreign.file.string() + ".foreign-" + timestamp_now();
        fs::path target = base;
        for (int n = 2; path_exists(target) && n < 10000; ++n) target = base + "-" + std::to_string(n);
        std::error_code ec;
        fs::rename(foreign.file, target, ec);
        if (ec)
            log_.error("STORE: " + foreign.file.string() + " does not belong to the store (" + foreign.why +
                       ") and cannot be set aside: " + ec.message());
        else
            log_.warning("STORE: " + foreign.file.string() + " does not belong to the store (" + foreign.why +
                         "); set it aside as " + target.string() + ", not applied");
    }
}

void SettingsStore::close_connection() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &clear_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace rm
