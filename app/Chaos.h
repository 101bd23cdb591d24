#pragma once
// What an impatient player does while a match runs, at random moments: taps
// anywhere and on anything, the back, Home and Menu keys, the app sent to the
// background and back, pauses mid-walk, seats removed, restarts, and leaving
// for the menu. Every choice comes from the seeded generator it is given, so
// a run replays exactly.
#include <string>
#include <vector>

#include "core/Random.h"

namespace rt {
class Runtime;
}

namespace autoplay {

class Chaos {
public:
    explicit Chaos(rt::Random& choice) : choice_(choice) {}

    // Maybe does one thing (about one loop in `every`); what it did, in words, or empty.
    std::string maybeAct(rt::Runtime& rt, int every = 300);
    // The match looks stuck: does what a player would to go on (resume, say
    // no, come back to the app); false when nothing is left to try, with
    // `what` naming a way out that something covers, if any.
    bool unstick(rt::Runtime& rt, std::string& what);
    // Forgets planned taps (a new screen has none of their objects).
    void forget() { planned_.clear(); }
    long actions() const { return actions_; }

private:
    struct Planned {
        std::string path;  // an object to tap, or "resume-app"
        int loopsLeft;
    };
    bool tapPath(rt::Runtime& rt, const std::string& path, std::string* covered = nullptr);
    std::string plan(std::vector<std::string> paths);
    rt::Random& choice_;
    std::vector<Planned> planned_;
    std::vector<int> keysDown_;  // keys pressed on the last action, released on the next loop
    bool appPaused_ = false;
    long actions_ = 0;
};

}  // namespace autoplay
