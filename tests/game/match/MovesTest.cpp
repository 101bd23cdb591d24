// Moves of a human seat: candidates, entering, walking, captures, extra rolls.
#include "MatchFixture.h"
#include "match/Invariants.h"
#include "scene/Image.h"

namespace {

using ludo::testing::MatchFixture;

class MovesTest : public MatchFixture {
protected:
    void SetUp() override { startMatch("local", 4); }
    bool marked(PlayerController& p) { return p.enabled() && p.object().child("Indicator")->activeSelf(); }
    int count(const std::string& clip) {
        auto s = game.soundsPlayed();
        return int(std::count(s.begin(), s.end(), clip));
    }
};

TEST_F(MovesTest, ASixWithEveryPieceHomeMarksAllFourAndTheTapChooses) {
    roll(6);
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(marked(piece("BLUE", n))) << n;
    EXPECT_FALSE(piece("RED", 0).enabled());
    ASSERT_TRUE(game.tap(*piece("BLUE", 2).object().child("Player")));
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(marked(piece("BLUE", n))) << n;
    game.stepSeconds(0.3);
    PlayerController& out = piece("BLUE", 2);
    EXPECT_TRUE(out.activated);
    EXPECT_EQ(out.boardPoint, 0);
    EXPECT_EQ(out.score, 0);
    EXPECT_EQ(count("actived"), 1);
    EXPECT_EQ(gc().currentTurn, 0);  // a six earns another roll
    untilNextTurn();
    EXPECT_EQ(gc().currentTurn, 0);
}

// The ring of a marked piece blinks (0.2 s down, 0.2 s up) but never goes
// out: at every frame a marked piece looks marked.
TEST_F(MovesTest, TheMarkerBlinksWithoutEverGoingOut) {
    place(piece("BLUE", 1), 20);
    roll(6);
    ASSERT_TRUE(marked(piece("BLUE", 0)));
    ASSERT_TRUE(marked(piece("BLUE", 1)));
    const rt::Image& yard = *piece("BLUE", 0).object().child("Indicator")->get<rt::Image>();
    const rt::Image& track = *piece("BLUE", 1).object().child("Indicator")->get<rt::Image>();
    float lowest = 1, highest = 0;
    double faintestAt = -1;
    const double frame = 1.0 / 60;
    for (int f = 1; f <= 120; ++f) {
        game.stepFrames(1);
        EXPECT_FLOAT_EQ(yard.color.a, track.color.a);
        if (yard.color.a < lowest) {
            lowest = yard.color.a;
            if (f * frame < 0.4) faintestAt = f * frame;
        }
        highest = std::max(highest, yard.color.a);
    }
    EXPECT_GE(lowest, 0.5f);  // clearly seen at its faintest
    EXPECT_NEAR(lowest, GameController::kMarkerFaintest, 0.01);
    EXPECT_NEAR(highest, 1.f, 0.01);
    EXPECT_NEAR(faintestAt, 0.2, 2 * frame);  // the timing of the blink: 0.2 s each way
    ASSERT_TRUE(game.tap(*piece("BLUE", 0).object().child("Player")));
    EXPECT_FALSE(marked(piece("BLUE", 0)));
    EXPECT_EQ(yard.color.a, 1.f);  // shown again at full when next marked
}

TEST_F(MovesTest, CandidatesOnOneSquareMoveTheFirstAtOnce) {
    place(piece("BLUE", 1), 10);
    place(piece("BLUE", 3), 10);
    roll(2);
    EXPECT_FALSE(marked(piece("BLUE", 1)));
    game.stepSeconds(0.6);
    EXPECT_EQ(piece("BLUE", 1).score, 12);
    EXPECT_EQ(piece("BLUE", 3).score, 10);
}

TEST_F(MovesTest, TheFinalBoxTakesOnlyTheExactCount) {
    place(piece("BLUE", 0), 53);
    place(piece("BLUE", 1), 20);
    roll(4);  // 57 is too far: only the other piece can go
    game.stepSeconds(1.3);
    EXPECT_EQ(piece("BLUE", 0).score, 53);
    EXPECT_EQ(piece("BLUE", 1).score, 24);
    untilNextTurn();
    gc().cancelInvoke("setDice");
    gc().currentTurn = 0;
    gc().setDice();
    game.sound().clear();
    roll(3);
    ASSERT_TRUE(game.tap(*piece("BLUE", 0).object().child("Player")));
    game.stepSeconds(0.95);
    EXPECT_TRUE(piece("BLUE", 0).atFinalHome);
    EXPECT_EQ(count("success"), 1);
    EXPECT_EQ(gc().currentTurn, 0);  // still has pieces on the way: rolls again
}

TEST_F(MovesTest, APassHandsOverEvenAfterASix) {
    for (int n = 0; n < 4; ++n) place(piece("BLUE", n), 55);
    roll(6);
    EXPECT_EQ(gc().currentTurn, 1);
}

TEST_F(MovesTest, WalkingOverAPieceDoesNotCaptureButLandingOnItDoes) {
    PlayerController& mover = piece("BLUE", 0);
    PlayerController& red = piece("RED", 0);
    place(mover, 1);
    place(red, 43);  // square 4
    roll(5);         // passes square 4, ends on 6
    game.stepSeconds(1.6);
    EXPECT_EQ(red.boardPoint, 4);
    EXPECT_TRUE(red.activated);
    EXPECT_EQ(gc().currentTurn, 1);
    gc().cancelInvoke("setDice");

    place(mover, 1);
    gc().currentTurn = 0;
    gc().setDice();
    game.sound().clear();
    roll(3);  // ends on square 4
    game.stepSeconds(0.9);
    EXPECT_EQ(count("kill"), 1);
    EXPECT_TRUE(std::find(gc().walkingBack().begin(), gc().walkingBack().end(), &red) != gc().walkingBack().end());
    EXPECT_EQ(tile(4).listOfPlayer, std::vector<PlayerController*>{&mover});
    EXPECT_EQ(mover.object().localScale.x, 1);
}

// Found by the chaos soak: landing on two pieces of one seat takes one, and
// the one left stood at the size of a square of three.
TEST_F(MovesTest, ACaptureOnASquareOfTwoLeavesTheCapturerBesideTheOtherPiece) {
    PlayerController& mover = piece("BLUE", 0);
    PlayerController& red0 = piece("RED", 0);
    PlayerController& red1 = piece("RED", 1);
    place(mover, 1);
    place(red0, 43);  // square 4
    place(red1, 43);
    roll(3);          // ends on square 4
    game.stepSeconds(1.2);
    ASSERT_EQ(tile(4).listOfPlayer.size(), 2u);
    for (PlayerController* p : tile(4).listOfPlayer) EXPECT_NEAR(p->object().localScale.x, 0.8f, 1e-4) << p->color;
    EXPECT_NE(mover.object().position().x, red1.object().position().x);  // side by side
    game.stepSeconds(3);  // the captured piece is home
    EXPECT_EQ(checkBoardInvariants(gc()), "");
}

TEST_F(MovesTest, ACapturedPieceWalksHomeThenTheCapturerRollsAgain) {
    PlayerController& mover = piece("BLUE", 0);
    PlayerController& red = piece("RED", 0);
    place(mover, 28);  // square 28
    place(red, 20);    // square 33, twenty squares from its start
    roll(5);
    game.stepSeconds(1.5);  // five jumps; the capture starts as the last one lands
    ASSERT_EQ(red.score, 19);  // heading for the square before
    EXPECT_EQ(gc().currentTurn, -1);  // stepped back: the capture earns a roll
    // A burst where the capture happened, gone before the captured piece is home.
    rt::Object* burst = nullptr;
    for (size_t e = 0; e < gc().effects->childCount(); ++e)
        if (gc().effects->childAt(e).activeSelf()) burst = &gc().effects->childAt(e);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->get<rt::Image>()->picture.id, "fx/burst");
    EXPECT_NEAR(burst->position().x, gc().tiles[size_t(mover.boardPoint)]->position().x, 0.5);
    EXPECT_NEAR(burst->position().y, gc().tiles[size_t(mover.boardPoint)]->position().y, 0.5);
    game.stepSeconds(0.5);
    EXPECT_FALSE(burst->activeSelf());
    EXPECT_EQ(red.score, 9);  // ten squares back after half a second, on its way to the eleventh
    game.stepSeconds(0.5);
    EXPECT_EQ(red.score, 0);
    EXPECT_FALSE(red.activated);  // listed in its yard, still moving there
    EXPECT_EQ(tile(red.homeAt).listOfPlayer, std::vector<PlayerController*>{&red});
    EXPECT_EQ(gc().currentTurn, -1);
    game.stepSeconds(0.2);
    EXPECT_EQ(game.sound().events().back().kind, rt::SoundEvent::Stop);  // the kill sound is cut
    EXPECT_EQ(gc().currentTurn, 0);
    double at = game.runtime().clock().time();
    untilNextTurn();
    EXPECT_EQ(gc().currentTurn, 0);
    EXPECT_NEAR(game.runtime().clock().time() - at, 1.0, 1.5 / 60);
}

