// The board's facts: where a score stands for each seat, the safe squares,
// the turn order of each seat count and what kind of square each index is.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "rules/Board.h"

namespace {

using namespace rules;

TEST(Board, ScoresStandOnTheSeatsOwnWay) {
    struct Case {
        int seat, score, square;
    };
    const Case cases[] = {
        {1, 0, 0},   {1, 50, 50}, {1, 51, 56}, {1, 55, 60}, {1, 56, 88},                // no wrap for the first seat
        {2, 0, 13},  {2, 38, 51}, {2, 39, 0},  {2, 50, 11}, {2, 51, 65}, {2, 56, 89},  // 51 -> 0
        {3, 0, 26},  {3, 25, 51}, {3, 26, 0},  {3, 50, 24}, {3, 51, 74}, {3, 55, 78}, {3, 56, 90},
        {4, 0, 39},  {4, 12, 51}, {4, 13, 0},  {4, 50, 37}, {4, 51, 83}, {4, 56, 91},
    };
    for (const Case& c : cases) EXPECT_EQ(squareAtScore(c.seat, c.score), c.square) << "seat " << c.seat << " score " << c.score;
}

// Each seat walks 51 track squares one after the other and turns into its
// column just before its own start square, which it never enters again.
TEST(Board, EachSeatWalksTheWholeTrackButTheSquareBeforeItsStart) {
    for (int seat = 1; seat <= kSeats; ++seat) {
        std::set<int> seen;
        for (int score = 0; score <= kLastTrackScore; ++score) {
            const int sq = squareAtScore(seat, score);
            ASSERT_TRUE(isTrack(sq)) << seat << " " << score;
            seen.insert(sq);
            if (score > 0) {
                EXPECT_EQ(trackBefore(sq), squareAtScore(seat, score - 1)) << seat << " " << score;
            }
        }
        EXPECT_EQ(seen.size(), 51u) << seat;
        EXPECT_EQ(seen.count(trackBefore(startSquare(seat))), 0u) << seat;
        for (int score = kFirstColumnScore; score < kHomeScore; ++score) {
            EXPECT_TRUE(isHomeColumn(squareAtScore(seat, score))) << seat << " " << score;
            EXPECT_EQ(seatOfSquare(squareAtScore(seat, score)), seat) << seat << " " << score;
        }
        EXPECT_EQ(seatOfSquare(squareAtScore(seat, kHomeScore)), seat);
    }
    EXPECT_EQ(squareAtScore(2, 50), 11);  // the second seat stops short of 12
    EXPECT_EQ(trackBefore(0), 51);
    EXPECT_EQ(trackBefore(13), 12);
}

TEST(Board, TheSafeSquaresAreTheStartsAndTheStarsOnly) {
    const std::set<int> safe{0, 8, 13, 21, 26, 34, 39, 47};
    for (int sq = 0; sq < kSquares; ++sq) EXPECT_EQ(isSafe(sq), safe.count(sq) == 1) << sq;
    for (int seat = 1; seat <= kSeats; ++seat) EXPECT_TRUE(isSafe(startSquare(seat))) << seat;
}

TEST(Board, TurnOrderOfEachSeatCount) {
    struct Case {
        int seats;
        std::vector<int> order;  // board seat of each turn index
    };
    const Case cases[] = {{2, {1, 3}}, {3, {1, 2, 3}}, {4, {1, 2, 3, 4}}, {1, {}}, {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seats);
        ASSERT_EQ(turnOrder(c.seats).count, int(c.order.size()));
        for (int t = 0; t < int(c.order.size()); ++t) {
            EXPECT_EQ(turnOrder(c.seats).seat[size_t(t)], c.order[size_t(t)]);
            EXPECT_EQ(seatOfTurn(c.seats, t), c.order[size_t(t)]);
        }
        EXPECT_EQ(seatOfTurn(c.seats, -1), 0);
        EXPECT_EQ(seatOfTurn(c.seats, int(c.order.size())), 0);
        for (int seat = 1; seat <= kSeats; ++seat) {
            int expected = -1;
            for (int t = 0; t < int(c.order.size()); ++t)
                if (c.order[size_t(t)] == seat) expected = t;
            EXPECT_EQ(turnOfSeat(c.seats, seat), expected) << "seat " << seat;
        }
    }
}

TEST(Board, EverySquareIsOfOneKindAndOneSeat) {
    std::vector<int> kind(kSquares, -1), owner(kSquares, 0);
    for (int sq = 0; sq < kTrackSquares; ++sq) kind[size_t(sq)] = 0;
    for (int seat = 1; seat <= kSeats; ++seat) {
        for (int n = 0; n < kPiecesPerSeat; ++n) kind[size_t(yardSquare(seat, n))] = 1, owner[size_t(yardSquare(seat, n))] = seat;
        for (int k = 0; k < 5; ++k) kind[size_t(columnStart(seat) + k)] = 2, owner[size_t(columnStart(seat) + k)] = seat;
        kind[size_t(finalBox(seat))] = 3, owner[size_t(finalBox(seat))] = seat;
    }
    int counts[4] = {};
    for (int sq = 0; sq < kSquares; ++sq) {
        SCOPED_TRACE(sq);
        ASSERT_NE(kind[size_t(sq)], -1);  // the layout leaves no index unused
        ++counts[kind[size_t(sq)]];
        EXPECT_EQ(isTrack(sq), kind[size_t(sq)] == 0);
        EXPECT_EQ(isYard(sq), kind[size_t(sq)] == 1);
        EXPECT_EQ(isHomeColumn(sq), kind[size_t(sq)] == 2);
        EXPECT_EQ(isFinalBox(sq), kind[size_t(sq)] == 3);
        EXPECT_EQ(seatOfSquare(sq), owner[size_t(sq)]);
    }
    EXPECT_EQ(counts[0], 52);
    EXPECT_EQ(counts[1], 16);
    EXPECT_EQ(counts[2], 20);
    EXPECT_EQ(counts[3], 4);
    // The layout as drawn: each seat's yard, then its column, nine indices per seat.
    EXPECT_EQ(yardSquare(1, 0), 52);
    EXPECT_EQ(yardSquare(2, 0), 61);
    EXPECT_EQ(yardSquare(4, 3), 82);
    EXPECT_EQ(columnStart(3), 74);
    EXPECT_EQ(columnStart(4) + 4, 87);
    EXPECT_EQ(finalBox(1), 88);
    EXPECT_FALSE(isTrack(-1));
    EXPECT_FALSE(isFinalBox(92));
}

}  // namespace
