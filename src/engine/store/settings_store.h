#pragma once
// The settings store: everything the game remembers between runs, as a map from text keys to a
// 32-bit int, a 32-bit float or a text.
//
// Reads and writes touch memory only, so components may write keys every frame. The store writes
// its changes to an SQLite file by itself: tick() flushes them a little while after the first
// change, and the app flushes on pause and quit. A flush is one transaction, so a crash at any
// moment leaves the file holding the state before or after the last flush, never a mix.
//
// Types: each key holds exactly one type, the type of its last write. The two number types read as
// each other: an int read as a float is that number, a float read as an int is that number cut
// towards zero (and held to the int range, NaN as 0), with one log line for the key, so that a
// value an older version or a hand kept as the other type is not lost. A text read as a number,
// or a number as a text, gives that type's absent value (0, 0.0f or the empty text), exactly as
// if the key were absent. has() is true whatever the type. Writing a key with another type
// replaces its value and its type.
//
// Bad files: a store file that cannot be opened or is not a settings store is renamed to
// "<file>.corrupt-<YYYYmmdd-HHMMSS>[-N]" (with its journal, if any) and the store starts empty
// on a fresh file; nothing is ever deleted. Rows with unreadable values are skipped and left in
// the file.
//
// Files it may not use: a file that another program holds locked is waited for (a few seconds, see
// set_open_patience); one still locked, or one that may only be read (its or its folder's
// permissions), is never written over: the store plays on with what it could read and saves
// nothing this run (saving() is false). Every such trouble is kept for take_problems(), so that
// the game can tell the player.
//
// Writing in the background: with set_write_in_background(true) the timed flush of tick() hands a
// copy of the changed keys to a writer thread of the store's own and returns at once, so that a
// frame never waits for the disk; the map in memory stays what the game reads. What the writer
// met is taken in by a later tick (a failure is kept, logged and tried again exactly as a
// failed flush). flush(), open(), abandon() and the destructor first wait for a write under way,
// so the flushes on pause and quit are on disk when they return. Builds without threads (the
// browser's) always write at once.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <thread>
#include <vector>

// The browser's build has no threads: the store writes on the frame there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define RM_STORE_WRITER 0
#else
#define RM_STORE_WRITER 1
#endif

struct sqlite3;
struct sqlite3_stmt;

namespace rm {

class Log;

// What the player should hear of: the store's file could not be read or written.
enum class StoreTrouble : std::uint8_t {
    locked,       // held by another program when the game started: nothing is saved
    unreadable,   // there but could not be read (an I/O fault): nothing is saved
    read_only,    // may only be read: played with, nothing is saved
    not_saved,    // a flush failed (disk full, folder gone): changes kept, tried again
    saved_again,  // the first flush that worked after not_saved
    moved_aside,  // damaged or foreign: set aside, the store starts empty
};
struct SettingsStoreProblem {
    StoreTrouble trouble;
    std::string reason;  // in the log's words
};

class SettingsStore {
public:
    explicit SettingsStore(Log& log);
    ~SettingsStore();  // flushes pending changes, then closes the file
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens FILE, creating it and its folder if needed, and reads every key into memory. Changes
    // made before open() (or not yet flushed to a previously opened file) are kept and win over the
    // file's values. False only when no usable file could be had at all: the store then keeps
    // everything in memory and tick() keeps trying to reach the file.
    bool open(const std::filesystem::path& file);

    // Reads: an absent key reads as 0 / 0.0f / empty text, and so does a text read as a number or
    // a number as a text; a number of the other type is converted (see the top of this file).
    int get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    // The reference stays valid until the key is written again or delete_all() runs.
    const std::string& get_text(std::string_view key) const;
    bool has(std::string_view key) const;  // true for any type
    // How KEY is stored, or nothing when it is absent.
    std::size_t size() const { return entries_.size(); }
    enum class ValueType : std::uint8_t;
    std::optional<ValueType> type_of(std::string_view key) const;

    // Writes: memory only. Writing an existing key with its own type does not allocate (for texts:
    // while the new text fits the old one's capacity). Writing the value a key already holds
    // (bit for bit) is not a change and leaves the store clean.
    void set_int(std::string_view key, int value);
    void set_float(std::string_view key, float value);
    void set_text(std::string_view key, std::string_view value);
    // Removes every key; the next flush deletes every row before writing later changes.
    void delete_all();

    // NOW_S: the app's real time in seconds, monotonic. Flushes once flush_interval_s() has passed
    // since the store became dirty. After a failed flush the next try waits the interval (at least
    // kMinRetryDelayS), doubled after each further failure up to kMaxRetryDelayS, so that a lasting
    // fault logs rarely.
    void tick(double now_s);
    // Waits for a write under way on the writer thread, then writes every pending change in one
    // transaction on the caller's thread. On failure: false, one log line, the file
    // keeps its previous state and the changes stay pending for a later try. Before open(): false.
    bool flush();
    bool dirty() const { return delete_pending_ || !dirty_nodes_.empty(); }
    // Timed flushes go to the writer thread (see the top of this file). No effect in a build
    // without threads. Turning it off waits for a write under way.
    void set_write_in_background(bool on);
    bool writes_in_background() const { return background_; }
    // True while changes handed to the writer are not known to be on disk (their write is under
    // way, or done and not yet taken in by tick() or flush()).
    bool writing() const { return in_flight_; }
    // Writes handed to the writer so far, and those taken back as written.
    std::uint64_t writes_handed_over() const { return handed_over_; }
    std::uint64_t writes_acknowledged() const { return acknowledged_; }
    // Waits for a write under way and takes in how it went (a failure as a failed flush); the
    // frame never calls this. For a caller that must know what is on disk now.
    void settle() { take_in_write(true); }
    // For tests: run by the writer thread before each write it does (to hold it back).
    void set_writer_hook(std::function<void()> hook) { writer_hook_ = std::move(hook); }
    // Closes the file without writing what is pending, as a crash would; the store then lives in
    // memory only and never writes again. For restarts that must behave like a killed app.
    void abandon();
    void set_flush_interval(double seconds);  // negative counts as 0; default 1 s
    double flush_interval_s() const { return flush_interval_s_; }
    const std::filesystem::path& path() const { return path_; }