TEST_F(MovesTest, SafeSquaresProtectAndShareTheSquare) {
    PlayerController& mover = piece("BLUE", 0);
    PlayerController& red = piece("RED", 0);
    place(mover, 5);
    place(red, 47);  // square 8, a star
    game.sound().clear();
    roll(3);
    game.stepSeconds(0.95);
    EXPECT_TRUE(red.activated);
    EXPECT_EQ(count("safe"), 1);
    EXPECT_EQ(count("kill"), 0);
    EXPECT_EQ(tile(8).listOfPlayer, (std::vector<PlayerController*>{&red, &mover}));
    rt::Vec3 centre = gc().tiles[8]->position();
    const float unit = gc().boardUnit;
    EXPECT_NEAR(red.object().position().x, centre.x + 8 * unit, 0.01);
    EXPECT_NEAR(mover.object().position().x, centre.x - 6 * unit, 0.01);
    EXPECT_NEAR(red.object().localScale.x, 0.8, 1e-6);
    EXPECT_NEAR(mover.object().localScale.x, 0.8, 1e-6);
    EXPECT_GT(mover.object().siblingIndex(), red.object().siblingIndex());  // the later arrival on top
}

// The last jump's swell ends in the same frame as the jump; neither order of
// the two may leave a piece at the size of the square it came from.
TEST_F(MovesTest, EveryPieceOnTheSquaresAWalkLeavesAndReachesTakesItsCrowdsSize) {
    struct At { const char* colour; int score; };
    struct Case { const char* what; int moverFrom; std::vector<At> others; int steps; int from, to; };
    const Case cases[] = {
        {"arriving beside one", 5, {{"RED", 47}}, 3, 5, 8},
        {"stepping off a pair onto an empty square", 8, {{"RED", 47}}, 3, 8, 11},
        {"arriving beside two", 5, {{"RED", 47}, {"GREEN", 34}}, 3, 5, 8},
        {"leaving three for one", 8, {{"RED", 47}, {"GREEN", 34}, {"YELLOW", 26}}, 5, 8, 13},
    };
    for (const Case& c : cases) {
        for (const std::string& colour : GameObj::COLORS)
            for (int n = 0; n < 4; ++n) place(piece(colour, n), -1);
        PlayerController& mover = piece("BLUE", 0);
        place(mover, c.moverFrom);
        for (const At& a : c.others) place(piece(a.colour, 0), a.score);
        gc().cancelInvoke("setDice");
        gc().currentTurn = 0;
        gc().setDice();
        roll(c.steps);
        untilNextTurn();
        ASSERT_EQ(mover.boardPoint, c.to) << c.what;
        for (int square : {c.from, c.to}) {
            const auto& list = tile(square).listOfPlayer;
            const float expected = list.size() == 1 ? 1.f : 1.f / float(list.size()) + 0.3f;
            for (const PlayerController* p : list) {
                EXPECT_NEAR(p->object().localScale.x, expected, 1e-5) << c.what << ": " << p->color << " on " << square;
                EXPECT_NEAR(p->object().localScale.y, expected, 1e-5) << c.what << ": " << p->color << " on " << square;
            }
        }
        EXPECT_EQ(checkBoardInvariants(gc()), "") << c.what;
    }
}

