#pragma once
// The board as the rules see it: the squares by index, the four seats' start
// squares, home columns and final boxes, the safe squares, and the rule that
// turns a piece's score into the square it stands on. Everything that draws
// or moves pieces reads these facts from here.
//
// Indices: 0-51 the shared track in the order of travel; 52-55, 61-64, 70-73
// and 79-82 the yards of seats 1-4 (one square per piece); 56-60, 65-69,
// 74-78 and 83-87 the home columns, outer square first; 88-91 the final boxes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rules {

constexpr int kSeats = 4;           // board seats 1..4: BLUE, RED, GREEN, YELLOW
constexpr int kPiecesPerSeat = 4;
constexpr int kPieces = kSeats * kPiecesPerSeat;
constexpr int kTrackSquares = 52;
constexpr int kSquares = 92;
constexpr int kLastTrackScore = 50;     // the end square of the seat's arm
constexpr int kFirstColumnScore = 51;   // the outer square of the home column
constexpr int kHomeScore = 56;          // the final box
constexpr int kDieFaces = 6;
constexpr int kEntryValue = 6;          // the value that brings a piece out
constexpr int kMinSeats = 2, kMaxSeats = 4;

constexpr bool validSeatCount(int seats) { return seats >= kMinSeats && seats <= kMaxSeats; }

// Seat 1..4's squares.
constexpr int startSquare(int seat) { return 13 * (seat - 1); }
constexpr int columnStart(int seat) { return 56 + 9 * (seat - 1); }
constexpr int finalBox(int seat) { return 87 + seat; }
constexpr int yardSquare(int seat, int piece) { return 52 + 9 * (seat - 1) + piece; }

constexpr bool isTrack(int square) { return square >= 0 && square < kTrackSquares; }
constexpr bool isFinalBox(int square) { return square >= 88 && square <= 91; }
constexpr bool isYard(int square) {
    return square >= 52 && square < 88 && (square - 52) % 9 < kPiecesPerSeat;
}
constexpr bool isHomeColumn(int square) { return square >= 56 && square < 88 && (square - 52) % 9 >= kPiecesPerSeat; }
// The seat (1..4) whose final box, yard or home column `square` is; 0 on the track.
constexpr int seatOfSquare(int square) {
    if (isFinalBox(square)) return square - 87;
    if (square >= 52 && square < 88) return (square - 52) / 9 + 1;
    return 0;
}

// Safe squares: the four start squares and the four stars, eight squares past each.
constexpr bool isSafe(int square) { return isTrack(square) && (square % 13 == 0 || square % 13 == 8); }

// The squares the computer counts as the way home: every home column and final
// box, and on the track the five squares past each arm's end square (51, 0-3;
// 12-16; 25-29; 38-42). The computer takes a landing square as (square + value)
// mod 52 even for a piece that turns into its column; that is where such a
// landing falls, so those track squares carry the mark.
constexpr bool isHomePath(int square) {
    if (square >= 56 && square <= 91) return isHomeColumn(square) || isFinalBox(square);
    return square == 51 || (square >= 0 && square <= 3) || (square >= 12 && square <= 16) ||
           (square >= 25 && square <= 29) || (square >= 38 && square <= 42);
}

// The square a piece of `seat` stands on at `score` once out of its yard:
// 0..50 the track from its start square, 51..55 its home column, 56 its final box.
constexpr int squareAtScore(int seat, int score) {
    if (score <= kLastTrackScore) return (startSquare(seat) + score) % kTrackSquares;
    if (score < kHomeScore) return columnStart(seat) + score - kFirstColumnScore;
    return finalBox(seat);
}

// The track square before `square` (a captured piece walks back over them).
constexpr int trackBefore(int square) { return square == 0 ? kTrackSquares - 1 : square - 1; }

// The seats in play for a seat count, in turn order: two seats sit opposite
// each other (1 and 3); three and four take the seats in order.
struct TurnOrder {
    int count = 0;
    std::array<int, kSeats> seat{};
};
constexpr TurnOrder turnOrder(int seats) {
    if (seats == 2) return {2, {1, 3, 0, 0}};
    if (seats == 3) return {3, {1, 2, 3, 0}};
    if (seats == 4) return {4, {1, 2, 3, 4}};
    return {};
}
// Board seat 1..4 takes part in a match of `seats`.
constexpr bool seatInPlay(int seats, int seat) {
    return seats == 2 ? seat == 1 || seat == 3 : seat >= 1 && seat <= seats && validSeatCount(seats);
}
// The board seat (1..4) of turn index `turn`; 0 when out of range.
constexpr int seatOfTurn(int seats, int turn) {
    if (!validSeatCount(seats) || turn < 0 || turn >= seats) return 0;
    return seats == 2 ? 1 + 2 * turn : turn + 1;
}
// The turn index of board seat `seat`; -1 when it is not in play.
constexpr int turnOfSeat(int seats, int seat) {
    if (!seatInPlay(seats, seat)) return -1;
    return seats == 2 ? (seat - 1) / 2 : seat - 1;
}

// Against the computer the board is turned so that the player's colour sits at
// seat 1 and each following seat shows the next colour: seat s + 1 shows colour
// index (chosen + s) mod 4 (colour indices are board seats minus one).
constexpr int turnedColour(int chosen, int seatIndex) { return (chosen + seatIndex) % kSeats; }

}  // namespace rules
