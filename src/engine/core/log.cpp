#include "engine/core/log.h"

#include <cstring>

namespace rm {

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return "DEBUG";
        case LogLevel::info: return "INFO";
        case LogLevel::warning: return "WARNING";
        case LogLevel::error: return "ERROR";
    }
    return "?";
}

namespace {

namespace fs = std::filesystem;

// The length of the well-formed UTF-8 character at the start of S that is not a control
// character (U+0080 to U+009F are), or 0.
std::size_t printable_utf8(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    if (n == 0 || s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    if (c == 0xC2 && b(1) <= 0x9F) return 0;
    return n;
}

}  // namespace

std::string Log::printable(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '\n' || c == '\r') {
            out += ' ';
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? printable_utf8(line.substr(i)) : 0) {
            out.append(line.substr(i, n));
            i += n;
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        }
    }
    return out;
}

std::string_view Log::shortened(std::string_view text, std::size_t max_bytes, std::string* rest_note) {
    if (rest_note) rest_note->clear();
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    // Not inside a character: back to the start of the one the cut would split.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    if (rest_note) *rest_note = "... (" + std::to_string(text.size() - cut) + " bytes more)";
    return text.substr(0, cut);
}

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::rotate(const fs::path& file) {
    std::error_code ec;
    // Only a log file of our own moves: a link (to /dev/null, say) or a device stays as it is.
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return;
    auto kept = [&](int n) {
        fs::path p = file;
        p += "." + std::to_string(n);
        return p;
    };
    fs::remove(kept(kKeptRuns), ec);
    for (int n = kKeptRuns - 1; n >= 1; --n) fs::rename(kept(n), kept(n + 1), ec);
    fs::rename(file, kept(1), ec);
}

bool Log::open_file(const fs::path& file) {
    if (file_) std::fclose(file_);
    rotate(file);
    file_ = std::fopen(file.c_str(), "a");
    file_bytes_ = 0;
    if (!file_) {
        std::fprintf(stderr, "LOG: cannot open log file %s\n", file.c_str());
        return false;
    }
    return true;
}

void Log::write(LogLevel level, std::string_view line) {
    if (level < min_level_) return;
    // One message is one line: a message with line breaks is folded so that readers of the log
    // never see half a message, and control characters (from a player's text, say) are written
    // as \xNN so that they never reach a terminal that shows the log.
    std::string rest;
    std::string text = printable(shortened(line, kMaxLineBytes, &rest)) + rest;
    if (echo_) std::fprintf(stderr, "%s: %s\n", to_string(level), text.c_str());
    if (file_) write_file(level, text);
    lines_.push_back(std::move(text));
    ++count_;
    if (lines_.size() > kMemoryLines) lines_.pop_front();
}

void Log::write_file(LogLevel level, const std::string& text) {
    const std::size_t bytes = std::strlen(to_string(level)) + 3 + text.size();
    if (file_bytes_ + bytes > kMaxFileBytes) {
        // The file of one run stays bounded; the lines still go to the terminal and to memory.
        std::fprintf(file_, "WARNING: LOG: this run's log file reached %zu KB; later lines are not written to it\n",
                     kMaxFileBytes >> 10);
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    std::fprintf(file_, "%s: %s\n", to_string(level), text.c_str());
    std::fflush(file_);
    file_bytes_ += bytes;
}

long Log::find_since(std::size_t from, std::string_view text) const {
    std::size_t start = from < first_kept() ? first_kept() : from;
    for (std::size_t i = start; i < count_; ++i)
        if (lines_[i - first_kept()].find(text) != std::string_view::npos) return static_cast<long>(i);
    return -1;
}

}  // namespace rm