TEST_F(MovesTest, AMarkedPieceUnderAnotherOnItsSquareStillTakesTheTap) {
    PlayerController& mine = piece("BLUE", 0);
    PlayerController& mine2 = piece("BLUE", 1);
    PlayerController& theirs = piece("RED", 0);
    place(mine, 8);     // the star at 8
    place(theirs, 47);  // the same star, arriving later: drawn on top
    place(mine2, 20);
    gc().CheckTilesContainsMorePlayer();
    roll(2);            // two candidates on different squares: both marked
    ASSERT_TRUE(marked(mine));
    // The finger lands where the opponent's piece covers mine.
    rt::Rect r = mine.object().child("Player")->worldRect();
    rt::Rect t = theirs.object().child("Player")->worldRect();
    rt::Vec2 covered{(std::max(r.x, t.x) + std::min(r.x + r.w, t.x + t.w)) / 2, r.y + r.h / 2};
    ASSERT_EQ(game.runtime().hitTest(covered)->parent(), &mine.object());
    game.tapAt(covered);
    EXPECT_FALSE(marked(mine));
    game.stepSeconds(0.65);
    EXPECT_EQ(mine.score, 10);
    EXPECT_EQ(mine2.score, 20);
}

TEST_F(MovesTest, OnlyTrackSafeSquaresChime) {
    struct Case { const char* colour; int from, steps; int chimes; };
    const Case cases[] = {
        {"BLUE", 5, 3, 1},     // ends on the star at 8
        {"BLUE", 52, 3, 0},    // ends on 60, whose index modulo 52 is the star 8
        {"GREEN", 50, 5, 0},   // ends on 78, whose index modulo 52 is GREEN's start square 26
    };
    for (const Case& c : cases) {
        PlayerController& p = piece(c.colour, 0);
        place(p, c.from);
        gc().currentTurn = c.colour == std::string("BLUE") ? 0 : 2;
        gc().cancelInvoke("setDice");
        game.sound().clear();
        gc().diceNum = c.steps;
        gc().calculatePlayerScore(&p, 1);
        game.stepSeconds(0.3 * c.steps + 0.05);
        EXPECT_EQ(count("safe"), c.chimes) << c.colour << " from " << c.from;
        place(p, -1);
    }
}

