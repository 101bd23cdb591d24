#pragma once
// Whole matches on the rules alone: no screen, no tweens, no frames. For the
// same seed, mode, seats and colour a run plays exactly the matches that
// autoplay plays through the screens (the same dice, the same choices for
// the people), and reports them in the same lines, without what only
// animation has (frames and game time).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Autoplay.h"

namespace simulate {

struct Options {
    std::string mode = "computer";  // "computer" or "local"
    int seats = 4;
    std::string colour;  // the player's colour against the computer; empty: the session's
    std::vector<std::string> names;  // local players' names, in order; empty: the session's
    int matches = 1;
    uint64_t seed = 1;
    bool checkRules = true;  // check the rules' invariants after every turn
    // The level that plays each seat, by turn index (0 Normal, 1 Expert); empty:
    // the player's seat picks as autoplay's finger does, the computer's as the Normal computer.
    std::vector<int> levels;
};

// Plays `options.matches` matches, reporting each; stops at the first that
// breaks an invariant or does not end. False when one did.
bool run(const Options& options, const std::function<void(const autoplay::MatchResult&)>& report);

}  // namespace simulate
