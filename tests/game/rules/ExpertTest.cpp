// The Expert computer level: the odds of the die it weighs with, that it only
// ever plays a legal move and plays the same one for the same state without
// touching the state or its dice, and its pick where the best move is plain.
#include <gtest/gtest.h>

#include <string>

#include "Position.h"
#include "rules/Expert.h"

namespace {

using namespace rules;
using rules::testing::Position;
using rules::testing::seeded;

// The odds, as drawValue draws: the values it draws over many generators are
// exactly those with a chance, in shares near their chances.
TEST(ExpertDie, TheOddsAreTheDrawsOfTheAdjustedDie) {
    struct Case {
        const char* name;
        MatchState position;  // the seat of turn index 0 rolls
        std::array<double, 7> odds;
    };
    const double sixth = 1.0 / 6, fifth = 0.2, third = 1.0 / 3;
    const Case cases[] = {
        {"one piece out: every value", Position{}.piece(1, 0, 10), {0, sixth, sixth, sixth, sixth, sixth, sixth}},
        {"a piece four ahead leaves out a four", Position{}.piece(1, 0, 10).piece(1, 1, 14), {0, fifth, fifth, fifth, 0, fifth, fifth}},
        {"ahead on a safe square leaves out nothing", Position{}.piece(1, 0, 10).piece(1, 1, 13), {0, sixth, sixth, sixth, sixth, sixth, sixth}},
        {"three pieces leave out three values",
         Position{}.piece(1, 0, 10).piece(1, 1, 12).piece(1, 2, 15), {0, third, 0, 0, third, 0, third}},
        {"a piece in its column takes no part", Position{}.piece(1, 0, 48).piece(1, 1, 52), {0, sixth, sixth, sixth, sixth, sixth, sixth}},
        {"all in the yard after seven rolls: the forced six", Position{}.rolls(1, 7), {0, 0, 0, 0, 0, 0, 1}},
        {"all in the yard after six rolls: any value", Position{}.rolls(1, 6), {0, sixth, sixth, sixth, sixth, sixth, sixth}},
        {"a piece home counts as out: no forced six", Position{}.homeBut(1, {0, 1, 2}).rolls(1, 9), {0, sixth, sixth, sixth, sixth, sixth, sixth}},
    };
    for (const Case& c : cases) {
        const DieOdds odds = dieOdds(c.position, 0);
        std::array<int, 7> drawn{};
        constexpr int kDraws = 3000;
        for (int n = 0; n < kDraws; ++n) {
            MatchState s = c.position;
            s.random = seeded(uint64_t(n));
            ++drawn[size_t(drawValue(s))];
        }
        for (int v = 1; v <= 6; ++v) {
            EXPECT_NEAR(odds.p[v], c.odds[size_t(v)], 1e-12) << c.name << ": value " << v;
            EXPECT_EQ(drawn[size_t(v)] > 0, c.odds[size_t(v)] > 0) << c.name << ": value " << v;
            EXPECT_NEAR(double(drawn[size_t(v)]) / kDraws, c.odds[size_t(v)], 0.03) << c.name << ": value " << v;
        }
    }
}

// Whole matches of every kind with Expert seats: at every turn its move is
// one the rules allow (a pass only when nothing moves), the same when asked
// again on a copy, and the state and its dice are as they were.
TEST(ExpertMove, AlwaysLegalTheSameForTheSameStateAndTouchesNothing) {
    struct Case { bool computer; int seats; };
    int choices = 0;
    for (const Case& c : {Case{true, 4}, Case{true, 2}, Case{false, 3}, Case{false, 4}}) {
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            MatchState s = newMatch(c.computer, c.seats, seeded(seed * 977));
            while (!s.over && s.turns < 100000) {
                ASSERT_TRUE(prepareTurn(s));
                const MatchState before = s;
                const Move move = expertMove(s);
                ASSERT_EQ(s, before) << "the Expert changed the state it weighed";
                const MatchState copy = s;
                ASSERT_EQ(expertMove(copy), move) << "another pick for the same state";
                const Candidates legal = movablePieces(s, s.turn, s.value);
                if (legal.count == 0) {
                    ASSERT_EQ(move.kind, MoveKind::Pass);
                } else {
                    bool listed = false;
                    for (int i = 0; i < legal.count; ++i) listed = listed || legal.piece[size_t(i)] == move.piece;
                    ASSERT_TRUE(listed) << "piece " << int(move.piece) << " cannot move " << int(s.value);
                    ASSERT_EQ(move, moveOf(s, move.piece));
                    choices += legal.count > 1;
                }
                const Outcome o = play(s, move);
                ASSERT_EQ(checkOutcome(before, o, s), "");
                ASSERT_EQ(checkState(s), "");
            }
            ASSERT_TRUE(s.over);
        }
    }
    EXPECT_GT(choices, 1000);  // the sweep met real choices, not only forced moves
}

TEST(ExpertMove, ThePlainBestMove) {
    struct Case {
        const char* name;
        MatchState position;
        Move expected;
    };
    const Case cases[] = {
        {"all in the yard with a six: the first comes out", Position{}.rolls(1, 7).value(6), {MoveKind::Enter, 0}},
        {"the only piece that fits", Position{}.piece(1, 0, 52).piece(1, 1, 20).value(5), {MoveKind::Walk, 1}},
        {"into the final box by the exact count", Position{}.piece(1, 0, 53).piece(1, 1, 20).value(3), {MoveKind::Walk, 0}},
        {"the capture of a piece far on its way", Position{}.piece(1, 0, 20).piece(1, 1, 30).on(4, 0, 23).value(3), {MoveKind::Walk, 0}},
        {"a six that captures rather than brings a piece out",
         Position{}.piece(1, 0, 19).on(4, 0, 25).value(6), {MoveKind::Walk, 0}},
        {"the threatened piece onto a star", Position{}.piece(1, 0, 18).piece(1, 1, 30).on(2, 0, 16).on(2, 1, 15).value(3), {MoveKind::Walk, 0}},
        {"not into the reach of a piece behind the landing",
         Position{}.piece(1, 0, 10).piece(1, 1, 30).on(3, 0, 11).value(2), {MoveKind::Walk, 1}},
        {"another seat's turn: its capture", Position{}.on(2, 0, 33).on(2, 1, 43).on(1, 0, 36).turn(1).value(3), {MoveKind::Walk, 0}},
    };
    for (const Case& c : cases) {
        const Move m = expertMove(c.position);
        EXPECT_EQ(m.kind, c.expected.kind) << c.name;
        EXPECT_EQ(m.piece, c.expected.piece) << c.name;
    }
}

// The Normal level is the computer's own move, for any seat.
TEST(ExpertMove, TheNormalLevelIsTheComputersMove) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        MatchState s = newMatch(false, 4, seeded(seed));
        while (!s.over && s.turns < 100000) {
            ASSERT_TRUE(prepareTurn(s));
            const Move move = levelMove(s, Level::Normal);
            const int piece = computerChoice(s);
            ASSERT_EQ(move, piece < 0 ? Move{} : moveOf(s, piece)) << "turn " << s.turns;
            play(s, move);
        }
    }
}

}  // namespace
