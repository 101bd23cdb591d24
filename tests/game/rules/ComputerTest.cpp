// The computer's choice: each candidate's score, the pick among them, and
// the move the pick becomes.
#include <gtest/gtest.h>

#include <vector>

#include "Position.h"

namespace {

using namespace rules;
using rules::testing::Position;

// Only the first count entries of the array are candidates, so the copy stops there and can be
// compared whole with an expected list.
std::vector<int> piecesOf(const Candidates& c) { return std::vector<int>(c.piece.begin(), c.piece.begin() + c.count); }

// Starts from fresh flags, so the score does not depend on candidates scored earlier. In a real
// pick the flags are shared from one candidate to the next, and the result can differ.
int scoreAlone(const MatchState& s, PieceId p, int value) {
    ScoreFlags flags;
    return candidateScore(s, p, value, flags);
}

// In the positions, piece() places by score along the seat's own way and on() places by board
// square. For the first seat both numbers agree up to 50, so a piece at 14 with a 3 lands on
// square 17.
TEST(ComputerScore, WhatLiesAroundTheLanding) {
    struct Case {
        const char* name;
        MatchState position;  // the first seat's piece 0 is scored
        int value, score;
    };
    // A plain walk scores 1. Each opponent close ahead of the landing adds 1, and one behind takes
    // off its distance: on square 12 it is five behind 17, giving 1 - 5 = -4. A safe landing
    // scores 4 whatever stands around it, and a capture from an ordinary square 8. Moves that
    // cannot be played still get a score: 53 + 4 = 57 is past the home score of 56 and gives -7.
    const Case cases[] = {
        {"nothing around", Position{}.piece(1, 0, 14), 3, 1},
        {"an opponent two behind the landing", Position{}.piece(1, 0, 14).on(2, 0, 15), 3, -1},
        {"an opponent five behind the landing", Position{}.piece(1, 0, 14).on(3, 0, 12), 3, -4},
        {"an opponent one ahead", Position{}.piece(1, 0, 14).on(2, 0, 18), 3, 2},
        {"an opponent ahead on a star", Position{}.piece(1, 0, 14).on(2, 0, 21), 3, 1},
        {"its own piece behind", Position{}.piece(1, 0, 14).piece(1, 1, 15), 3, 1},
        {"an opponent on the landing", Position{}.piece(1, 0, 14).on(2, 0, 17), 3, 8},
        {"a capture looks behind no more", Position{}.piece(1, 0, 14).on(2, 0, 17).on(3, 0, 15), 3, 8},
        {"a safe landing", Position{}.piece(1, 0, 5), 3, 4},
        {"a safe landing looks neither ahead nor behind",
         Position{}.piece(1, 0, 5).on(2, 0, 9).on(2, 1, 10).on(2, 2, 11).on(2, 3, 3), 3, 4},
        {"an opponent on a safe landing is not captured", Position{}.piece(1, 0, 5).on(2, 0, 8), 3, 4},
        {"from a safe square no look ahead", Position{}.piece(1, 0, 8).on(2, 0, 11), 2, 1},
        {"from its start square", Position{}.piece(1, 0, 0), 2, 0},
        {"a capture from its start square", Position{}.piece(1, 0, 0).on(2, 0, 2), 2, 6},
        {"past the final box", Position{}.piece(1, 0, 53), 4, -7},
        {"in its final box", Position{}.piece(1, 0, kHomeScore), 1, -9},
    };
    for (const Case& c : cases) EXPECT_EQ(scoreAlone(c.position, {1, 0}, c.value), c.score) << c.name;
}

// The scores are listed as each candidate would get them alone, while the pick runs over all of
// them in turn with one set of flags. That is why the highest listed score does not win in every
// row.
TEST(ComputerChoice, TheHighestScoreTheEarlierOnATieAndTheFirstFlagStands) {
    struct Case {
        const char* name;
        MatchState position;
        int value;
        std::vector<int> candidates;
        std::vector<int> scores;  // each candidate's score alone
        // A piece number, not a position in the candidates list: with the single candidate {2} the
        // answer is 2, not 0.
        int chosen;
    };
    // In the second row the later capture scores 8 alone, yet the first one with 6 is kept, as the
    // flag it set still stands. The next two rows differ by one opponent on square 28, six ahead
    // of the landing on 22. With it the walk scores 1 + 5 = 6, ties with the capture and wins by
    // coming first; without it the walk has 5 and the capture wins.
    const Case cases[] = {
        {"a capture beats a plain walk", Position{}.piece(1, 0, 20).piece(1, 1, 30).on(2, 0, 32), 2, {0, 1}, {1, 8}, 1},
        {"of two captures the first, though the second scores more",
         Position{}.piece(1, 0, 0).on(2, 0, 2).piece(1, 1, 30).on(2, 1, 32), 2, {0, 1}, {6, 8}, 0},
        {"an earlier walk that scores as much as the capture",
         Position{}.piece(1, 0, 20).piece(1, 1, 0).on(2, 0, 23).on(2, 1, 24).on(2, 2, 25).on(2, 3, 27).on(4, 0, 28).on(4, 1, 2), 2,
         {0, 1}, {6, 6}, 0},
        {"an earlier walk one point short of the capture",
         Position{}.piece(1, 0, 20).piece(1, 1, 0).on(2, 0, 23).on(2, 1, 24).on(2, 2, 25).on(2, 3, 27).on(4, 1, 2), 2, {0, 1},
         {5, 6}, 1},
        {"a safe landing beats a crowded one",
         Position{}.piece(1, 0, 5).piece(1, 1, 30).on(2, 0, 9).on(2, 1, 10).on(2, 2, 11).on(2, 3, 3).on(3, 0, 35).on(3, 1, 36), 3,
         {0, 1}, {4, 3}, 0},
        {"equal scores: the lower piece", Position{}.piece(1, 1, 20).piece(1, 3, 40), 2, {1, 3}, {1, 1}, 1},
        {"a later piece that scores more", Position{}.piece(1, 0, 20).on(2, 0, 18).piece(1, 2, 40), 2, {0, 2}, {-3, 1}, 2},
        {"one candidate, another would overshoot", Position{}.piece(1, 0, 54).piece(1, 2, 30), 3, {2}, {1}, 2},
        {"a piece home is no candidate", Position{}.homeBut(1, {3}).piece(1, 3, 30), 2, {3}, {1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Candidates got = computerCandidates(c.position, 0, c.value);
        ASSERT_EQ(piecesOf(got), c.candidates);
        // Goes through the expected list, whose order matches the scores; the assertion above has
        // already shown that the real candidates are the same.
        for (size_t i = 0; i < c.candidates.size(); ++i)
            EXPECT_EQ(scoreAlone(c.position, {1, int8_t(c.candidates[i])}, c.value), c.scores[i]) << "piece " << c.candidates[i];
        EXPECT_EQ(computerPiece(c.position, 0, c.value), c.chosen);
        // bestCandidate takes the flags from its caller, so they start empty here. Given the same
        // candidates it must agree with computerPiece.
        ScoreFlags flags;
        EXPECT_EQ(bestCandidate(c.position, 0, got, c.value, flags), c.chosen);
    }
}

TEST(ComputerMove, ASixBringsOutTheFirstYardPieceOtherwiseThePickWalksIfItCan) {
    // Lies outside the piece numbers 0 to 3, so it cannot be mistaken for a pick written in the
    // table.
    constexpr int kItsOwnPick = -2;  // whatever computerPiece answers
    struct Case {
        const char* name;
        MatchState position;
        // turn is an index into the turn order, not a board seat: 0 is seat 1, but with two seats
        // 1 is seat 3.
        int turn, pick, value;
        Move move;
    };
    // On a six the yard goes before the pick: with pieces 0 and 1 out, a pick of 1 still becomes
    // Enter 2. Without a yard piece to bring out, the pick walks. A pick that does not fit is a
    // pass even when another piece could move: piece 0 at 54 cannot take a 3, and piece 1 at 10 is
    // not tried instead. An empty Move stands for the pass.
    const Case cases[] = {
        {"a six with the yard full but one", Position{}.piece(1, 0, 10), 0, 0, 6, {MoveKind::Enter, 1}},
        {"a six, the first yard piece", Position{}.piece(1, 0, 10).piece(1, 1, 20), 0, 1, 6, {MoveKind::Enter, 2}},
        {"a six, all in the yard", Position{}, 0, kItsOwnPick, 6, {MoveKind::Enter, 0}},
        {"a six, the yard empty", Position{}.piece(1, 0, 10).piece(1, 1, 20).piece(1, 2, 30).piece(1, 3, 40), 0, 2, 6,
         {MoveKind::Walk, 2}},
        {"no six", Position{}.piece(1, 0, 10), 0, kItsOwnPick, 4, {MoveKind::Walk, 0}},
        {"no six, all in the yard: a pass", Position{}, 0, kItsOwnPick, 3, {}},
        {"nothing fits: a pass", Position{}.homeBut(1, {0}).piece(1, 0, 54), 0, kItsOwnPick, 4, {}},
        {"all home: a pass", Position{}.homeBut(1), 0, kItsOwnPick, 6, {}},
        {"a pick that cannot move", Position{}.piece(1, 0, 54).piece(1, 1, 10), 0, 0, 3, {}},
        {"two seats: turn index 1 is board seat 3", Position{}.computer(2).piece(3, 0, 10), 1, 0, 6, {MoveKind::Enter, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pick = c.pick == kItsOwnPick ? computerPiece(c.position, c.turn, c.value) : c.pick;
        EXPECT_EQ(computerMove(c.position, c.turn, pick, c.value), c.move);
    }
}

// A computer seat's whole turn: the pick is played as computerMove says.
TEST(ComputerMove, AComputerTurnPlaysItsOwnPick) {
    // Turn index 1 is seat 2, whose way starts at square 13, so scores 20 and 30 stand on squares
    // 33 and 43. With a 2, piece 0 would merely walk to 35, while piece 1 reaches the opponent on
    // 45.
    MatchState s = Position{}.computer(4).piece(2, 0, 20).piece(2, 1, 30).on(1, 0, 45).turn(1).rolls(2, 3);
    // Draws until this seat shows a 2: piece 1 (score 30, square 43) captures on 45.
    for (uint64_t seed = 1;; ++seed) {
        // Tries the draw on a copy, because drawing moves the generator on. The real match then
        // gets the same seed unused, so its turn draws that 2 itself.
        MatchState t = s;
        t.random = rules::testing::seeded(seed);
        if (drawValue(t) == 2) {
            s.random = rules::testing::seeded(seed);
            break;
        }
    }
    // Fails the test if the turn asks for a person's choice. The failure is not fatal, so a piece
    // number must still be returned for the turn to finish.
    struct NoPerson : Chooser {
        int choose(const MatchState&, const Candidates&) override {
            ADD_FAILURE() << "a person was asked for the computer";
            return 0;
        }
    } nobody;
    Outcome o;
    ASSERT_TRUE(playTurn(s, nobody, &o));
    EXPECT_EQ(o.piece, (PieceId{2, 1}));
    EXPECT_EQ(o.captured, (PieceId{1, 0}));
    EXPECT_EQ(s.turn, 1);  // and it rolls again
}

}  // namespace
