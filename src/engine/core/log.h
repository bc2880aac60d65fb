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

    // Appends to FILE from now on (the folder must exist); false and a stderr line if it cannot.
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

private:
    std::FILE* file_ = nullptr;
    bool echo_ = true;
    LogLevel min_level_ = LogLevel::debug;
    std::deque<std::string> lines_;
    std::size_t count_ = 0;
};

const char* to_string(LogLevel level);

}  // namespace rm
