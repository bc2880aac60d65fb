#pragma once
// The debug log: one line per message, to stderr, to a log file in the data folder, and kept in
// memory so that tests and scenario checks can read what was said.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace rm {

enum class LogLevel { debug, info, warning, error };

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Writes to FILE from now on (the folder must exist); false and a stderr line if it cannot.
    // Each opening starts a new run's file: the earlier runs' are kept as FILE.1 (the last one) to
    // FILE.3, and a run's file stops at kMaxFileBytes with a line that says so.
    bool open_file(const std::filesystem::path& file);
    void set_echo(bool to_stderr) { echo_ = to_stderr; }
    void set_min_level(LogLevel level) { min_level_ = level; }

    void write(LogLevel level, std::string_view line);
    void debug(std::string_view line) { write(LogLevel::debug, line); }
    void info(std::string_view line) { write(LogLevel::info, line); }
    void warning(std::string_view line) { write(LogLevel::warning, line); }
    void error(std::string_view line) { write(LogLevel::error, line); }

    // Lines kept in memory, oldest first; at most kMemoryLines are kept.
    const std::deque<std::string>& lines() const { return lines_; }
    // Total number of lines ever written; stays correct after old lines were dropped.
    std::size_t line_count() const { return count_; }
    // Index of the first line still kept in memory (line numbers count from 0 at start).
    std::size_t first_kept() const { return count_ - lines_.size(); }
    // First kept line at or after line number FROM that contains TEXT; -1 if none.
    long find_since(std::size_t from, std::string_view text) const;

    static constexpr std::size_t kMemoryLines = 20000;
    static constexpr int kKeptRuns = 3;
#ifdef __EMSCRIPTEN__
    static constexpr std::size_t kMaxFileBytes = 256u << 10;  // the browser keeps the files in its small storage
#else
    static constexpr std::size_t kMaxFileBytes = 4u << 20;
#endif

    // LINE as the log writes it: line breaks as spaces, other control characters and bytes that
    // are not UTF-8 as \xNN.
    static std::string printable(std::string_view line);
    // TEXT cut to at most MAX_BYTES, never inside a UTF-8 character; REST_NOTE, when given, says
    // how much was left out ("... (N bytes more)"), or is empty when nothing was.
    static std::string_view shortened(std::string_view text, std::size_t max_bytes, std::string* rest_note = nullptr);
    // The longest message kept whole; the rest of a longer one is left out with a note.
    static constexpr std::size_t kMaxLineBytes = 16384;

private:
    static void rotate(const std::filesystem::path& file);
    void write_file(LogLevel level, const std::string& text);

    std::FILE* file_ = nullptr;
    std::size_t file_bytes_ = 0;  // written to file_ in this run
    bool echo_ = true;
    LogLevel min_level_ = LogLevel::debug;
    std::deque<std::string> lines_;
    std::size_t count_ = 0;
};

const char* to_string(LogLevel level);

}  // namespace rm
