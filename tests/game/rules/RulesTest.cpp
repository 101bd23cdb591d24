// The rules of a turn as positions and their answers: which values the die
// may show, which pieces may move, what a move captures, who rolls next, how
// a match ends and what taking a seat out does.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Position.h"

namespace {

using namespace rules;
using rules::testing::Position;
using rules::testing::seeded;
using rules::testing::str;

// Only the first `count` entries are taken: the array behind them has a fixed size, and what lies
// past the count is no part of the answer.
std::vector<int> valuesOf(const DieValues& v) { return std::vector<int>(v.value.begin(), v.value.begin() + v.count); }
std::vector<int> piecesOf(const Candidates& c) { return std::vector<int>(c.piece.begin(), c.piece.begin() + c.count); }

// A generator whose next `draws` uniform draws of a whole die show no six, so
// that a six after them can only be the forced one.
DiceRandom withoutSix(int draws) {
    // Seeds are tried from 1 upwards until one fits, so every run settles on the same seed and the
    // tests stay repeatable. More draws mean a longer search, as fewer seeds go that long without
    // a six.
    for (uint64_t seed = 1;; ++seed) {
        DiceRandom probe = seeded(seed);
        bool six = false;
        // Faces are counted from zero here, so the six is index kDieFaces - 1. The loop stops at
        // the first six, since one is enough to reject the seed.
        for (int k = 0; k < draws && !six; ++k) six = probe.range(0, kDieFaces) == kDieFaces - 1;
        // The probe has already used up the draws it looked at. The caller gets a fresh generator
        // from the same seed, so that its own draws are the ones that were checked.
        if (!six) return seeded(seed);
    }
}

// --- The exclusion of one's own landings ----------------------------------------------

struct ExclusionCase {
    const char* name;
    MatchState position;
    // A turn index, counted from 0, while the positions name board seats from 1. With four seats
    // index 0 is seat 1 and index 2 is seat 3; with two seats index 1 is seat 3.
    int turn;
    // Compared as a list, so the values left must also come out in ascending order.
    std::vector<int> left;
};

// A value is taken away when it would carry one piece onto another of the same seat. With scores
// 10, 12 and 15 the distances are 2, 3 and 5, which leaves 1, 4 and 6. With 1, 2, 5 and 7 the
// distances are 1, 4, 6, 3, 5 and 2, which leaves nothing. Only the square ahead decides whether
// the distance counts: a star or start square there keeps the value, while the same square under
// the piece behind changes nothing.
TEST(Exclusion, OwnPiecesAheadOnOrdinarySquaresTakeTheirDistanceAway) {
    const ExclusionCase cases[] = {
        {"11 and 14, both ordinary", Position{}.piece(1, 0, 11).piece(1, 1, 14), 0, {1, 2, 4, 5, 6}},
        {"10 and 13, the one ahead on a start square", Position{}.piece(1, 0, 10).piece(1, 1, 13), 0, {1, 2, 3, 4, 5, 6}},
        {"5 and 8, the one ahead on a star", Position{}.piece(1, 0, 5).piece(1, 1, 8), 0, {1, 2, 3, 4, 5, 6}},
        {"8 and 11, the one behind on a star", Position{}.piece(1, 0, 8).piece(1, 1, 11), 0, {1, 2, 4, 5, 6}},
        {"0 and 4, the one behind on its start", Position{}.piece(1, 0, 0).piece(1, 1, 4), 0, {1, 2, 3, 5, 6}},
        {"48 and 52, one in its column", Position{}.piece(1, 0, 48).piece(1, 1, 52), 0, {1, 2, 3, 4, 5, 6}},
        {"20 and 27, more than a die apart", Position{}.piece(1, 0, 20).piece(1, 1, 27), 0, {1, 2, 3, 4, 5, 6}},
        {"30 and 36, a die apart", Position{}.piece(1, 0, 30).piece(1, 1, 36), 0, {1, 2, 3, 4, 5}},
        {"10, 12 and 15", Position{}.piece(1, 0, 10).piece(1, 1, 12).piece(1, 2, 15), 0, {1, 4, 6}},
        {"15, 10 and 12 in another piece order", Position{}.piece(1, 0, 15).piece(1, 1, 10).piece(1, 2, 12), 0, {1, 4, 6}},
        {"two on one square", Position{}.piece(1, 0, 20).piece(1, 1, 20), 0, {1, 2, 3, 4, 5, 6}},
        {"the yard pieces take no part", Position{}.piece(1, 0, 3), 0, {1, 2, 3, 4, 5, 6}},
        {"another seat's piece ahead", Position{}.piece(1, 0, 10).on(3, 0, 12), 0, {1, 2, 3, 4, 5, 6}},
        {"the third seat's pieces for turn index 2", Position{}.piece(1, 0, 20).piece(1, 1, 24).piece(3, 0, 10).piece(3, 1, 12), 2,
         {1, 3, 4, 5, 6}},
        {"two seats: turn index 1 is board seat 3",
         Position{}.seats(2).piece(1, 0, 20).piece(1, 1, 24).piece(2, 0, 1).piece(2, 1, 2).piece(3, 0, 10).piece(3, 1, 12), 1,
         {1, 3, 4, 5, 6}},
        {"1, 2, 5 and 7 take every value", Position{}.piece(1, 0, 1).piece(1, 1, 2).piece(1, 2, 5).piece(1, 3, 7), 0, {}},
    };
    for (const ExclusionCase& c : cases) {
        // removeOwnLandings edits the set it is given, so each case needs a full one of its own; a
        // shared set would carry the exclusions of one case into the next.
        DieValues values = DieValues::all();
        removeOwnLandings(c.position, c.turn, values);
        EXPECT_EQ(valuesOf(values), c.left) << c.name;
    }
}

// Where the exclusion leaves nothing, the draw falls back to the whole die instead of having no
// value to show. Both positions have pieces out, so the forced six cannot add a value of its own.
TEST(Exclusion, TheDrawNeverShowsAnExcludedValueAndNeverRunsOut) {
    struct Case {
        const char* name;
        MatchState position;
        // Serves twice: as the values each draw reports it chose from, and as the values seen over
        // the whole run.
        std::set<int> drawn;
    };
    const Case cases[] = {
        {"10, 12 and 15", Position{}.piece(1, 0, 10).piece(1, 1, 12).piece(1, 2, 15), {1, 4, 6}},
        {"every value excluded: all six again", Position{}.piece(1, 0, 1).piece(1, 1, 2).piece(1, 2, 5).piece(1, 3, 7),
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A working copy, because drawValue writes the shown value, the roll count and the
        // generator. It is kept across the loop so that each draw continues from the last.
        MatchState s = c.position;
        s.random = seeded(42);
        std::set<int> seen;
        // With six values left each is expected about 100 times in 600 draws, so one that stays
        // unseen is in practice one that cannot be drawn. The fixed seed keeps the result the same
        // on each run.
        for (int k = 0; k < 600; ++k) {
            DieValues considered;
            const int v = drawValue(s, false, &considered);
            EXPECT_EQ(std::set<int>(considered.value.begin(), considered.value.begin() + considered.count), c.drawn);
            ASSERT_EQ(c.drawn.count(v), 1u) << v;
            EXPECT_EQ(s.value, v);
            seen.insert(v);
        }
        EXPECT_EQ(seen, c.drawn);  // each value left is still drawn
    }
}

// --- The forced six ---------------------------------------------------------------------

TEST(ForcedSix, TheEighthDrawWithNothingOutIsASixAndTheCountStartsOver) {
    // Two rounds of seven fair draws and one forced one make 16. Asking for all 16 without a six
    // holds whether or not the forced six uses up a draw.
    MatchState s = Position{}.dice(withoutSix(16));
    // The second round shows that the count really starts over: were it left at seven, the first
    // draw of this round would be a six again.
    for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= 7; ++k) {
            EXPECT_NE(drawValue(s), kEntryValue) << round << " " << k;
            EXPECT_EQ(s.seatOf(1).rolls, k);
        }
        EXPECT_EQ(drawValue(s), kEntryValue) << round;
        EXPECT_EQ(s.value, kEntryValue);
        EXPECT_EQ(s.seatOf(1).rolls, 0);
    }
    EXPECT_EQ(s.seatOf(2).rolls, 0);  // only the seat to move counts
}

