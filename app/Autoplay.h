#pragma once
// Plays whole matches through the real screen and input path, as fast as
// the machine allows: it taps a human seat's die and one of the marked
// pieces, and lets computer seats play themselves. After every frame with
// an event it checks the board's invariants.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt {
class Runtime;
class Random;
}

namespace autoplay {

struct Options {
    std::string mode = "computer";  // "computer" or "local"
    int seats = 4;
    std::string colour;             // the human's colour against the computer; empty: the session's
    int matches = 1;
    uint64_t seed = 1;
    bool skipIdle = true;           // jump over frames in which nothing is due
    bool checkInvariants = true;
    double maxGameSeconds = 4 * 3600;
    // Whole sessions: start on the splash screen, set each match up through
    // the selection screen's buttons, and leave each game over by its menu button.
    bool fromSplash = false;
    // With fromSplash: an impatient player besides (see Chaos.h), and every
    // match after the first with a mode, seat count and colour of its own.
    bool chaos = false;
    // Go on from the match kept in play, if there is one. The people's picks
    // then follow the seed and the turn, not the picks before, so that a match
    // stopped and resumed ends as one never stopped.
    bool resumable = false;
    // Each line also says the speed the match ran at and its length at that
    // speed (unscaled seconds): --speed was given.
    bool reportSpeed = false;
    // The level that plays each seat, by turn index (0 Normal, 1 Expert): the
    // people's seats tap the piece their level picks and the computer's play
    // at theirs. Empty: the people tap a marked piece at random and the
    // computer plays at the saved level.
    std::vector<int> levels;
    // Called after every frame with its game time (to pace a run).
    std::function<void(double)> afterFrame;
};

struct MatchResult {
    std::string mode;
    int seats = 0;
    std::vector<std::string> finishingOrder;  // colours shown, first finisher first
    int turns = 0, moves = 0, captures = 0;
    int winnerTurn = -1;  // the turn index of the first seat home (for a run's wins by seat); not in the line
    long frames = 0;  // frames actually run (idle ones skipped)
    bool animated = true;  // played through the screens; without them there are no frames and no game time
    double gameSeconds = 0;  // on the match's own clock, which the speed scales
    double unscaledSeconds = 0;  // as long as the match took at its speed
    // Of those, the time the match stood waiting for the taps of the seats
    // played here: the player's time, which no speed changes.
    double playerSeconds = 0;
    int speed = 0;  // the speed it ran at, when the line asks for it
    bool ok = true;
    bool left = false;   // left for the menu or restarted before its end (chaos)
    long chaosActions = 0;
    int resumedAtTurn = -1;  // the turn a kept match went on from; -1: a new match
    std::string error;   // the broken rule or the stall
    std::string event;   // what happened just before it
    long eventNumber = 0;  // events of this match up to the failure, chaos included
    std::vector<std::string> before;  // the events before it, oldest first
    std::string toJson() const;
};

// Sets the session up for a match of this mode, seat count and colour
// (empty: the session's), as the selection screen would.
void prepareSession(const std::string& mode, int seats, const std::string& colour);

// Taps for a human seat of the open match if it waits for a finger (its die,
// or one of its marked pieces); true when a tap was queued.
// With `levels` (by turn index), a marked piece is the one the seat's level picks.
bool actForHumans(rt::Runtime& rt, rt::Random& choice, const std::vector<int>& levels = {});

// Plays `options.matches` matches one after another on `rt` (whose screens
// must include "LudoBoard"), reporting each. Stops at the first failure.
// Returns false when a match broke an invariant or stalled.
bool run(rt::Runtime& rt, const Options& options, const std::function<void(const MatchResult&)>& report);

}  // namespace autoplay
