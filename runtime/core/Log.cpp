#include "core/Log.h"

#include <cstdio>

namespace rt {

namespace {
const char* tagOf(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info]";
        case LogLevel::Warning: return "[warn]";
        case LogLevel::Error: return "[error]";
    }
    return "[?]";
}
}  // namespace

void Log::write(LogLevel level, const std::string& text) {
    LogLine line{level, text};
    if (sink_) sink_(line);
    // Where the program writes its diagnostics to standard error (besides
    // the command line's own "ludo: ..." lines for what it refuses).
    else if (!quiet_) std::fprintf(stderr, "%s %s\n", tagOf(level), text.c_str());
}

LogCapture::LogCapture(Log& log) : log_(log), previous_(log.sink()) {
    log_.setSink([this](const LogLine& line) {
        lines_.push_back(line);
        if (previous_) previous_(line);
    });
}

LogCapture::~LogCapture() { log_.setSink(std::move(previous_)); }

bool LogCapture::contains(const std::string& text) const { return levelOf(text).has_value(); }

std::optional<LogLevel> LogCapture::levelOf(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return l.level;
    return std::nullopt;
}

}  // namespace rt