TEST_F(MovesTest, EnteringBesideAnOpponentOnTheSafeStartSquareCapturesNothing) {
    PlayerController& red = piece("RED", 0);
    place(red, 39);  // on BLUE's start square 0
    roll(6);
    ASSERT_TRUE(game.tap(*piece("BLUE", 0).object().child("Player")));
    game.stepSeconds(0.35);
    EXPECT_TRUE(red.activated);
    EXPECT_EQ(tile(0).listOfPlayer.size(), 2u);
    EXPECT_EQ(gc().currentTurn, 0);  // one more roll, for the six
}

TEST_F(MovesTest, ThreeAndFourPiecesShareASquareSideBySide) {
    struct Case { int n; std::vector<float> offsets; float scale; };
    const Case cases[] = {{3, {10, 0, -10}, 1.f / 3 + 0.3f}, {4, {12, 6, 0, -6}, 0.55f}};
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) place(piece("BLUE", k), k < c.n ? 30 : -1);
        gc().CheckTilesContainsMorePlayer();
        rt::Vec3 centre = gc().tiles[30]->position();
        for (int k = 0; k < c.n; ++k) {
            rt::Object& o = tile(30).listOfPlayer[size_t(k)]->object();
            EXPECT_NEAR(o.position().x - centre.x, c.offsets[size_t(k)] * gc().boardUnit, 0.01) << c.n << " " << k;
            EXPECT_NEAR(o.localScale.x, c.scale, 1e-5);
        }
    }
}

