#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// The engine's log: every line is captured (tests and the script runner read it) and, when
/// echo is on, written to standard error.
class Log {
public:
    /// One for the program: a log sink that code without an engine at hand (loaders, tests) can
    /// write to.
    static Log& instance();
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);
    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void setEcho(bool on) { echo_ = on; }
    bool contains(std::string_view text) const;

private:
    std::vector<LogLine> lines_;
    bool echo_ = false;
};

inline void logInfo(std::string_view t) { Log::instance().info(t); }
inline void logError(std::string_view t) { Log::instance().error(t); }

}  // namespace eng
