#pragma once
// The Expert computer level: it plays the seat to move by looking ahead on a
// copy of the match. Every legal move is carried out on the copy and the
// position it leaves is weighed by what the next rolls of every seat can do,
// with each seat's die as it really draws (the values left out for its own
// pieces, the forced six). A move that earns another roll is weighed by the
// best answer to each value of that roll. The Expert draws nothing from the
// match's dice and has no chance of its own: the same state gets the same move.
#include <cstdint>

#include "rules/Rules.h"

namespace rules {

// The computer levels a seat can be played at.
enum class Level : uint8_t { Normal = 0, Expert = 1 };

// What the Expert's weighing counts, per piece unless said otherwise; the
// defaults are the ones tuned by simulation against the Normal computer.
struct ExpertWeights {
    double out = 14;          // a piece out of its yard
    double step = 1;          // each step of a piece's score
    double column = 8;        // a piece in its home column, where nothing can capture it
    double home = 12;         // a piece in its final box
    double safe = 2;          // a piece on a safe square of the track
    double risk = 1.1;        // the share of a piece's worth lost when it may be captured before its next turn
    double others = 0.6;      // how much the other seats' worth counts against the seat's own
    double leader = 0.5;      // of that, the share given to the leading other seat alone
    double again = 4;         // another roll still to come where the look-ahead stops, in steps
    int depth = 2;            // rolls of the seat looked at: the one in play and, after a move that rolls again, the next
};

// The chance of each value (index 1..6) of the next roll of turn index `turn`,
// as drawValue would draw it from `state` (its own landings left out, the forced six).
struct DieOdds {
    double p[kDieFaces + 1] = {};
};
DieOdds dieOdds(const MatchState& state, int turn);

// The Expert's move for the seat to move with the value in play: one of the
// moves of movablePieces (a Pass only when no piece can move).
Move expertMove(const MatchState& state, const ExpertWeights& weights = {});

// The move of the seat to move, played at `level`: the Normal computer's own
// (as chooseMove plays a computer seat) or the Expert's.
Move levelMove(const MatchState& state, Level level, const Occupancy* occupancy = nullptr);

}  // namespace rules
