// What must always hold: whole matches played turn by turn never break the
// checks, and the checks do report the faults they are there for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Position.h"

namespace {

using namespace rules;
using rules::testing::Position;
using rules::testing::seeded;
using rules::testing::str;

// A person who picks any candidate, and is asked only when there is a choice.
class AnyPiece : public Chooser {
public:
    // The choices come from a generator of their own, so picking a piece draws nothing from the
    // match's dice. Two choosers with the same seed pick alike as long as they are asked the same
    // questions.
    explicit AnyPiece(uint64_t seed) : random_(seeded(seed)) {}
    int choose(const MatchState& s, const Candidates& c) override {
        // These are EXPECT and not ASSERT because choose() has to return a piece. A result of -1
        // from automaticPiece means that no candidate is played without asking.
        EXPECT_GE(c.count, 2);
        EXPECT_EQ(automaticPiece(s, s.turn, c), -1);
        ++asked;
        // The upper bound of range() is exclusive: with three candidates the index is 0, 1 or 2.
        return c.piece[size_t(random_.range(0, c.count))];
    }
    int asked = 0;

private:
    DiceRandom random_;
};

TEST(Invariants, WholeMatchesKeepEveryCheck) {
    int matches = 0, removals = 0, captures = 0, chosen = 0;
    for (bool computer : {false, true}) {
        for (int seats = kMinSeats; seats <= kMaxSeats; ++seats) {
            for (uint64_t m = 0; m < 50; ++m) {
                // The spacing keeps the groups apart, as m stays below 50: match 7 against
                // computers with three seats has seed 3507, the local one 3007.
                const uint64_t seed = 1000 * uint64_t(seats) + m + (computer ? 500 : 0);
                SCOPED_TRACE((computer ? "computer, " : "local, ") + std::to_string(seats) + " seats, seed " + std::to_string(seed));
                MatchState s = newMatch(computer, seats, seeded(seed));
                AnyPiece people(seed);
                // The seat to remove is drawn from a third generator, so that a removal takes
                // nothing from the match's dice or from the people's choices.
                DiceRandom chance = seeded(seed + 77);
                // Some local matches lose a seat on the way.
                const int removeAt = !computer && seats > 2 && m % 3 == 0 ? 30 + int(m) : -1;
                ASSERT_EQ(checkState(s), "");
                int turns = 0;
                while (!s.over) {
                    ASSERT_LT(++turns, 20000) << "the match does not end";
                    // `turns` is at least 1 here, so a removeAt of -1 never matches. Match 3 of a
                    // local group with three or four seats loses a seat just before its 33rd turn.
                    if (turns == removeAt) {
                        removeSeat(s, chance.range(0, seats));
                        ++removals;
                        ASSERT_EQ(checkState(s), "");
                        // A removal can end the match, and then there is no turn left to play; the
                        // loop's own condition would only be looked at after the playTurn below.
                        if (s.over) break;
                    }
                    // Copied after any removal, so that checkOutcome sees only what the turn
                    // itself changed.
                    const MatchState before = s;
                    Outcome o;
                    ASSERT_TRUE(playTurn(s, people, &o));
                    // The value the turn drew is the one it played; the roll
                    // changes nothing else the outcome is checked against.
                    MatchState rolled = before;
                    rolled.value = s.value;
                    ASSERT_EQ(checkState(s), "") << "turn " << turns;
                    ASSERT_EQ(checkOutcome(rolled, o, s), "") << "turn " << turns << ", " << str(o.piece);
                    if (o.captured.valid()) ++captures;
                    if (o.again) {
                        // s.turn is a turn index and the piece carries a seat number, so one has
                        // to be converted before the two can be compared.
                        EXPECT_EQ(s.turn, turnOfSeat(seats, o.piece.seat)) << "turn " << turns;
                    }
                }
                chosen += people.asked;
                ++matches;
                // Against computers the match ends with its first finisher, whose pieces must all
                // be home. A local match goes on until each seat has a rank, and one that was
                // removed counts among them.
                if (computer) {
                    ASSERT_EQ(s.ranked, 1);
                    EXPECT_TRUE(seatHome(s, seatOfTurn(seats, s.ranking[0])));
                } else {
                    EXPECT_EQ(s.ranked, seats);
                }
            }
        }
    }
    // Two modes, three seat counts and 50 seeds each: 2 * 3 * 50.
    EXPECT_EQ(matches, 300);
    EXPECT_GT(removals, 0);
    EXPECT_GT(captures, 300);  // real play, not a walk in an empty board
    EXPECT_GT(chosen, 300);    // and people had choices to make
}

// A match played fast, with the occupancy kept beside it, is the same match
// as one whose every question looks at the pieces; and the occupancy kept up
// to date move by move is the one built afresh from the state.
TEST(Invariants, TheKeptOccupancyAnswersAsThePiecesDo) {
    for (bool computer : {false, true}) {
        for (int seats = kMinSeats; seats <= kMaxSeats; ++seats) {
            for (uint64_t m = 0; m < 40; ++m) {
                const uint64_t seed = 7000 + 100 * uint64_t(seats) + m + (computer ? 50 : 0);
                SCOPED_TRACE((computer ? "computer, " : "local, ") + std::to_string(seats) + " seats, seed " + std::to_string(seed));
                MatchState plain = newMatch(computer, seats, seeded(seed)), fast = plain;
                Occupancy kept(fast);
                // Each match needs its own chooser. With a shared one the second match would get
                // the numbers after those the first had used, and the two would part at the first
                // choice.
                AnyPiece plainPeople(seed), fastPeople(seed);
                for (int turn = 0; !plain.over; ++turn) {
                    ASSERT_LT(turn, 20000);
                    ASSERT_TRUE(playTurn(plain, plainPeople));
                    ASSERT_TRUE(playTurn(fast, fastPeople, nullptr, &kept));
                    ASSERT_EQ(plain, fast) << "turn " << turn;
                    // Built again after every turn, so an error in the kept occupancy is found on
                    // the turn that made it and not when a later move happens to depend on it.
                    const Occupancy fresh(fast);
                    // All seats are asked about, those out of play too, for each square of the
                    // track.
                    for (int seat = 1; seat <= kSeats; ++seat) {
                        ASSERT_EQ(kept.others(seat), fresh.others(seat)) << "turn " << turn << ", seat " << seat;
                        for (int sq = 0; sq < kTrackSquares; ++sq)
                            ASSERT_EQ(kept.firstOther(sq, seat), fresh.firstOther(sq, seat)) << "turn " << turn << ", square " << sq;
                    }
                }
                EXPECT_TRUE(fast.over);
            }
        }
    }
}

// Takes a real move and breaks what it answered.
struct BrokenCase {
    const char* name;
    MatchState before;
    Move move;
    std::function<void(Outcome&, MatchState&)> breakIt;  // empty: the move itself is the fault
    const char* report;
};

TEST(Invariants, ABrokenOutcomeIsReported) {
    const BrokenCase cases[] = {
        {"a capture of its own piece", Position{}.piece(1, 1, 5).piece(1, 0, 3).value(2), {MoveKind::Walk, 0},
         [](Outcome& o, MatchState& after) {
             // The piece is also sent back to its yard, as a real capture would do, so the state
             // agrees with the outcome and only the seat of the captured piece is wrong. Piece 0
             // walks from 3 to 5, where piece 1 stands.
             o.captured = {1, 1};
             after.seatOf(1).pieces[1] = PieceState{};
         },
         "one of its own seat"},
        {"a capture on a star", Position{}.piece(1, 0, 6).on(2, 0, 8).value(2), {MoveKind::Walk, 0},
         [](Outcome& o, MatchState& after) {
             o.captured = {2, 0};
             after.seatOf(2).pieces[0] = PieceState{};
         },
         "safe square"},
        {"a capture elsewhere", Position{}.piece(1, 0, 3).on(2, 0, 6).value(2), {MoveKind::Walk, 0},
         [](Outcome& o, MatchState& after) {
             // The walk goes from 3 to 5 while the other seat's piece stands on 6, so the capture
             // claimed here is not on the square of the landing.
             o.captured = {2, 0};
             after.seatOf(2).pieces[0] = PieceState{};
         },
         "elsewhere"},
        {"a captured piece left out", Position{}.piece(1, 0, 3).on(2, 0, 5).value(2), {MoveKind::Walk, 0},
         [](Outcome&, MatchState& after) { after.seatOf(2).pieces[0].out = true; }, "stayed out"},
        {"a walk past the final box", Position{}.piece(1, 0, 53).value(4), {MoveKind::Walk, 0}, nullptr, "past its final box"},
        {"a walk short of the value", Position{}.piece(1, 0, 20).value(4), {MoveKind::Walk, 0},
         [](Outcome&, MatchState& after) { after.seatOf(1).pieces[0].score = 23; }, "walk the value"},
        {"a finished piece moved", Position{}.piece(1, 0, kHomeScore).value(1), {MoveKind::Walk, 0}, nullptr, "finished piece"},
        {"an entry without a six", Position{}.value(3), {MoveKind::Enter, 0}, nullptr, "without a six"},
        {"a pass that captured", Position{}.on(2, 0, 5).value(3), {},
         [](Outcome& o, MatchState&) { o.captured = {2, 0}; }, "a pass moved"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatchState after = c.before;
        Outcome o = play(after, c.move);
        // Where breakIt is empty the move itself breaks a rule. play() carries it out all the
        // same, and the check below has to notice.
        if (c.breakIt) {
            ASSERT_EQ(checkOutcome(c.before, o, after), "");  // the move as played is sound
            c.breakIt(o, after);
        }
        const std::string report = checkOutcome(c.before, o, after);
        EXPECT_NE(report.find(c.report), std::string::npos) << '"' << report << '"';
    }
}

TEST(Invariants, ABrokenStateIsReported) {
    struct Case {
        const char* name;
        std::function<void(MatchState&)> breakIt;
        const char* report;
    };
    const Case cases[] = {
        {"a score past the final box", [](MatchState& s) { s.seatOf(2).pieces[1].score = 57; }, "score 57"},
        {"a yard piece with a score", [](MatchState& s) { s.seatOf(1).pieces[3].score = 4; }, "yard with a score"},
        {"a piece of a seat out of play", [](MatchState& s) { s.seatOf(4).pieces[0].out = true; }, "not in play"},
        {"an arrival after the last one", [](MatchState& s) { s.seatOf(1).pieces[0].arrival = s.arrivals + 1; }, "after the last"},
        {"a turn index out of range", [](MatchState& s) { s.turn = 3; }, "turn index"},
        {"a value off the die", [](MatchState& s) { s.value = 7; }, "value of 7"},
        {"a seat ranked twice",
         [](MatchState& s) {
             // The ranking holds turn indexes, of which the first `ranked` count. Both numbers are
             // set, or the second 1 would not be read as a rank.
             s.ranking = {1, 1, 0, 0};
             s.ranked = 2;
         },
         "ranked twice"},
    };
    // With three seats and turn index 2, the cases can step just outside: index 3 is the first
    // that is too high, and seat 4 is out of play.
    const MatchState sound = Position{}.seats(3).piece(1, 0, 20).piece(2, 1, 30).turn(2).value(5);
    ASSERT_EQ(checkState(sound), "");
    for (const Case& c : cases) {
        // Each fault goes into a new copy of the sound state, so a report cannot come from an
        // earlier case.
        MatchState s = sound;
        c.breakIt(s);
        const std::string report = checkState(s);
        EXPECT_NE(report.find(c.report), std::string::npos) << c.name << ": \"" << report << '"';
    }
}

}  // namespace
