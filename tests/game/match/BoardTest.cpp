// The board: squares, the path rule as walks apply it, look-ups and draw order.
#include <cmath>

#include "MatchFixture.h"
#include "data/BoardGeometry.h"
#include "scene/Image.h"

namespace {

using ludo::testing::MatchFixture;

class BoardTest : public MatchFixture {
protected:
    void SetUp() override { startMatch("local", 4); }
    // Walks a piece `steps` squares through the real move chain.
    void walk(PlayerController& p, int steps) {
        gc().diceNum = steps;
        gc().calculatePlayerScore(&p, 1);
        game.stepSeconds(0.3 * steps + 0.05);
        gc().cancelInvoke("setDice");  // keep the next turn from stopping a later walk
    }
};

TEST_F(BoardTest, StepsFollowThePathRule) {
    struct Case { const char* colour; int from; int steps; int square; bool finalPath; bool home; };
    const Case cases[] = {
        {"BLUE", 50, 1, 56, true, false},   // off the track into the home column
        {"BLUE", 55, 1, 88, true, true},    // into the final box
        {"BLUE", 48, 2, 50, false, false},  // the last track square
        {"RED", 0, 50, 11, false, false},   // seat 2 ends its lap on 11 ...
        {"RED", 50, 1, 65, true, false},    // ... and never enters 12
        {"GREEN", 24, 3, 1, false, false},  // across the wrap from 51 to 0
        {"YELLOW", 53, 3, 91, true, true},
    };
    for (const Case& c : cases) {
        PlayerController& p = piece(c.colour, 0);
        place(p, c.from);
        walk(p, c.steps);
        EXPECT_EQ(p.boardPoint, c.square) << c.colour << " from " << c.from;
        EXPECT_EQ(p.score, c.from + c.steps);
        EXPECT_EQ(p.isAtFinalPath, c.finalPath);
        EXPECT_EQ(p.atFinalHome, c.home);
        EXPECT_EQ(tile(c.square).listOfPlayer, std::vector<PlayerController*>{&p});
        EXPECT_EQ(p.object().position(), gc().tiles[size_t(c.square)]->position());
        place(p, -1);
        gc().currentTurn = 0;
    }
}

TEST_F(BoardTest, AWalkOfTwelveNeverTouchesTheSquareBeforeItsStart) {
    PlayerController& p = piece("RED", 1);
    place(p, 40);  // square 1
    std::vector<int> seen;
    struct Watch : MatchObserver {
        std::vector<int>* seen;
        void onStep(PlayerController& q) override { seen->push_back(q.boardPoint); }
    } watch;
    watch.seen = &seen;
    gc().observer = &watch;
    walk(p, 6);
    walk(p, 6);
    gc().observer = nullptr;
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 65, 66}));
}

TEST_F(BoardTest, ACapturedPieceWalksBackOverTheWrap) {
    PlayerController& q = piece("RED", 0);
    place(q, 39);  // square 0
    std::erase(gc().piecesToChangeOn(0), &q);
    gc().playAnimationBackToHome(&q);  // each step heads for the square before
    EXPECT_EQ(q.boardPoint, 51);
    EXPECT_EQ(q.score, 38);
    game.stepFrames(3);  // one square every 0.05 s
    EXPECT_EQ(q.boardPoint, 50);
}

TEST_F(BoardTest, GetPlayerSelectsByExactColourName) {
    EXPECT_EQ(gc().getPlayer(2, "GREEN"), gc().Player3[2]->get<PlayerController>());
    EXPECT_EQ(gc().getPlayer(0, "YELLOW")->playerNumber, 4);
    EXPECT_EQ(gc().getPlayer(0, "green"), nullptr);
    EXPECT_EQ(gc().getPlayer(0, "PURPLE"), nullptr);
    EXPECT_EQ(gc().GetCurrentPlayerNumber(), 1);
}

TEST_F(BoardTest, LowerSquaresDrawOverTheSquareAboveThem) {
    // Square 1 is below square 2 (travel goes up there); 26 is below 25.
    PlayerController& a = piece("BLUE", 0);
    PlayerController& b = piece("BLUE", 1);
    place(a, 1);
    place(b, 2);
    b.object().setSiblingIndex(99);  // start the wrong way round
    gc().CheckUpwardDownwardTiles();
    EXPECT_GT(a.object().siblingIndex(), b.object().siblingIndex());

    PlayerController& c = piece("GREEN", 0);  // start square 26
    PlayerController& d = piece("RED", 0);
    place(c, 0);
    place(d, 12);  // square 25
    c.object().setSiblingIndex(0);
    gc().CheckUpwardDownwardTiles();
    EXPECT_GT(c.object().siblingIndex(), d.object().siblingIndex());

    // A column in which only one square holds pieces keeps its order.
    PlayerController& e = piece("YELLOW", 0);
    place(e, 5);  // square 44, alone in its column
    int before = e.object().siblingIndex();
    gc().CheckUpwardDownwardTiles();
    EXPECT_EQ(e.object().siblingIndex(), before);
}

