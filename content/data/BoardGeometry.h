#pragma once
// Where each square of the board lies: a 15 x 15 grid, column 0 at the left,
// row 0 at the top, travel clockwise. What each index is (track, yard, home
// column, final box) is the rules' (rules/Board.h).
#include <array>
#include <vector>

#include "rules/Board.h"

namespace board {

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

}  // namespace board
