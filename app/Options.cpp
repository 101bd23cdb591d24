#include "Options.h"

#include <cstdlib>
#include <cstring>

namespace {

bool toInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Seconds in [lo, hi]; `lo` itself only when `loIncluded`.
bool toSeconds(const char* s, double lo, bool loIncluded, double hi, double& out) {
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (!end || *end || v > hi || v < lo || (!loIncluded && v == lo)) return false;
    out = v;
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: ludo [--headless] [--screen NAME] [--step SECONDS] [--screenshot FILE.png] [--size WxH]\n"
           "            [--autoplay] [--mode computer|local] [--seats 2-4] [--colour BLUE|RED|GREEN|YELLOW]\n"
           "            [--matches M] [--seed S] [--quit-after SECONDS] [--overlay]\n";
}

std::optional<AppOptions> parseOptions(int argc, char** argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        long n = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--overlay") o.overlay = true;
        else if (a == "--mode") {
            const char* v = value("computer or local");
            if (!v) return std::nullopt;
            o.mode = v;
            if (o.mode != "computer" && o.mode != "local") { error = "--mode takes computer or local"; return std::nullopt; }
        } else if (a == "--seats") {
            const char* v = value("a count");
            if (!v || !toInt(v, 2, 4, n)) { error = "--seats takes 2, 3 or 4"; return std::nullopt; }
            o.seats = int(n);
        } else if (a == "--colour" || a == "--color") {
            const char* v = value("a colour");
            if (!v) return std::nullopt;
            o.colour = v;
            if (o.colour != "BLUE" && o.colour != "RED" && o.colour != "GREEN" && o.colour != "YELLOW") {
                error = "--colour takes BLUE, RED, GREEN or YELLOW";
                return std::nullopt;
            }
        } else if (a == "--matches") {
            const char* v = value("a count");
            if (!v || !toInt(v, 1, 100000000, n)) { error = "--matches takes a positive count"; return std::nullopt; }
            o.matches = int(n);
        } else if (a == "--seed") {
            const char* v = value("a number");
            if (!v) return std::nullopt;
            char* end = nullptr;
            unsigned long long s = std::strtoull(v, &end, 10);
            if (!end || *end) { error = "--seed takes a whole number"; return std::nullopt; }
            o.seed = s;
        } else if (a == "--screen") {
            const char* v = value("a screen name");
            if (!v) return std::nullopt;
            o.screen = v;
        } else if (a == "--step") {
            const char* v = value("seconds");
            if (!v || !toSeconds(v, 0, true, 36000, o.step)) { error = "--step takes seconds"; return std::nullopt; }
        } else if (a == "--quit-after") {
            const char* v = value("seconds");
            if (!v || !toSeconds(v, 0, false, 1e9, o.quitAfter)) { error = "--quit-after takes seconds"; return std::nullopt; }
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--size") {
            const char* v = value("WxH");
            if (!v) return std::nullopt;
            const char* x = std::strchr(v, 'x');
            long w = 0, h = 0;
            if (!x || !toInt(std::string(v, x).c_str(), 16, 8192, w) || !toInt(x + 1, 16, 8192, h)) {
                error = "--size takes WxH, e.g. 1080x1920";
                return std::nullopt;
            }
            o.width = int(w);
            o.height = int(h);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}
