// Drawing the value, the forced six, and the turn cycle around the seats.
#include <map>
#include <set>

#include "MatchFixture.h"
#include "scene/Image.h"

namespace {

using ludo::testing::MatchFixture;

class DiceTest : public MatchFixture {
protected:
    std::vector<int> allowedFor(const std::vector<int>& blueScores) {
        for (int n = 0; n < 4; ++n) place(piece("BLUE", n), n < int(blueScores.size()) ? blueScores[size_t(n)] : -1);
        gc().diceArray = {1, 2, 3, 4, 5, 6};
        gc().checkForRandomDiceNumber(0);
        return gc().diceArray;
    }
};

TEST_F(DiceTest, ValuesLandingOnTheSeatsOwnPiecesAreLeftOut) {
    startMatch("local", 2);
    struct Case { std::vector<int> scores; std::vector<int> allowed; };
    const Case cases[] = {
        {{14, 17}, {1, 2, 4, 5, 6}},          // 3 would land on the piece ahead
        {{18, 21}, {1, 2, 3, 4, 5, 6}},       // ... unless it stands on a safe square (21 is a star)
        {{48, 52}, {1, 2, 3, 4, 5, 6}},       // past 50 takes no part
        {{20, 27}, {1, 2, 3, 4, 5, 6}},       // seven apart
        {{10, 12, 15}, {1, 4, 6}},            // 2, 5 and 3
        {{15, 10, 12}, {1, 4, 6}},            // order of pieces does not matter
        {{30, 30}, {1, 2, 3, 4, 5, 6}},       // same square removes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(allowedFor(c.scores), c.allowed);
}

TEST_F(DiceTest, TheDrawIsUniformOverWhatIsLeft) {
    startMatch("local", 2);
    allowedFor({10, 12, 15});
    std::map<int, int> counts;
    for (int i = 0; i < 3000; ++i) {
        gc().currentTurn = 0;
        gc().setDice();
        ++counts[gc().diceNum];
    }
    ASSERT_EQ(counts.size(), 3u);
    for (int v : {1, 4, 6}) EXPECT_NEAR(counts[v], 1000, 120) << v;
}

TEST_F(DiceTest, WhenEveryValueIsLeftOutTheFullSetIsUsed) {
    startMatch("local", 2);
    // Four pieces 0, 1, 4 and 6 apart cover every difference from 1 to 6.
    ASSERT_TRUE(allowedFor({14, 15, 18, 20}).empty());
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        gc().currentTurn = 0;
        gc().setDice();
        seen.insert(gc().diceNum);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DiceTest, ASeatWithNothingOutGetsASixOnItsEighthRoll) {
    startMatch("local", 2);
    PlayerController& first = piece("BLUE", 0);
    first.playerTotalMoves = 0;
    for (int roll = 1; roll <= 7; ++roll) EXPECT_FALSE(gc().checkPlayerToMove()) << roll;
    EXPECT_TRUE(gc().checkPlayerToMove());
    EXPECT_EQ(first.playerTotalMoves, 0);
    // Test mode keeps the value from turn to turn, but the forced six still applies.
    gc().isTestMode = true;
    gc().diceNum = 2;
    for (int roll = 1; roll <= 7; ++roll) {
        gc().currentTurn = 0;
        gc().setDice();
        EXPECT_EQ(gc().diceNum, 2);
    }
    gc().currentTurn = 0;
    gc().setDice();
    EXPECT_EQ(gc().diceNum, 6);
}

TEST_F(DiceTest, TheCounterCountsRollsWhilePiecesAreOut) {
    startMatch("local", 2);
    PlayerController& first = piece("BLUE", 0);
    place(first, 10);
    first.playerTotalMoves = 8;
    EXPECT_FALSE(gc().checkPlayerToMove());  // counted: 9
    place(first, -1);                        // captured: nothing out any more
    EXPECT_TRUE(gc().checkPlayerToMove());
    // A piece at its final home is out of the yard: no forced six.
    place(first, 56);
    first.playerTotalMoves = 20;
    EXPECT_FALSE(gc().checkPlayerToMove());
}

TEST_F(DiceTest, TheHumanSeesThePreviousValueInItsColourBeforeRolling) {
    startMatch("computer", 2, "GREEN");
    gc().diceNum = 4;
    gc().currentTurn = 0;
    gc().setDice();
    DiceController& die = dieOfTurn();
    EXPECT_TRUE(die.animController->activeSelf());
    EXPECT_FALSE(die.object().activeSelf());
    EXPECT_EQ(die.animController->get<rt::Image>()->picture.id, "dice/green_4");
}

TEST_F(DiceTest, AComputerFaceShowsThePreviousValueUntilItsRollStarts) {
    startMatch("computer", 2, "BLUE");
    gc().diceNum = 5;
    gc().currentTurn = 1;
    gc().setDice();
    DiceController& die = dieOfTurn();
    EXPECT_TRUE(die.object().activeSelf());
    EXPECT_EQ(die.diceSprite->picture.id, "dice/green_5");
    int drawn = gc().diceNum;
    game.stepSeconds(0.1);
    EXPECT_FALSE(die.object().activeSelf());  // rolling now
    EXPECT_EQ(die.animController->get<rt::FrameAnimator>()->current(), "GREEN");
    game.runUntil([&] { return gc().turnHandedOver(); }, 2);
    EXPECT_EQ(die.diceSprite->picture.id, "dice/green_" + std::to_string(drawn));
}

TEST_F(DiceTest, LocalPlayPassesOverRemovedAndFinishedSeatsDrawingOnce) {
    startMatch("local", 4);
    gc().bgHubs[1]->setActive(false);                            // seat 2 removed
    for (int n = 0; n < 4; ++n) place(piece("GREEN", n), 56);   // seat 3 finished
    int redCount = piece("RED", 0).playerTotalMoves, greenCount = piece("GREEN", 0).playerTotalMoves;
    int yellowCount = piece("YELLOW", 0).playerTotalMoves;
    gc().currentTurn = 1;
    gc().setDice();
    EXPECT_EQ(gc().currentTurn, 3);
    EXPECT_EQ(piece("RED", 0).playerTotalMoves, redCount);
    EXPECT_EQ(piece("GREEN", 0).playerTotalMoves, greenCount);
    EXPECT_EQ(piece("YELLOW", 0).playerTotalMoves, yellowCount + 1);
    EXPECT_TRUE(gc().dices[3]->get<DiceController>()->animController->activeSelf());
}

TEST_F(DiceTest, AComputerMatchNeverPassesASeatOver) {
    startMatch("computer", 4);
    gc().bgHubs[1]->setActive(false);
    gc().currentTurn = 1;
    gc().setDice();
    EXPECT_EQ(gc().currentTurn, 1);
}

TEST_F(DiceTest, TheTurnWrapsAndASteppedBackSeatRollsAgain) {
    startMatch("local", 3);
    gc().currentTurn = 2;
    gc().changePlayer();
    EXPECT_EQ(gc().currentTurn, 0);
    gc().currentTurn = -1;  // stepped back from 0
    gc().changePlayer();
    EXPECT_EQ(gc().currentTurn, 0);
}

TEST_F(DiceTest, ATurnWithoutAMoveHandsOverOneSecondLater) {
    startMatch("local", 2);
    roll(3);  // nothing is out: no move
    EXPECT_EQ(gc().currentTurn, 1);
    double at = game.runtime().clock().time();
    untilNextTurn();
    EXPECT_NEAR(game.runtime().clock().time() - at, 1.0, 1.5 / 60);
}

TEST_F(DiceTest, ASecondRollOfTheSameTurnDoesNotMoveAgain) {
    startMatch("local", 2);
    place(piece("BLUE", 0), 10);
    roll(2);
    int moves = 0;
    struct Count : MatchObserver {
        int* n;
        void onMoveStarted(PlayerController&) override { ++*n; }
    } count;
    count.n = &moves;
    gc().observer = &count;
    // The face turns back into the roll control when tapped (or W is held) ...
    DiceController& die = *gc().dices[0]->get<DiceController>();
    ASSERT_TRUE(game.tap(die.object()));
    EXPECT_TRUE(die.animController->activeSelf());
    // ... and a roll from there shows the value again without a second move.
    ASSERT_TRUE(game.tap(*die.animController));
    game.stepSeconds(0.6);
    gc().observer = nullptr;
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(die.diceSprite->picture.id, "dice/blue_2");
}

TEST_F(DiceTest, HoldingWShowsTheRollControlAgain) {
    startMatch("local", 2);
    roll(1);
    DiceController& die = *gc().dices[0]->get<DiceController>();
    ASSERT_TRUE(die.object().activeSelf());
    game.pressKey(rt::Key::W);
    game.stepFrames(1);
    EXPECT_FALSE(die.object().activeSelf());
    EXPECT_TRUE(die.animController->activeSelf());
}

// Whatever a player taps after the roll (the face, then the roll control it
// turns back into), the die at rest shows the value in play.
TEST_F(DiceTest, TappingTheDieAgainNeverHidesTheValueRolled) {
    startMatch("local", 4);
    for (int n = 0; n < 4; ++n) place(piece("BLUE", n), n < 2 ? 10 + 5 * n : -1);  // two pieces out: a choice waits
    DiceController& die = dieOfTurn();
    auto shown = [&]() -> std::string {
        if (die.object().activeInHierarchy()) return die.diceSprite->picture.id;
        if (die.animController->activeInHierarchy()) return die.animController->get<rt::Image>()->picture.id;
        return "nothing";
    };
    roll(6);
    const std::string six = die.getDiceSprite(5).id;
    ASSERT_FALSE(six.empty());
    EXPECT_EQ(shown(), six);
    game.stepSeconds(0.4);
    ASSERT_TRUE(game.tap(die.object()));  // the face turns back into the roll control
    EXPECT_EQ(shown(), six);
    ASSERT_TRUE(game.tap(*die.animController));  // a second roll of the same turn
    game.stepSeconds(1);
    EXPECT_EQ(shown(), six);
    EXPECT_EQ(gc().diceNum, 6);
    EXPECT_TRUE(piece("BLUE", 0).enabled());  // still waiting for the piece, moved by neither roll
    EXPECT_EQ(piece("BLUE", 0).score, 10);
}

}  // namespace
