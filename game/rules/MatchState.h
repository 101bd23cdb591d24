#pragma once
// A match as a value: everything needed to go on from where it stands. The
// animated game, the simulator and a server all hold one and change it only
// through the functions of Rules.h.
#include <array>
#include <cstdint>

#include "rules/Board.h"
#include "rules/DiceRandom.h"

namespace rules {

enum class SeatKind : uint8_t { Human, Computer };

struct PieceState {
    int8_t score = 0;   // 0 on the start square .. 56 in the final box; 0 in the yard
    bool out = false;   // has left the yard (a finished piece stays out)
    uint32_t arrival = 0;  // when it reached its square: the earliest arrival on a square is its first piece
    bool inColumn() const { return score >= kFirstColumnScore; }
    bool home() const { return score == kHomeScore; }
    bool operator==(const PieceState&) const = default;
};

struct SeatState {
    SeatKind kind = SeatKind::Human;
    bool removed = false;  // taken out of the match: its pieces are off the board
    int32_t rolls = 0;     // the forced six's counter: values drawn since the match began or the last forced six
    std::array<PieceState, kPiecesPerSeat> pieces{};
    bool operator==(const SeatState&) const = default;
};

struct MatchState {
    bool computerMatch = false;  // turn index 0 is the player, the others the computer; the first seat home ends it
    int8_t seats = 4;            // seats in play, 2..4 (their board seats: turnOrder)
    int8_t turn = 0;             // the turn index to move (may stand at -1 between a step back and the next seat)
    int8_t value = 1;            // the value in play
    int8_t playing = 4;          // seats still playing: lowered when one finishes or is removed
    int8_t ranked = 0;           // entries of `ranking`
    bool over = false;
    std::array<int8_t, kSeats> ranking{};  // turn indices, first finisher first
    std::array<SeatState, kSeats> seat{};  // by board seat - 1 (seats not in play stay in their yards)
    DiceRandom random;
    uint32_t arrivals = 0;  // the last arrival stamp given
    // What the match has done so far, for reports and for a match put back.
    int32_t turns = 0, moves = 0, captures = 0;

    SeatState& seatOf(int boardSeat) { return seat[size_t(boardSeat - 1)]; }
    const SeatState& seatOf(int boardSeat) const { return seat[size_t(boardSeat - 1)]; }
    bool operator==(const MatchState&) const = default;
};

// A piece by board seat 1..4 and number 0..3.
struct PieceId {
    int8_t seat = 0, piece = 0;
    bool valid() const { return seat >= 1 && seat <= kSeats && piece >= 0 && piece < kPiecesPerSeat; }
    bool operator==(const PieceId&) const = default;
};

}  // namespace rules