    // How long open() keeps trying a file another program holds locked; default 3 s.
    void set_open_patience(double seconds) { open_patience_s_ = seconds > 0.0 ? seconds : 0.0; }
    // False when this run saves nothing: the file could not be read (locked) or may not be
    // written (permissions). not_saving_reason() says which, for the log and the player.
    bool saving() const { return not_saving_reason_.empty(); }
    const std::string& not_saving_reason() const { return not_saving_reason_; }

    using Trouble = StoreTrouble;
    using Problem = SettingsStoreProblem;
    // The troubles met since the last call, oldest first; each is given out once.
    std::vector<Problem> take_problems() { return std::exchange(problems_, {}); }

    // The longest path (absolute, symbolic links followed) the store's file may have: SQLite keeps
    // the file's and its journal's full names in buffers of a fixed size. A longer one is refused
    // at open with a line saying so.
    static constexpr std::size_t kMaxPathBytes = 504;
    // Why FILE cannot be the store's file, or empty if it can (only its length is judged).
    static std::string why_path_unusable(const std::filesystem::path& file);

    static constexpr double kMinRetryDelayS = 1.0;
    static constexpr double kMaxRetryDelayS = 60.0;

    // How a value is stored; the numbers are the file's type column.
    enum class ValueType : std::uint8_t { int32 = 1, float32 = 2, text = 3 };

private:
    // Lets find() take a std::string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    struct Entry {
        ValueType type = ValueType::int32;
        bool dirty = false;  // changed since the last successful flush; then in dirty_nodes_
        mutable bool read_as_other_number = false;  // the log has said so once
        std::int32_t int_value = 0;
        float float_value = 0.0f;
        std::string text;
    };
    using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    using Node = Map::value_type;
    // One row read from the file while opening it.
    struct Row {
        std::string key;
        Entry entry;
    };
    enum class OpenResult { ok, bad_file, unavailable, busy };

    const Entry* find(std::string_view key, ValueType type) const;
    void note_other_number(const Node& node, const char* read_as) const;
    Node& slot_for_write(std::string_view key, ValueType type, bool& changed);
    void mark_dirty(Node& node);

    OpenResult connect(std::vector<Row>* rows, std::string& error);
    OpenResult connect_patiently(std::vector<Row>* rows, std::string& error);
    void stop_saving(Trouble trouble, std::string reason);
    OpenResult try_open(std::vector<Row>* rows, std::string& reason);
    OpenResult check_schema(std::string& reason);
    OpenResult read_rows(std::vector<Row>& rows, std::string& reason);
    bool prepare_statements(std::string& reason);
    bool move_aside(const std::string& reason, std::string& error);
    void set_aside_foreign_companions();
    void close_connection();
    bool write_pending(std::string& error);
    bool write_rows(const std::vector<Row>& rows, bool clear, std::string& error);
    bool write_one(const std::string& key, const Entry& entry, std::string& error);
    bool begin_write(bool clear, std::string& error);
    bool end_write(bool ok, std::string& error);
    void note_flush_done(std::size_t written, bool cleared);
    bool reach_file();
    void hand_over();
    void take_in_write(bool wait);
    void writer_loop();
    void stop_writer();
    bool step(sqlite3_stmt* statement, const char* what, std::string& error);
    void note_flush_failure(const std::string& error);
    double retry_delay_s() const;
    void reserve_dirty_capacity();

    Log& log_;
    std::filesystem::path path_;
    Map entries_;
    // Entries changed since the last flush. Map nodes never move, so the pointers stay valid until
    // the entry is erased (only delete_all and open erase, and both clear or prune this list).
    // Its capacity is kept at least the number of keys, so marking an existing key never allocates.
    std::vector<Node*> dirty_nodes_;
    bool delete_pending_ = false;  // delete_all() ran since the last flush

    double flush_interval_s_ = 1.0;
    std::optional<double> now_s_;          // time of the last tick, once there was one
    std::optional<double> dirty_since_s_;  // when the store became dirty, or the last failed try
    int failed_flushes_ = 0;               // failures in a row
    std::size_t skipped_rows_ = 0;         // unreadable rows met while opening
    double open_patience_s_ = 3.0;
    std::string not_saving_reason_;        // empty while the store saves
    std::string read_only_reason_;         // set by try_open for a file it may only read
    std::vector<Problem> problems_;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;

    // The writer thread. While in_flight_ the connection above belongs to it; the frame's thread
    // touches the connection only once the write is taken in.
    struct Job {
        std::vector<Row> rows;
        bool clear = false;
        bool ok = false;
        std::string error;
    };
    bool background_ = false;
    bool in_flight_ = false;  // frame thread only
    std::uint64_t handed_over_ = 0;
    std::uint64_t acknowledged_ = 0;
    std::function<void()> writer_hook_;
    Job job_;  // the writer's while job_ready_, the frame thread's once job_done_
    std::mutex writer_mutex_;
    std::condition_variable writer_wake_;
    std::condition_variable writer_finished_;
    bool job_ready_ = false;
    bool job_done_ = false;
    bool writer_stop_ = false;
    std::thread writer_;
};

}  // namespace rm
