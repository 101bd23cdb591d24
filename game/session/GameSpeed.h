#pragma once
// The speed setting of matches on this device (GameObj::gameSpeed): what the
// settings and the pause screen offer, and how a choice is kept.
#include <cstdint>
#include <string>

namespace rt {
class Runtime;
}

class GameSpeed {
public:
    // The speed after `speed` for a button that steps through them: 1, 2, 4, then 1 again.
    static int32_t next(int32_t speed);
    // As a button shows it: "1×", "2×" or "4×".
    static std::string label(int32_t speed);
    // The speed matches run at now: the run's own (--speed) or the chosen one.
    static int32_t current();
    // Makes `speed` the session's and saves it (a run's own speed gives way to it); false, changing nothing, for
    // one that is none of 1, 2 and 4.
    static bool choose(rt::Runtime& runtime, int32_t speed);
};
