#pragma once
// Information, warning and error lines. They go to standard error unless a
// sink captures them; tests read the captured lines because some are behaviour.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// Info: what happened. Warning: something failed and the game goes on without
// it. Error: what was asked for cannot be done (no window, no picture written).
enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    // Writes a line at `level`.
    void write(LogLevel level, const std::string& text);
    // Writes an information line.
    void info(const std::string& text) { write(LogLevel::Info, text); }
    // Writes a warning line.
    void warning(const std::string& text) { write(LogLevel::Warning, text); }
    // Writes an error line.
    void error(const std::string& text) { write(LogLevel::Error, text); }
    // Replaces the destination; an empty sink restores standard error.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // The destination in use; empty while lines go to standard error.
    const Sink& sink() const { return sink_; }
    // Silences standard error output (the sink, if any, still receives lines).
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    Sink sink_;
    bool quiet_ = false;
};

// Keeps every line written to the log while it lives, and passes each on to
// the sink it found installed; when it ends, that sink is back. Captures nest
// as scopes do: every capture alive sees every line, and they end in reverse order.
// A capture must end before its log.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // True when some captured line contains the text.
    bool contains(const std::string& text) const;
    // The level of the first captured line that contains the text; none when no line does.
    std::optional<LogLevel> levelOf(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    Log& log_;
    Log::Sink previous_;
    std::vector<LogLine> lines_;
};

}  // namespace rt