TEST_F(MovesTest, StacksOfThreeOrMoreCarryACountBadgeAndOthersNone) {
    auto shownBadges = [&] {
        std::vector<std::string> counts;
        rt::Object& badges = *gc().stackBadges;
        for (size_t b = 0; b < badges.childCount(); ++b)
            if (badges.childAt(b).activeInHierarchy())
                counts.push_back(badges.childAt(b).child("Count")->get<rt::Text>()->text);
        return counts;
    };
    struct Case { int onSquare; int atHome; std::vector<std::string> badges; };
    // Finished pieces stand apart in their triangle, each in sight: they are no stack.
    const Case cases[] = {{2, 0, {}}, {3, 0, {"3"}}, {4, 0, {"4"}}, {0, 3, {}}, {0, 4, {}}, {1, 3, {}}};
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) place(piece("BLUE", k), k < c.onSquare ? 30 : k < c.onSquare + c.atHome ? 56 : -1);
        gc().CheckTilesContainsMorePlayer();
        EXPECT_EQ(shownBadges(), c.badges) << c.onSquare << " on a square, " << c.atHome << " home";
    }
    // The badge stands by its stack, over every piece.
    for (int k = 0; k < 4; ++k) place(piece("BLUE", k), k < 3 ? 30 : -1);
    gc().CheckTilesContainsMorePlayer();
    rt::Object& badge = gc().stackBadges->childAt(0);
    rt::Vec3 square = gc().tiles[30]->position();
    EXPECT_LT(std::abs(badge.position().x - square.x), 30 * gc().boardUnit);
    EXPECT_LT(std::abs(badge.position().y - square.y), 30 * gc().boardUnit);
    EXPECT_GT(gc().stackBadges->siblingIndex(), gc().stackBadges->parent()->child("Pieces")->siblingIndex());
}

TEST_F(MovesTest, APieceReachingHomeFlashesInItsSeatsColour) {
    place(piece("BLUE", 0), 54);
    roll(2);
    auto flashing = [&]() -> rt::Object* {
        for (size_t e = 0; e < gc().effects->childCount(); ++e)
            if (gc().effects->childAt(e).activeSelf()) return &gc().effects->childAt(e);
        return nullptr;
    };
    ASSERT_TRUE(game.runUntil([&] { return flashing() != nullptr; }, 2));
    EXPECT_TRUE(piece("BLUE", 0).atFinalHome);
    EXPECT_EQ(flashing()->get<rt::Image>()->picture.id, "fx/flash_blue");
    game.stepSeconds(0.45);
    EXPECT_EQ(flashing(), nullptr);
}

TEST_F(MovesTest, ALastPieceHomeHandsTheTurnOnInAMatchThatGoesOn) {
    for (int n = 0; n < 3; ++n) place(piece("BLUE", n), 56);
    place(piece("BLUE", 3), 54);
    roll(2);
    game.stepSeconds(0.65);
    EXPECT_EQ(gc().totalPlayers, 3);
    EXPECT_EQ(gc().currentTurn, 1);
    EXPECT_FALSE(gc().gameOver());
}

TEST_F(MovesTest, EachStepJumpsForThreeTenthsOfASecondWithASound) {
    place(piece("BLUE", 0), 10);
    game.sound().clear();
    roll(4);
    game.stepSeconds(0.3 * 4 - 1.0 / 60);
    EXPECT_EQ(piece("BLUE", 0).score, 14);  // the last jump is under way
    EXPECT_EQ(gc().currentTurn, 0);
    game.stepFrames(1);
    EXPECT_EQ(gc().currentTurn, 1);  // closed exactly at 1.2 s
    EXPECT_EQ(count("jump"), 4);
}

}  // namespace