// Each counter already stands at 7 or more, where a seat with nothing out would be given the six.
// A piece in its final box counts as out here, just as one on the track or in its column does.
TEST(ForcedSix, APieceOutOrHomeKeepsTheDiceFair) {
    struct Case {
        const char* name;
        MatchState position;
    };
    const Case cases[] = {
        {"a piece on the track", Position{}.piece(1, 0, 10).rolls(1, 7)},
        {"a piece in its final box", Position{}.piece(1, 0, kHomeScore).rolls(1, 7)},
        {"a piece in its column", Position{}.piece(1, 2, 53).rolls(1, 12)},
    };
    for (const Case& c : cases) {
        MatchState s = c.position;
        // The one fair draw is known not to be a six, so a six here would have to be the forced
        // one.
        s.random = withoutSix(1);
        const int before = s.seatOf(1).rolls;
        EXPECT_NE(drawValue(s), kEntryValue) << c.name;
        EXPECT_EQ(s.seatOf(1).rolls, before + 1) << c.name;  // counted all the same
    }
}

// The counter kept counting while a piece was out: once the last one is
// captured the very next draw is the six.
TEST(ForcedSix, TheLastPieceCapturedAfterNineDrawsBringsTheSixAtOnce) {
    // Turn index 1 is board seat 2. Its piece walks from square 8 by 2 onto square 10, where seat
    // 1 has its only piece; seat 1's nine counted rolls must survive the capture.
    MatchState s = Position{}.piece(1, 0, 10).rolls(1, 9).on(2, 0, 8).turn(1).value(2);
    const Outcome o = play(s, {MoveKind::Walk, 0});
    ASSERT_EQ(o.captured, (PieceId{1, 0})) << str(o.captured);
    ASSERT_FALSE(s.seatOf(1).pieces[0].out);
    // The capture earned seat 2 another roll, so the turn is still with it and has to be handed to
    // seat 1 by hand.
    s.turn = 0;
    // Without this a six could come up by luck, and the test would pass even if the count had been
    // lost.
    s.random = withoutSix(1);
    EXPECT_EQ(drawValue(s), kEntryValue);
    EXPECT_EQ(s.seatOf(1).rolls, 0);
}

