/*
 * Keeps recent log lines in a queue and can copy them to standard error; write adds the line,
 * trims, then echoes.
 */
#include "engine/base/log.hpp"

#include <cstdio>

namespace eng {

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    trim();
    if (echo_ && (level == LogLevel::Error || echoInfo_)) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
}

void Log::setCapacity(std::size_t lines) {
    // At least one, so a line just written survives its own trim.
    capacity_ = lines > 0 ? lines : 1;
    trim();
}

void Log::trim() {
    while (lines_.size() > capacity_) {
        lines_.pop_front();
        ++dropped_;
    }
}

// Matches whole kept lines, not parts of them.
bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

}  // namespace eng
