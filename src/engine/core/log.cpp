#include "engine/core/log.h"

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

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::open_file(const std::filesystem::path& file) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(file.c_str(), "a");
    if (!file_) {
        std::fprintf(stderr, "LOG: cannot open log file %s\n", file.c_str());
        return false;
    }
    return true;
}

void Log::write(LogLevel level, std::string_view line) {
    if (level < min_level_) return;
    // One message is one line: a message with line breaks is folded so that readers of the log
    // never see half a message.
    std::string text(line);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (echo_) std::fprintf(stderr, "%s: %s\n", to_string(level), text.c_str());
    if (file_) {
        std::fprintf(file_, "%s: %s\n", to_string(level), text.c_str());
        std::fflush(file_);
    }
    lines_.push_back(std::move(text));
    ++count_;
    if (lines_.size() > kMemoryLines) lines_.pop_front();
}

long Log::find_since(std::size_t from, std::string_view text) const {
    std::size_t start = from < first_kept() ? first_kept() : from;
    for (std::size_t i = start; i < count_; ++i)
        if (lines_[i - first_kept()].find(text) != std::string_view::npos) return static_cast<long>(i);
    return -1;
}

}  // namespace rm
