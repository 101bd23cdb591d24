#include "core/Log.h"

#include <cstdio>

namespace rt {

void Log::write(LogLevel level, const std::string& text) {
    LogLine line{level, text};
    if (sink_) sink_(line);
    if (!sink_ && !quiet_) std::fprintf(stderr, "%s %s\n", level == LogLevel::Info ? "[info]" : "[warn]", text.c_str());
}

LogCapture::LogCapture(Log& log) {
    log.setSink([this](const LogLine& line) { lines_.push_back(line); });
}

bool LogCapture::contains(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace rt