TEST_F(BoardTest, TheStackingTablesMatchTheDrawnColumns) {
    // Each row lists one screen column: same x, and y moving the table's way.
    for (auto [rows, up] : {std::pair{&gc().upwardTiles, true}, std::pair{&gc().downwardTiles, false}}) {
        for (const auto& row : *rows) {
            for (size_t j = 0; j + 1 < row.size(); ++j) {
                rt::Vec3 p = gc().tiles[size_t(row[j])]->position(), q = gc().tiles[size_t(row[j + 1])]->position();
                EXPECT_FLOAT_EQ(p.x, q.x) << row[j] << " / " << row[j + 1];
                if (up) EXPECT_GT(p.y, q.y) << row[j] << " / " << row[j + 1];
                else EXPECT_LT(p.y, q.y) << row[j] << " / " << row[j + 1];
            }
        }
    }
}

TEST_F(BoardTest, SquaresHaveTheirRoles) {
    ASSERT_EQ(gc().tiles.size(), 92u);
    for (int i : {0, 13, 26, 39, 8, 21, 34, 47}) EXPECT_TRUE(tile(i).isStop) << i;
    for (int i : {1, 7, 9, 12, 50, 51}) EXPECT_FALSE(tile(i).isStop) << i;
    for (int i : {56, 60, 88, 65, 89, 74, 90, 83, 91, 51, 0, 3, 12, 16, 25, 29, 38, 42}) EXPECT_TRUE(tile(i).isHomePath) << i;
    for (int i : {4, 11, 17, 30, 43, 50}) EXPECT_FALSE(tile(i).isHomePath) << i;
    // Consecutive track squares are neighbouring cells: 72 pixels apart, in a line or round a corner.
    for (int i = 0; i < 52; ++i) {
        rt::Vec3 p = gc().tiles[size_t(i)]->position(), q = gc().tiles[size_t((i + 1) % 52)]->position();
        float dx = std::fabs(p.x - q.x), dy = std::fabs(p.y - q.y);
        EXPECT_TRUE((std::fabs(dx + dy - 72) < 0.01f) || (std::fabs(dx - 72) < 0.01f && std::fabs(dy - 72) < 0.01f)) << i;
    }
}

// Finished pieces stand in their seat's triangle, one to four of them, each
// drawn wholly inside it (clear of its edge line) and none over another.
TEST_F(BoardTest, FinishedPiecesStandInTheirTriangleEachInSight) {
    const rt::Vec3 centre = gc().Layout->position();
    // Board units from the board's centre.
    auto units = [&](rt::Vec2 p) { return board::Point{(p.x - centre.x) / gc().boardUnit, (p.y - centre.y) / gc().boardUnit}; };
    // How far `p` stands inside the triangle: its distance to the nearest edge, negative outside.
    auto inside = [](const std::array<board::Point, 3>& tri, board::Point p) {
        float nearest = 1e9f;
        for (int e = 0; e < 3; ++e) {
            const board::Point& a = tri[size_t(e)];
            const board::Point& b = tri[size_t((e + 1) % 3)];
            const board::Point& c = tri[size_t((e + 2) % 3)];
            const float ex = b[0] - a[0], ey = b[1] - a[1], len = std::hypot(ex, ey);
            const float side = (ex * (p[1] - a[1]) - ey * (p[0] - a[0])) / len;
            const float towardsC = ex * (c[1] - a[1]) - ey * (c[0] - a[0]) > 0 ? 1.f : -1.f;
            nearest = std::min(nearest, side * towardsC);
        }
        return nearest;
    };
    const float edge = 1;  // the inner half of the triangle's outline
    for (int seat = 1; seat <= 4; ++seat) {
        const std::string colour = GameObj::COLORS[size_t(seat - 1)];
        const auto tri = board::homeTriangle(seat);
        for (int n = 1; n <= 4; ++n) {
            for (int k = 0; k < 4; ++k) place(piece(colour, k), k < n ? 56 : -1);
            std::vector<rt::Rect> drawn;
            for (int k = 0; k < n; ++k) {
                const rt::Rect r = piece(colour, k).object().child("Player")->worldRect();
                drawn.push_back(r);
                for (rt::Vec2 corner : {rt::Vec2{r.x, r.y}, rt::Vec2{r.x + r.w, r.y}, rt::Vec2{r.x, r.y + r.h}, rt::Vec2{r.x + r.w, r.y + r.h}})
                    EXPECT_GE(inside(tri, units(corner)), edge) << colour << ": " << n << " home, piece " << k;
            }
            for (size_t a = 0; a < drawn.size(); ++a)
                for (size_t b = a + 1; b < drawn.size(); ++b) {
                    const rt::Rect &p = drawn[a], &q = drawn[b];
                    const bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
                    EXPECT_TRUE(apart) << colour << ": " << n << " home, pieces " << a << " and " << b << " overlap";
                }
            // Seen at a fair size: at least two fifths of a piece on the track.
            EXPECT_GE(drawn[0].w, 0.4f * board::kPieceSize[0] * gc().boardUnit) << colour << " " << n;
        }
        for (int k = 0; k < 4; ++k) place(piece(colour, k), -1);
    }
}

}  // namespace
