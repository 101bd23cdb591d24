#pragma once
// Every decision of a match, as functions over a MatchState. The ones that
// take a const state only answer; the ones that take a state to change carry
// out one step of the match. The animated game asks them and animates the
// answer; the simulator and a server run them alone.
#include <array>
#include <cstdint>
#include <string>

#include "rules/MatchState.h"

namespace rules {

struct Outcome;

// A match before its first turn: the seats of the count in play in their
// yards, turn index 0 to move, the value 1, and the dice from `random`.
MatchState newMatch(bool computerMatch, int seats, const DiceRandom& random);

// --- Where pieces stand -----------------------------------------------------

// The square piece `p` stands on: its yard square until it is out.
int squareOf(const MatchState& state, PieceId p);
// The seat takes part: in play for the seat count and not removed.
bool onBoard(const MatchState& state, int seat);
// The earliest arrival on `square` among the pieces on the board, leaving out
// seat `notSeat` (0: none left out); an invalid id when there is none.
PieceId firstOn(const MatchState& state, int square, int notSeat = 0);
// All four pieces of `seat` are in its final box.
bool seatHome(const MatchState& state, int seat);

// --- The die ------------------------------------------------------------------

// Die values still possible, in increasing order.
struct DieValues {
    int8_t count = 0;
    std::array<int8_t, kDieFaces> value{};
    static DieValues all();
    bool has(int v) const;
    void erase(int v);
};
// Leaves out the values that would carry a piece of turn index `turn` on the
// track exactly onto another of its own pieces ahead, unless that one stands on
// a safe square. Pieces past the track take no part.
void removeOwnLandings(const MatchState& state, int turn, DieValues& values);
// Counts a value drawn for `seat`; true when it must be a six: the seat has no
// piece out and seven values have been drawn since the match began or since
// its last forced six. The counter counts every value, pieces out or not.
bool countRoll(SeatState& seat);
// Draws the value of the seat to move: the exclusion (never leaving no value),
// a uniform draw (kept as it is with `keepValue`), then the forced six.
// Returns the value, which is also the state's.
int drawValue(MatchState& state, bool keepValue = false, DieValues* considered = nullptr);
// A local match passes over a seat that was removed or has all pieces home.
bool sitsOut(const MatchState& state, int turn);

// --- Moves ------------------------------------------------------------------------

// The pieces of turn index `turn` that may move with `value`, in piece order:
// with a six any piece in its yard too; the final box only by the exact count.
struct Candidates {
    int8_t count = 0;
    std::array<int8_t, kPiecesPerSeat> piece{};
};
Candidates movablePieces(const MatchState& state, int turn, int value);
// The candidate that moves with no choice asked: the only one, or the first
// when all stand on one square; -1 when the player picks.
int automaticPiece(const MatchState& state, int turn, const Candidates& candidates);

enum class MoveKind : uint8_t { Pass, Enter, Walk };
struct Move {
    MoveKind kind = MoveKind::Pass;
    int8_t piece = -1;
    bool operator==(const Move&) const = default;
};
// What moving piece `piece` of the seat to move means: out of the yard or a walk.
Move moveOf(const MatchState& state, int piece);

// The squares a move walks, one per step (an entry: the start square).
struct Path {
    int8_t count = 0;
    std::array<int8_t, kDieFaces> square{};
};
Path pathOf(const MatchState& state, PieceId p, Move move, int value);
// The piece a mover ending on its square captures: the first arrival there of
// another seat, unless the square is safe; an invalid id when none.
PieceId captureBy(const MatchState& state, PieceId mover);

// Where the pieces on the track stand, square by square in the order they
// arrived: kept up to date beside a match played without a screen, so that
// the questions of a turn need not look at every piece. Built from a state;
// `apply` follows play(); after any other change it is built again.
class Occupancy {
public:
    explicit Occupancy(const MatchState& state);
    void apply(const Outcome& outcome);
    // The track squares whose first piece is another seat's than `seat`.
    uint64_t others(int seat) const;
    // The first arrival on track square `square` of a seat other than `seat`.
    PieceId firstOther(int square, int seat) const;

private:
    void remove(int square, PieceId p);
    void add(int square, PieceId p);
    void refresh(int square);
    std::array<std::array<PieceId, kPieces>, kTrackSquares> on_{};
    std::array<uint8_t, kTrackSquares> count_{};
    std::array<uint64_t, kSeats + 1> first_{};  // entry s: the squares whose first piece is seat s's
    uint64_t taken_ = 0;
};

// --- The computer ---------------------------------------------------------------

// A selection's flags: once one candidate would capture or run home, every
// later one of the same selection scores 0.
struct ScoreFlags {
    bool killing = false, win = false;
};
// The computer's candidates of turn index `turn`: its pieces out, not home,
// that `value` does not carry past the final box.
Candidates computerCandidates(const MatchState& state, int turn, int value);
// The candidate the computer prefers: the highest score, the earlier one on a tie.
int bestCandidate(const MatchState& state, int turn, const Candidates& candidates, int value, ScoreFlags& flags,
                  const Occupancy* occupancy = nullptr);
// One candidate's score for the computer.
int candidateScore(const MatchState& state, PieceId p, int value, ScoreFlags& flags);
// The piece the computer picks among the candidates of turn index `turn`
// (its pieces out, not home, that `value` does not carry past the final box).
int computerPiece(const MatchState& state, int turn, int value, const Occupancy* occupancy = nullptr);
// The computer's move once it has picked `piece`: a six brings out the first
// piece still in its yard whatever was picked; otherwise the pick walks if it can.
Move computerMove(const MatchState& state, int turn, int piece, int value);
// The piece the computer plays for the seat to move with the value it rolled:
// a six brings out a piece while one is in its yard; else its pick, and with
// nothing to pick the first piece that moves (-1 when none does). Online
// rooms play a seat the computer holds by it, and test bots pick by it.
int computerChoice(const MatchState& state);
// The computer's move for the seat to move with the value in play, whichever
// seat that is: a six brings out a piece while one is in its yard, else its pick.
Move computerTurnMove(const MatchState& state, const Occupancy* occupancy = nullptr);

// --- The end of a move ----------------------------------------------------------

// How the move of `mover` closes, decided once it stands on its last square:
// it reached its final box, or it captures, and whether its seat rolls again
// (after a six that moved, a capture, or a piece home while others are on the
// way; a seat's last piece home earns nothing). Finishing is recorded apart.
struct Closing {
    bool finished = false;
    PieceId captured;
    bool again = false;
};
Closing closingOf(const MatchState& state, PieceId mover);

// Records the seat to move as finished if all its pieces are home: against the
// computer that ends the match; in a local match the seat is ranked and the
// match ends when one seat is left. True when the match is over.
bool recordFinish(MatchState& state);
// Ranks, after the finishers, every seat not yet ranked, in turn order.
void completeRanking(MatchState& state);
// The seat to move rolls again: the turn steps back one seat (0 becomes -1),
// so that the hand-over lands on it again.
void stepBack(MatchState& state);
// The hand-over to the next seat.
void nextSeat(MatchState& state);

// --- Removal ------------------------------------------------------------------------

// Removing the seat of turn index `turn` hands the turn on at once: it is the
// seat to move and still has a piece on the way.
bool removalPassesTurn(const MatchState& state, int turn);
struct Removal {
    bool passTurn = false;  // the next seat's turn is to be prepared now
    bool over = false;
};
// Takes the seat of turn index `turn` out of the match; nothing for a seat
// removed or finished already, or a match that is over.
Removal removeSeat(MatchState& state, int turn);

// --- Whole turns, for play without animation ------------------------------------

// Prepares the turn at `state.turn`: passes over seats that sit out, counts
// the turn and draws its value. False when no seat can take a turn.
bool prepareTurn(MatchState& state);
// Who moves the seat to move now: the computer, or a person.
bool computerToMove(const MatchState& state);

struct Outcome {
    Move move;
    PieceId piece;          // invalid for a pass
    int8_t from = -1, to = -1;
    PieceId captured;       // invalid when nothing was captured
    bool finished = false;  // the piece reached its final box
    bool again = false;     // the same seat rolls again
    bool over = false;
};
// Carries out `move` for the seat to move with the value in play, closes it
// (captures, finishing, another roll) and hands the turn on.
// With `occupancy` (the state's, before the move) it is asked instead of the pieces.
Outcome play(MatchState& state, Move move, const Occupancy* occupancy = nullptr);

// Picks a piece for a person among candidates that need a choice.
class Chooser {
public:
    virtual ~Chooser() = default;
    virtual int choose(const MatchState& state, const Candidates& candidates) = 0;
};
// The move of the seat to move with the value in play: the computer's, the
// one piece that moves without a choice, or the pick of `people`.
Move chooseMove(const MatchState& state, Chooser& people, const Occupancy* occupancy = nullptr);
// One whole turn: prepare, roll, choose (the computer or `people`), play.
// False when no turn could begin.
// With `occupancy` (the state's) it is asked instead of the pieces, and kept up to date.
bool playTurn(MatchState& state, Chooser& people, Outcome* outcome = nullptr, Occupancy* occupancy = nullptr);

// --- What must always hold ------------------------------------------------------

// A state the rules can reach: scores in range, yards empty of scores, no
// piece of a seat out of play moved, the turn and counts in range. Empty when
// it holds, else what is wrong.
std::string checkState(const MatchState& state);
// A move's outcome against the state before it: a capture takes another
// seat's piece on the mover's square, never on a safe square; a piece walks
// exactly the value and never past its final box; a finished piece never moves.
std::string checkOutcome(const MatchState& before, const Outcome& outcome, const MatchState& after);

}  // namespace rules
