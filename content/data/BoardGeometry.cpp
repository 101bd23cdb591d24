#include "data/BoardGeometry.h"

namespace board {

Cell cellOf(int i) {
    // Track, arm by arm: each arm's outward line, end square, inward line.
    if (i >= 44 && i <= 49) return {8, float(9 + (i - 44))};   // bottom arm, right column, down
    if (i == 50) return {7, 14};
    if (i == 51) return {6, 14};
    if (i >= 0 && i <= 4) return {6, float(13 - i)};           // bottom arm, left column, up
    if (i >= 5 && i <= 10) return {float(5 - (i - 5)), 8};     // left arm, bottom row, leftwards
    if (i == 11) return {0, 7};
    if (i >= 12 && i <= 17) return {float(i - 12), 6};         // left arm, top row, rightwards
    if (i >= 18 && i <= 23) return {6, float(5 - (i - 18))};   // top arm, left column, up
    if (i == 24) return {7, 0};
    if (i >= 25 && i <= 30) return {8, float(i - 25)};         // top arm, right column, down
    if (i >= 31 && i <= 36) return {float(9 + (i - 31)), 6};   // right arm, top row, rightwards
    if (i == 37) return {14, 7};
    if (i >= 38 && i <= 43) return {float(14 - (i - 38)), 8};  // right arm, bottom row, leftwards
    // Home columns, outer to inner, seat by seat (bottom, left, top, right).
    if (rules::isHomeColumn(i)) {
        const int seat = rules::seatOfSquare(i), k = i - rules::columnStart(seat);
        switch (seat) {
            case 1: return {7, float(13 - k)};
            case 2: return {float(1 + k), 7};
            case 3: return {7, float(1 + k)};
            default: return {float(13 - k), 7};
        }
    }
    if (rules::isFinalBox(i)) {
        const Point at = finishedSeating(rules::seatOfSquare(i), 1).at[0];
        return {7 + at[0] / kCellUnits, 7 + at[1] / kCellUnits};
    }
    // Yards: four spots in each corner.
    struct Corner { float col, row; int first; };
    static const Corner corners[] = {{2.5f, 11.5f, rules::yardSquare(1, 0)}, {2.5f, 2.5f, rules::yardSquare(2, 0)},
                                     {11.5f, 2.5f, rules::yardSquare(3, 0)}, {11.5f, 11.5f, rules::yardSquare(4, 0)}};
    for (const Corner& c : corners) {
        if (i >= c.first && i < c.first + 4) {
            int k = i - c.first;
            return {c.col + (k % 2 == 0 ? -1.1f : 1.1f), c.row + (k < 2 ? -1.1f : 1.1f)};
        }
    }
    return {7, 7};
}

namespace {

constexpr float kCentreHalf = 1.5f * kCellUnits;  // from the board's centre to the centre square's side
constexpr float kTriangleInset = 2;  // the outer corners, in from the centre square's corners (as drawn)
constexpr float kTriangleEdge = 2;   // what the pictures keep clear of the triangle's edges
constexpr float kSeatGap = 2;        // between two finished pieces' pictures

// From the board's centre towards seat 1..4's side (bottom, left, top, right).
Point outwards(int seat) {
    switch (seat) {
        case 1: return {0, 1};
        case 2: return {-1, 0};
        case 3: return {0, -1};
        default: return {1, 0};
    }
}

}  // namespace

std::array<Point, 3> homeTriangle(int seat) {
    const Point u = outwards(seat);
    const Point v{-u[1], u[0]};  // along the seat's side
    const float d = kCentreHalf - kTriangleInset;
    return {Point{u[0] * d + v[0] * d, u[1] * d + v[1] * d}, Point{u[0] * d - v[0] * d, u[1] * d - v[1] * d}, Point{0, 0}};
}

Seating finishedSeating(int seat, int n) {
    n = n < 1 ? 1 : n > 4 ? 4 : n;
    // For each count, about the largest size at which the pieces still fit.
    static const float scales[] = {0.8f, 0.62f, 0.48f, 0.47f};
    const float s = scales[n - 1];
    const Point u = outwards(seat);
    const bool upright = u[0] == 0;  // the seat's side runs across the screen
    const Point v = upright ? Point{1, 0} : Point{0, 1};
    // Pictures stand upright whatever the seat: half their size along and across the seat's direction.
    const float halfWidth = kPieceSize[0] * s / 2, halfHeight = kPieceSize[1] * s / 2;
    const float across = upright ? halfHeight : halfWidth;  // from the centre towards the side
    const float along = upright ? halfWidth : halfHeight;
    // A row of up to three along the side, the fourth nearer the centre.
    const float side = kCentreHalf - kTriangleInset;
    const float outer = side - kTriangleEdge - across;
    Seating out{s, {}};
    const int row = n < 3 ? n : 3;
    for (int k = 0; k < n; ++k) {
        const bool inRow = k < row;
        const float d = inRow ? outer : outer - 2 * across - kSeatGap;
        const float t = inRow ? (float(k) - float(row - 1) / 2) * (2 * along + kSeatGap) : 0;
        // The picture's centre there; the piece stands a little below it.
        out.at.push_back({u[0] * d + v[0] * t, u[1] * d + v[1] * t + kPieceRise * s});
    }
    return out;
}

}  // namespace board
