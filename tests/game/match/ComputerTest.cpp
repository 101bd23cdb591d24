// The computer's choice of piece and its moves.
#include <algorithm>

#include "MatchFixture.h"
#include "match/GenericAlgorithm.h"

namespace {

using ludo::testing::MatchFixture;

class ComputerTest : public MatchFixture {
protected:
    void SetUp() override {
        startMatch("computer", 4);
        gc().cancelInvoke("DiceAnimation");
    }
    GenericAlgorithm& ga() { return *gc().genericAlgo; }
    int scoreOf(PlayerController& p, int dice) {
        gc().diceNum = dice;
        ga().initGenericAlgorithm({&p});
        return ga().calculateScore(&p);
    }
};

TEST_F(ComputerTest, ScoresFollowTheRule) {
    // RED pieces (seat 2, start 13); opponents are BLUE and GREEN.
    PlayerController& r = piece("RED", 0);
    PlayerController& blue = piece("BLUE", 0);
    struct Case { const char* what; int redScore; int dice; int blueScore; int expected; };
    const Case cases[] = {
        {"capture on an ordinary square", 4, 2, 19, 6 + 1 + 1},          // lands on 19 where BLUE stands (also a target)
        {"safe landing with s > 0 counts nothing around", 3, 5, 22, 3 + 1},  // lands on 21, a star; BLUE at 22 ignored
        {"target ahead", 4, 1, 20, 1 + 1},                              // lands 18; BLUE two ahead
        {"opponent two behind", 4, 1, 16, -2 + 1},
        {"opponent five behind", 4, 1, 13, -5 + 1},
        {"past the final box", 53, 4, 10, -7},
        {"into the home column", 49, 4, 30, 4 + 1},                  // lands on 14, on the way home
        {"exactly home earns nothing", 50, 6, 30, 1},
    };
    for (const Case& c : cases) {
        place(r, c.redScore);
        place(blue, c.blueScore);
        EXPECT_EQ(scoreOf(r, c.dice), c.expected) << c.what;
    }
    place(r, 56);
    EXPECT_EQ(scoreOf(r, 1), -9);
}

TEST_F(ComputerTest, APieceOnASafeSquareCountsNoTargetsAheadButThreatsBehindStill) {
    PlayerController& r = piece("RED", 0);
    PlayerController& ahead = piece("BLUE", 0);
    PlayerController& behind = piece("BLUE", 1);
    place(r, 8);         // square 21, a star
    place(ahead, 24);    // square 24, three past the landing
    place(behind, 20);   // square 20, two behind the landing (22)
    EXPECT_EQ(scoreOf(r, 1), -2 + 1);
}

TEST_F(ComputerTest, ThreatsBehindWrapAroundTheTrack) {
    PlayerController& g = piece("GREEN", 0);  // start 26
    PlayerController& blue = piece("BLUE", 0);
    place(g, 27);    // square 1
    place(blue, 49); // square 49: six behind the landing on 3
    EXPECT_EQ(scoreOf(g, 2), -6 + 1);
}

TEST_F(ComputerTest, TheFirstCapturingCandidateEndsTheComparison) {
    PlayerController& r0 = piece("RED", 0);
    PlayerController& r1 = piece("RED", 1);
    PlayerController& victim = piece("BLUE", 0);
    place(victim, 22);  // square 22
    // Only the second can capture: it wins.
    place(r0, 30);      // square 43, lands on 46
    place(r1, 6);       // square 19, lands on 22
    gc().diceNum = 3;
    gc().currentTurn = 1;
    EXPECT_EQ(gc().SelectPieceViaGA("RED"), 1);
    // Both can capture: the first is chosen and the second scores 0.
    PlayerController& victim2 = piece("BLUE", 1);
    place(victim2, 46);
    EXPECT_EQ(gc().SelectPieceViaGA("RED"), 0);
    EXPECT_TRUE(ga().isKilling);
    EXPECT_EQ(ga().calculateScore(&r1), 0);
}

TEST_F(ComputerTest, EqualScoresGoToTheLowerPieceNumber) {
    place(piece("RED", 2), 30);
    place(piece("RED", 3), 32);
    gc().diceNum = 1;
    EXPECT_EQ(gc().SelectPieceViaGA("RED"), 2);
}

TEST_F(ComputerTest, ASixBringsOutTheFirstYardPieceWhateverTheScores) {
    place(piece("RED", 0), 6);       // could capture with a six ...
    place(piece("BLUE", 0), 25);     // ... on square 25
    gc().currentTurn = 1;
    gc().diceNum = 6;
    gc().movePlayerViaComputer(gc().SelectPieceViaGA("RED"), 6, "RED");
    game.stepSeconds(0.35);
    EXPECT_TRUE(piece("RED", 1).activated);
    EXPECT_EQ(piece("RED", 1).boardPoint, 13);
    EXPECT_EQ(piece("RED", 0).score, 6);
}

// At the Expert level the board carries out the Expert's own move: a six may
// walk a piece though another waits in the yard, a yard piece comes out, and
// nothing to move passes.
TEST_F(ComputerTest, TheExpertLevelsMoveIsCarriedOutOnTheBoard) {
    GameObj::computerLevel = 1;
    gc().currentTurn = 2;  // GREEN has nothing out: a six brings out its first piece
    gc().diceNum = 6;
    gc().movePlayerViaComputer(gc().SelectPieceViaGA("GREEN"), 6, "GREEN");
    game.stepSeconds(0.5);
    EXPECT_TRUE(piece("GREEN", 0).activated);
    EXPECT_EQ(piece("GREEN", 0).boardPoint, 26);
    gc().cancelInvoke("setDice");

    gc().currentTurn = 3;  // YELLOW has nothing out: a four moves nothing and the turn passes
    gc().diceNum = 4;
    const int none = gc().SelectPieceViaGA("YELLOW");
    EXPECT_EQ(none, -1);
    gc().movePlayerViaComputer(none, 4, "YELLOW");
    EXPECT_EQ(gc().currentTurn, 0);
    gc().cancelInvoke("setDice");

    // The position of the test above: the Expert captures where the Normal computer brings a piece out.
    place(piece("RED", 0), 6);    // square 19
    place(piece("BLUE", 0), 25);  // square 25, six ahead
    gc().currentTurn = 1;
    gc().diceNum = 6;
    gc().movePlayerViaComputer(gc().SelectPieceViaGA("RED"), 6, "RED");
    game.stepSeconds(0.3 * 6 + 0.1);
    EXPECT_EQ(piece("RED", 0).score, 12);
    EXPECT_EQ(piece("RED", 0).boardPoint, 25);
    EXPECT_FALSE(piece("RED", 1).activated);
    const auto& back = gc().walkingBack();
    EXPECT_NE(std::find(back.begin(), back.end(), &piece("BLUE", 0)), back.end());  // captured, on its way to its yard
    GameObj::computerLevel = 0;
}

TEST_F(ComputerTest, OneCandidateMovesAndNoneWithoutASixPasses) {
    place(piece("RED", 3), 10);
    gc().currentTurn = 1;
    gc().diceNum = 2;
    EXPECT_EQ(gc().SelectPieceViaGA("RED"), 3);
    gc().movePlayerViaComputer(3, 2, "RED");
    game.stepSeconds(0.65);
    EXPECT_EQ(piece("RED", 3).score, 12);
    EXPECT_EQ(gc().currentTurn, 2);

    gc().cancelInvoke("setDice");
    gc().currentTurn = 2;  // GREEN has nothing out
    gc().movePlayerViaComputer(gc().SelectPieceViaGA("GREEN"), 4, "GREEN");
    EXPECT_EQ(gc().currentTurn, 3);
}

TEST_F(ComputerTest, AComputerSeatRollsAndMovesByItself) {
    place(piece("RED", 0), 10);
    gc().currentTurn = 1;
    gc().setDice();
    int value = gc().diceNum;
    game.stepSeconds(0.1 + 0.5);  // the delayed roll, then the animation
    ASSERT_TRUE(gc().turnHandedOver());
    game.stepSeconds(0.3 * 6 + 0.1);
    if (value != 6) EXPECT_EQ(piece("RED", 0).score, 10 + value);
    else EXPECT_TRUE(piece("RED", 1).activated);
}

}  // namespace
