#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// The engine's log: the last `capacity()` lines are captured (tests and the script runner read
/// them; older ones are dropped and counted) and, when echo is on, error lines are written to
/// standard error, and information lines too when their echo is on as well (`--verbose`).
class Log {
public:
    /// Lines kept by default: hours of play, a few MB at most.
    static constexpr std::size_t kDefaultCapacity = 10000;

    /// One for the program: a log sink that code without an engine at hand (loaders, tests) can
    /// write to.
    static Log& instance();
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);
    /// The kept lines, oldest first; the first is line number `dropped()` (from 0).
    const std::deque<LogLine>& lines() const { return lines_; }
    /// Lines trimmed from the front since the last `clear`.
    std::size_t dropped() const { return dropped_; }
    /// Every line written since the last `clear`, kept or dropped.
    std::size_t written() const { return dropped_ + lines_.size(); }
    std::size_t capacity() const { return capacity_; }
    /// Keeps at most `lines` lines (at least 1) from now on, trimming at once.
    void setCapacity(std::size_t lines);
    void clear() {
        lines_.clear();
        dropped_ = 0;
    }
    /// Echoes every line (information ones too) or none.
    void setEcho(bool on) { echo_ = echoInfo_ = on; }
    /// Echoes error lines, and information lines only when `info` is true.
    void setEcho(bool on, bool info) {
        echo_ = on;
        echoInfo_ = on && info;
    }
    bool contains(std::string_view text) const;

private:
    void trim();

    std::deque<LogLine> lines_;
    std::size_t dropped_ = 0;
    std::size_t capacity_ = kDefaultCapacity;
    bool echo_ = false, echoInfo_ = false;
};

inline void logInfo(std::string_view t) {
    Log::instance().info(t);
}
inline void logError(std::string_view t) {
    Log::instance().error(t);
}

}  // namespace eng
