#pragma once
// Where each square of the board lies: a 15 x 15 grid, column 0 at the left,
// row 0 at the top, travel clockwise. Indices: 0-51 track, 52-55 / 61-64 /
// 70-73 / 79-82 yards of seats 1-4, 56-60 / 65-69 / 74-78 / 83-87 home
// columns, 88-91 final boxes of seats 1-4.
#include <array>

namespace board {

constexpr int kSquares = 92;
constexpr float kCellUnits = 48;  // one cell in board units

struct Cell {
    float col, row;
};

// Grid cell (centre) of a square index.
Cell cellOf(int square);
// Board-unit position of a cell centre, origin at the board's centre.
inline std::array<float, 2> unitsOf(Cell c) { return {(c.col - 7) * kCellUnits, (c.row - 7) * kCellUnits}; }

// Safe squares: the four start squares and the four stars.
bool isStop(int square);
// Squares the computer treats as the way home (home columns, final boxes
// and the track squares from which a piece enters its column).
bool isHomePath(int square);
bool isYard(int square);
bool isFinalBox(int square);

struct SeatSquares {
    int startAt, finalHomeStartAt, finalHomeAt, firstYard;
};
// Seat 1..4.
SeatSquares seatSquares(int seat);

}  // namespace board
