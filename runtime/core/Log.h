#pragma once
// Information and warning lines. They go to standard error unless a sink
// captures them; tests read the captured lines because some are behaviour.
#include <functional>
#include <string>
#include <vector>

namespace rt {

enum class LogLevel { Info, Warning };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    // Writes an information line.
    void info(const std::string& text) { write(LogLevel::Info, text); }
    // Writes a warning line.
    void warning(const std::string& text) { write(LogLevel::Warning, text); }
    // Replaces the destination; an empty sink restores standard error.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Silences standard error output (the sink, if any, still receives lines).
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    void write(LogLevel level, const std::string& text);
    Sink sink_;
    bool quiet_ = false;
};

// Keeps every line written while it is installed as the sink.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    const std::vector<LogLine>& lines() const { return lines_; }
    // True when some captured line contains the text.
    bool contains(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

}  // namespace rt