// With the second argument true the value already shown stands and the generator is left alone,
// yet the roll is counted: 2 becomes 3. The forced six goes before the kept value: after seven
// rolls with nothing out the kept 3 gives way to the six and the count returns to 0.
TEST(ForcedSix, AKeptValueStaysButForTheForcedSix) {
    MatchState s = Position{}.piece(1, 0, 10).rolls(1, 2).value(3);
    const DiceRandom random = s.random;
    EXPECT_EQ(drawValue(s, true), 3);
    EXPECT_EQ(s.random, random);  // nothing drawn
    EXPECT_EQ(s.seatOf(1).rolls, 3);

    MatchState forced = Position{}.rolls(1, 7).value(3);
    EXPECT_EQ(drawValue(forced, true), kEntryValue);
    EXPECT_EQ(forced.seatOf(1).rolls, 0);
}

// --- Legal moves -----------------------------------------------------------------------------

TEST(Moves, WhichPiecesMayMoveAndWhenNoChoiceIsAsked) {
    struct Case {
        const char* name;
        MatchState position;
        int turn, value;
        std::vector<int> candidates;
        // The piece that moves without the player being asked, or -1 both when nothing can move
        // and when there is a real choice.
        int automatic;
    };
    // The final box is at score 56 and must be reached exactly: 53 + 3 and 50 + 6 fit, 53 + 4 = 57
    // does not. Two pieces on one square give the same move, so the first is taken unasked. Four
    // pieces in the yard are still offered as a choice.
    const Case cases[] = {
        {"a six, all in the yard", Position{}, 0, 6, {0, 1, 2, 3}, -1},
        {"no six, all in the yard", Position{}, 0, 5, {}, -1},
        {"a six, the yard and the track", Position{}.piece(1, 2, 10), 0, 6, {0, 1, 2, 3}, -1},
        {"no six: only the piece out", Position{}.piece(1, 2, 10), 0, 5, {2}, 2},
        {"53 with a 4 overshoots", Position{}.piece(1, 0, 53), 0, 4, {}, -1},
        {"53 with a 3 reaches the box", Position{}.piece(1, 0, 53), 0, 3, {0}, 0},
        {"50 with a six reaches the box", Position{}.homeBut(1, {0}).piece(1, 0, 50), 0, 6, {0}, 0},
        {"55 with a 2 overshoots", Position{}.homeBut(1, {0}).piece(1, 0, 55), 0, 2, {}, -1},
        {"two on one square: the first", Position{}.piece(1, 1, 20).piece(1, 3, 20), 0, 2, {1, 3}, 1},
        {"two on two squares: a choice", Position{}.piece(1, 1, 20).piece(1, 3, 21), 0, 2, {1, 3}, -1},
        {"two seats: turn index 1 is board seat 3", Position{}.seats(2).piece(2, 0, 10).piece(3, 2, 30), 1, 4, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Candidates got = movablePieces(c.position, c.turn, c.value);
        EXPECT_EQ(piecesOf(got), c.candidates);
        // The candidates must come from the same position and turn index, as automaticPiece looks
        // up where those pieces stand.
        EXPECT_EQ(automaticPiece(c.position, c.turn, got), c.automatic);
    }
}

// A piece in its final box still has `out` set, so `out` alone does not tell whether it can move.
// Piece 1 at score 20 has room for every value and shows that the list is not simply empty.
TEST(Moves, APieceInItsFinalBoxNeverMoves) {
    const MatchState s = Position{}.piece(1, 0, kHomeScore).piece(1, 1, 20).piece(1, 2, kHomeScore);
    for (int v = 1; v <= kDieFaces; ++v) {
        // The test counts single pieces rather than comparing the whole list, because with a six
        // piece 3 in the yard becomes a candidate too.
        const std::vector<int> c = piecesOf(movablePieces(s, 0, v));
        EXPECT_EQ(std::count(c.begin(), c.end(), 0), 0) << v;
        EXPECT_EQ(std::count(c.begin(), c.end(), 2), 0) << v;
        EXPECT_EQ(std::count(c.begin(), c.end(), 1), 1) << v;
    }
}

// --- Captures ------------------------------------------------------------------------------

TEST(Captures, OnlyTheFirstOfAnotherSeatOnAnOrdinaryLandingGoesBack) {
    struct Case {
        const char* name;
        MatchState position;
        Move move;
        PieceId captured;  // invalid: nothing
    };
    const Move walk0{MoveKind::Walk, 0};
    // The order of the calls matters: placing a piece stamps its arrival, and the earliest piece
    // of another seat on the square is the one captured. Swapping the first two placements changes
    // the answer from seat 2 to seat 3. In the wrap case 50 + 4 = 54 is square 2 on a track of 52.
    const Case cases[] = {
        {"ends on another seat's piece", Position{}.piece(1, 0, 3).on(2, 0, 5).value(2), walk0, {2, 0}},
        {"passes over it", Position{}.piece(1, 0, 3).on(2, 0, 4).value(2), walk0, {}},
        {"ends on a star", Position{}.piece(1, 0, 6).on(2, 0, 8).value(2), walk0, {}},
        {"ends on another seat's start square", Position{}.piece(1, 0, 11).on(3, 0, 13).piece(2, 1, 0).value(2), walk0, {}},
        {"ends on its own piece", Position{}.piece(1, 1, 5).piece(1, 0, 3).value(2), walk0, {}},
        {"its own piece came first, another seat's after",
         Position{}.piece(1, 1, 5).on(2, 0, 5).piece(1, 0, 3).value(2), walk0, {2, 0}},
        {"the first of several", Position{}.on(2, 0, 5).on(3, 1, 5).on(2, 2, 5).piece(1, 0, 3).value(2), walk0, {2, 0}},
        {"the first of several, placed the other way", Position{}.on(3, 1, 5).on(2, 0, 5).piece(1, 0, 3).value(2), walk0, {3, 1}},
        {"a six that captures", Position{}.piece(1, 0, 3).on(4, 2, 9).value(6), walk0, {4, 2}},
        {"across the wrap", Position{}.on(2, 0, 50).on(3, 0, 2).turn(1).value(4), walk0, {3, 0}},
        {"an entry onto its start square", Position{}.on(3, 0, 0).value(6), {MoveKind::Enter, 0}, {}},
        {"the third seat captures the first", Position{}.on(3, 0, 36).piece(1, 3, 38).turn(2).value(2), walk0, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState s = c.position;
        const MatchState before = s;
        // Read before the move, since play may pass the turn on and `s.turn` would then name
        // another seat.
        const int seat = seatOfTurn(s.seats, s.turn);
        const PieceId mover{int8_t(seat), c.move.piece};
        const Outcome o = play(s, c.move);
        EXPECT_EQ(o.captured, c.captured) << str(o.captured);
        EXPECT_EQ(s.captures, c.captured.valid() ? 1 : 0);
        // squareOf reads the position after the move, so the outcome must report the square where
        // the piece now stands.
        EXPECT_EQ(o.to, squareOf(s, mover));
        EXPECT_TRUE(s.seatOf(seat).pieces[size_t(c.move.piece)].out);
        // Goes over the pieces of all four seats, so that a second piece sent back from a shared
        // square, or one disturbed along the way, is noticed as well.
        for (int other = 1; other <= kSeats; ++other)
            for (int n = 0; n < kPiecesPerSeat; ++n) {
                const PieceId id{int8_t(other), int8_t(n)};
                if (id == mover) continue;
                const PieceState& now = s.seatOf(other).pieces[size_t(n)];
                // Where nothing is captured the expected id is invalid and equals none of the ids
                // built here, so every piece must then be unchanged.
                if (id == c.captured) {
                    // Both fields are needed: score 0 with `out` set is a piece on its start
                    // square, not one in the yard.
                    EXPECT_FALSE(now.out) << str(id);
                    EXPECT_EQ(now.score, 0) << str(id);
                    EXPECT_EQ(squareOf(s, id), yardSquare(other, n));
                } else {
                    EXPECT_EQ(now.out, before.seatOf(other).pieces[size_t(n)].out) << str(id);
                    EXPECT_EQ(now.score, before.seatOf(other).pieces[size_t(n)].score) << str(id);
                }
            }
    }
}

// --- Who rolls next -------------------------------------------------------------------------

TEST(ExtraRolls, TheSameSeatRollsAgainOnlyWhenItEarnedIt) {
    struct Case {
        const char* name;
        MatchState position;
        Move move;
        int turnAfter;
    };
    const Move walk0{MoveKind::Walk, 0};
    // A six, a capture and a piece brought home each earn one more roll, and two at once still
    // earn just one. Bringing the last piece home earns none, not even with a six, as the seat has
    // nothing left to move. A six that moves nothing earns none either: 53 + 6 overshoots the box.
    // The case at turn index 2 tells keeping the turn apart from going back to index 0.
    const Case cases[] = {
        {"a six that walked", Position{}.piece(1, 0, 10).value(6), walk0, 0},
        {"a six that entered", Position{}.value(6), {MoveKind::Enter, 2}, 0},
        {"an ordinary walk", Position{}.piece(1, 0, 10).value(2), walk0, 1},
        {"a capture", Position{}.piece(1, 0, 3).on(2, 0, 5).value(2), walk0, 0},
        {"a capture with a six: one roll more, not two", Position{}.piece(1, 0, 3).on(2, 0, 9).value(6), walk0, 0},
        {"a capture with a six at turn index 2", Position{}.on(3, 0, 29).on(1, 0, 35).turn(2).value(6), walk0, 2},
        {"a piece home, the others in the yard", Position{}.piece(1, 0, 53).value(3), walk0, 0},
        {"a piece home, one other on the track", Position{}.homeBut(1, {0, 1}).piece(1, 0, 53).piece(1, 1, 20).value(3), walk0, 0},
        {"the last piece home", Position{}.homeBut(1, {0}).piece(1, 0, 53).value(3), walk0, 1},
        {"the last piece home with a six", Position{}.homeBut(1, {0}).piece(1, 0, 50).value(6), walk0, 1},
        {"a pass", Position{}.value(3), {}, 1},
        {"a pass with a six", Position{}.homeBut(1, {0}).piece(1, 0, 53).value(6), {}, 1},
        {"the last turn index hands on to the first", Position{}.on(4, 0, 20).turn(3).value(2), walk0, 0},
        {"two seats: turn index 1 hands on to 0", Position{}.seats(2).piece(3, 0, 10).turn(1).value(2), walk0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState s = c.position;
        // play overwrites the turn, so the old one is kept to check that `again` agrees with it.
        const int turn = s.turn;
        const Outcome o = play(s, c.move);
        EXPECT_EQ(s.turn, c.turnAfter);
        EXPECT_EQ(o.again, c.turnAfter == turn);
        // Even the cases that bring a last piece home leave three of four seats racing in a local
        // match.
        EXPECT_FALSE(o.over);
    }
}

// --- Finishing and ranking -----------------------------------------------------------------

// Brings the last piece of turn index `turn` into its final box.
Outcome finish(MatchState& s, int turn) {
    const int seat = seatOfTurn(s.seats, turn);
    // The other three pieces are put in the box directly, and only the last one goes through play.
    // The finish is thus recorded on the path a real move takes.
    for (int n = 1; n < kPiecesPerSeat; ++n) {
        s.seatOf(seat).pieces[size_t(n)].out = true;
        s.seatOf(seat).pieces[size_t(n)].score = kHomeScore;
    }
    PieceState& last = s.seatOf(seat).pieces[0];
    last.out = true;
    last.score = kHomeScore - 1;
    // The turn is set by force, so the caller decides the order in which seats finish, whatever
    // the move before it did to the turn.
    s.turn = int8_t(turn);
    s.value = 1;
    return play(s, {MoveKind::Walk, 0});
}

TEST(Finishing, TheMatchEndsAndRanksAsItsModeSays) {
    struct Case {
        const char* name;
        bool computer;
        int seats;
        std::vector<int> finishers;  // turn indices, in the order they finish; the last ends the match
        std::vector<int> ranking;
    };
    // A local match goes on until one seat is left, which is then ranked last: after 2, 0 and 3
    // finish, index 1 is added. A match against the computer ends with the first finisher, whoever
    // it is, and ranks nobody else.
    const Case cases[] = {
        {"local, four seats", false, 4, {2, 0, 3}, {2, 0, 3, 1}},
        {"local, three seats", false, 3, {1, 0}, {1, 0, 2}},
        {"local, two seats", false, 2, {1}, {1, 0}},
        {"the computer, four seats, a computer first", true, 4, {2}, {2}},
        {"the computer, three seats, the player first", true, 3, {0}, {0}},
        {"the computer, two seats", true, 2, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState s = newMatch(c.computer, c.seats, seeded(3));
        for (size_t i = 0; i < c.finishers.size(); ++i) {
            const bool last = i + 1 == c.finishers.size();
            const Outcome o = finish(s, c.finishers[i]);
            EXPECT_TRUE(o.finished) << i;
            EXPECT_FALSE(o.again) << i;
            EXPECT_EQ(o.over, last) << i;
            EXPECT_EQ(s.over, last) << i;
            // Only checked before the end, because the finish that ends a local match also ranks
            // the seat left over, so the count then grows by two.
            if (!last) {
                EXPECT_EQ(s.ranked, int(i + 1));
            }
        }
        // The slice below relies on this length, so a wrong count must stop the test here.
        ASSERT_EQ(s.ranked, int(c.ranking.size()));
        EXPECT_EQ(std::vector<int>(s.ranking.begin(), s.ranking.begin() + s.ranked), c.ranking);
    }
}

// Three pieces are home and the fourth is at score 40. The whole state is compared, so a refused
// finish may not leave a trace in any field.
TEST(Finishing, NothingIsRecordedWhileAPieceIsOnTheWay) {
    MatchState s = Position{}.homeBut(2, {3}).piece(2, 3, 40).turn(1);
    const MatchState before = s;
    EXPECT_FALSE(recordFinish(s));
    EXPECT_EQ(s, before);
}

// The ranking holds turn indices. With 3 and 1 already placed, the two missing ones follow in
// ascending order, 0 and then 2.
TEST(Finishing, TheRestAreRankedInTurnOrderAfterTheFinishers) {
    MatchState s = newMatch(false, 4, seeded(3));
    s.ranking[0] = 3;
    s.ranking[1] = 1;
    s.ranked = 2;
    completeRanking(s);
    EXPECT_EQ(s.ranked, 4);
    EXPECT_EQ(s.ranking, (std::array<int8_t, 4>{3, 1, 0, 2}));
}

// --- Taking a seat out ----------------------------------------------------------------------

TEST(Removal, TheTurnPassesOnlyFromTheSeatToMoveWithAPieceOnTheWay) {
    struct Case {
        const char* name;
        MatchState position;
        int removed;  // turn index
        bool passTurn;
        int turnAfter;
    };
    // Passing the turn depends on two things: the seat must be the one to move, and it must still
    // have a piece short of the box, the yard included. From the last index the turn wraps from 3
    // to 0.
    const Case cases[] = {
        {"the seat to move", Position{}.piece(2, 0, 10).turn(1), 1, true, 2},
        {"the seat to move, all in its yard", Position{}.turn(1), 1, true, 2},
        {"the last turn index, to move", Position{}.turn(3), 3, true, 0},
        {"another seat", Position{}.piece(4, 0, 10).turn(1), 3, false, 1},
        {"the seat to move, all its pieces home", Position{}.homeBut(2).turn(1), 1, false, 1},
        {"two seats of three left", Position{}.seats(3).turn(0), 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState s = c.position;
        const int playing = s.playing;
        // Asked before the removal, because removeSeat changes the very state the answer is read
        // from. Both must agree.
        EXPECT_EQ(removalPassesTurn(s, c.removed), c.passTurn);
        const Removal r = removeSeat(s, c.removed);
        EXPECT_EQ(r.passTurn, c.passTurn);
        EXPECT_FALSE(r.over);
        EXPECT_FALSE(s.over);
        EXPECT_EQ(s.turn, c.turnAfter);
        EXPECT_TRUE(s.seatOf(seatOfTurn(s.seats, c.removed)).removed);
        EXPECT_EQ(s.playing, playing - 1);
        EXPECT_FALSE(onBoard(s, seatOfTurn(s.seats, c.removed)));
    }
}

TEST(Removal, LeavingOneSeatPlayingEndsTheMatchWithEveryoneRanked) {
    // Two seats: the other one is left.
    MatchState two = Position{}.seats(2).piece(3, 0, 10).turn(1);
    Removal r = removeSeat(two, 1);
    EXPECT_TRUE(r.over);
    EXPECT_FALSE(r.passTurn);  // nothing to prepare: the match is over
    EXPECT_TRUE(two.over);
    // The turn stays on the removed seat, since no further turn begins.
    EXPECT_EQ(two.turn, 1);
    ASSERT_EQ(two.ranked, 2);
    EXPECT_EQ(two.ranking[0], 0);
    EXPECT_EQ(two.ranking[1], 1);

    // Three seats, one already finished: the finisher first, then turn order.
    MatchState three = newMatch(false, 3, seeded(5));
    // One of three seats has finished and two still race, so taking out one more leaves a single
    // seat and ends the match.
    ASSERT_FALSE(finish(three, 1).over);
    r = removeSeat(three, 0);
    EXPECT_TRUE(r.over);
    EXPECT_TRUE(three.over);
    ASSERT_EQ(three.ranked, 3);
    EXPECT_EQ(three.ranking[0], 1);
    // Being taken out does not put a seat last: index 0 was removed and index 2 was still playing,
    // yet 0 comes first because those who did not finish are ranked by turn index.
    EXPECT_EQ(three.ranking[1], 0);
    EXPECT_EQ(three.ranking[2], 2);
}

TEST(Removal, ASeatGoesOnceAndNotFromAMatchThatIsOver) {
    // Position names the board seat and removeSeat the turn index: with four seats, seat 3 and
    // index 2 are the same one.
    MatchState s = Position{}.turn(0).removed(3);
    const MatchState once = s;
    const Removal again = removeSeat(s, 2);
    EXPECT_FALSE(again.passTurn);
    EXPECT_FALSE(again.over);
    EXPECT_EQ(s, once);

    // A seat that has finished is out of the race already: taking it out
    // again must not count it twice (two seats would be left racing).
    MatchState ranked = newMatch(false, 4, seeded(5));
    // The finish has already lowered `playing` from 4 to 3, and the removal must leave it there.
    ASSERT_FALSE(finish(ranked, 1).over);
    const MatchState afterFinish = ranked;
    const Removal finished = removeSeat(ranked, 1);
    EXPECT_FALSE(finished.over);
    EXPECT_EQ(ranked, afterFinish);
    EXPECT_EQ(ranked.playing, 3);

    // Against the computer one finisher is enough to end the match, which makes this the shortest
    // way to a finished one.
    MatchState over = newMatch(true, 4, seeded(5));
    ASSERT_TRUE(finish(over, 2).over);
    const MatchState ended = over;
    removeSeat(over, 1);
    EXPECT_EQ(over, ended);
}

TEST(Removal, LocalMatchesPassOverRemovedAndFinishedSeatsComputerMatchesNever) {
    struct Case {
        const char* name;
        MatchState position;
        int turn;
        bool sitsOut;
    };
    // Only a local match lets a seat sit out, and then for either of two reasons: it was removed,
    // or all four of its pieces are home. Three home are not enough.
    const Case cases[] = {
        {"local, a seat playing", Position{}.piece(2, 0, 10), 1, false},
        {"local, a removed seat", Position{}.removed(2), 1, true},
        {"local, a finished seat", Position{}.homeBut(2), 1, true},
        {"local, three home of four", Position{}.homeBut(2, {0}), 1, false},
        {"the computer, a removed seat", Position{}.computer(4).removed(2), 1, false},
        {"the computer, a finished seat", Position{}.computer(4).homeBut(2), 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sitsOut(c.position, c.turn), c.sitsOut) << c.name;

    // A local turn begins at the next seat that takes part.
    MatchState s = Position{}.removed(2).homeBut(3).turn(1);
    ASSERT_TRUE(prepareTurn(s));
    EXPECT_EQ(s.turn, 3);
    // The seats passed over do not count as turns: two were skipped and one turn began.
    EXPECT_EQ(s.turns, 1);
}

}  // namespace
