#pragma once
// Where each square of the board lies: a 15 x 15 grid, column 0 at the left,
// row 0 at the top, travel clockwise. Indices: 0-51 track, 52-55 / 61-64 /
// 70-73 / 79-82 yards of seats 1-4, 56-60 / 65-69 / 74-78 / 83-87 home
// columns, 88-91 final boxes of seats 1-4.
#include <array>
#include <vector>

namespace board {

constexpr int kSquares = 92;
constexpr float kCellUnits = 48;  // one cell in board units

struct Cell {
    float col, row;
};

using Point = std::array<float, 2>;  // board units, origin at the board's centre, y down

// Grid cell (centre) of a square index. A final box's centre is where a lone
// finished piece stands in its seat's triangle.
Cell cellOf(int square);
// Board-unit position of a cell centre, origin at the board's centre.
inline Point unitsOf(Cell c) { return {(c.col - 7) * kCellUnits, (c.row - 7) * kCellUnits}; }

// A piece as drawn at scale 1: its picture's size, and how far its picture's
// centre stands above the piece's position (the pawn's foot is near it).
constexpr Point kPieceSize{44, 56};
constexpr float kPieceRise = 6;

// Seat 1..4's triangle in the centre of the board: its two outer corners and
// the board's centre. The four meet edge to edge (tools/make_pictures.py
// draws them with the same corners).
std::array<Point, 3> homeTriangle(int seat);

// Where n (1 to 4) finished pieces of a seat stand in its triangle, in the
// order they arrived, and the scale they are drawn at: each picture wholly
// inside the triangle, clear of its edge and of the others.
struct Seating {
    float scale;
    std::vector<Point> at;
};
Seating finishedSeating(int seat, int n);

// Safe squares: the four start squares and the four stars.
bool isStop(int square);
// Squares the computer treats as the way home (home columns, final boxes
// and the track squares from which a piece enters its column).
bool isHomePath(int square);
bool isYard(int square);
bool isFinalBox(int square);
// The seat (1..4) whose final box `square` is.
inline int seatOfFinalBox(int square) { return square - 87; }

struct SeatSquares {
    int startAt, finalHomeStartAt, finalHomeAt, firstYard;
};
// Seat 1..4.
SeatSquares seatSquares(int seat);

}  // namespace board
