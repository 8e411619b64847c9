/*
 * Appends lines to an in-memory log and, with echo on, prints them to stderr.
 */
#include "engine/platform/log.hpp"

#include <cstdio>

namespace eng {

Log& Log::instance() {
    static Log log;
    return log;
}

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (echo_) {
        // A string_view need not end in a null, so its length is passed explicitly.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                     static_cast<int>(text.size()), text.data());
    }
}

bool Log::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text == text) return true;
    return false;
}

}  // namespace eng
