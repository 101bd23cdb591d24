// What a match played on the board puts into the player's statistics: its
// result, the player's place, captures made and suffered, sixes, and a match
// left by the pause panel's Menu or Restart, counted once.
#include <functional>

#include "MatchFixture.h"
#include "StatisticsPrint.h"
#include "session/Statistics.h"

namespace {

using ludo::testing::MatchFixture;
using Mode = Statistics::Mode;

class StatisticsMatchTest : public MatchFixture {
protected:
    // The seat at `turn` rolls `v` now, as its own turn.
    void rollFor(int turn, int v) {
        gc().cancelInvoke("setDice");
        gc().cancelInvoke("DiceAnimation");
        gc().currentTurn = turn;
        gc().setDice();
        roll(v);
    }
    // Brings the seat at `turn` home with one step: three pieces home, one a step away.
    void finishSeat(int turn) {
        const std::string colour = gc().playerColor[size_t(turn)];
        for (int n = 0; n < 3; ++n) place(piece(colour, n), 56);
        place(piece(colour, 3), 55);
        rollFor(turn, 1);
        game.stepSeconds(0.35);
    }
    void pauseAnd(const std::string& button) {
        ASSERT_TRUE(game.click("PauseButton"));
        game.stepSeconds(0.6);
        ASSERT_TRUE(game.click("PauseScreen/" + button));
        game.stepSeconds(0.3);
    }
};

TEST_F(StatisticsMatchTest, AMatchPutsItsResultIntoThePlayersRecord) {
    struct Case {
        const char* what;
        const char* mode;
        int seats;
        std::function<void()> play;
        Statistics::Record expected;
    };
    const Case cases[] = {
        {"a win against three", "computer", 4, [&] { finishSeat(0); }, {1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, "1"}},
        {"second of three: the other computer has come less far", "computer", 3,
         [&] {
             place(piece("BLUE", 0), 20);
             finishSeat(2);
         },
         {1, 0, 1, 0, 2, 2, 0, 0, 0, 0, 0, "2"}},
        {"third of four", "computer", 4,
         [&] {
             place(piece("BLUE", 0), 5);
             place(piece("GREEN", 0), 30);
             finishSeat(1);
         },
         {1, 0, 1, 0, 3, 3, 0, 0, 0, 0, 0, "3"}},
        {"a capture made, then a six, then left for the menu", "computer", 4,
         [&] {
             place(piece("BLUE", 0), 28);
             place(piece("RED", 0), 20);  // square 33, five ahead
             roll(5);
             game.stepSeconds(3);  // the captured piece is home; the capture earns a roll
             rollFor(0, 6);
             game.stepSeconds(1);
             pauseAnd("Menu");
         },
         {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, "L"}},
        {"a capture suffered, then a restart", "computer", 2,
         [&] {
             place(piece("BLUE", 0), 38);  // square 38
             place(piece("GREEN", 0), 7);   // two seats: the computer is seat 3, here on square 33
             rollFor(1, 5);
             game.stepSeconds(3);
             pauseAnd("Restart");
         },
         {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, "L"}},
        {"a computer's six is not the player's", "computer", 3,
         [&] {
             rollFor(2, 6);
             game.stepSeconds(0.5);
             pauseAnd("Menu");
         },
         {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "L"}},
        {"friends: every seat's sixes and captures, played out", "local", 3,
         [&] {
             place(piece("RED", 0), 28);    // square 41
             place(piece("GREEN", 0), 20);  // square 46, five ahead
             rollFor(1, 5);
             game.stepSeconds(3);
             rollFor(2, 6);
             game.stepSeconds(1);
             finishSeat(0);
             finishSeat(1);
         },
         {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, "F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Statistics::clear();
        startMatch(c.mode, c.seats);
        c.play();
        const Mode mode = std::string(c.mode) == "computer" ? Mode::Computer : Mode::Local;
        EXPECT_EQ(Statistics::of(mode, c.seats), c.expected);
        // Saved at once: the selection screen reads the store again as it starts.
        EXPECT_EQ(game.store().getInt("Stats." + std::string(Statistics::modeName(mode)) + "." + std::to_string(c.seats) + ".played"), 1);
        game.stepSeconds(1);
    }
}

// Leaving counts a match once, and only one that has begun: a restart before
// the first roll, or a menu after the game over, adds nothing.
TEST_F(StatisticsMatchTest, OnlyAMatchUnderWayCountsAsLeftAndOnlyOnce) {
    Statistics::clear();
    startMatch("computer", 2);
    gc().cancelInvoke("DiceAnimation");
    pauseAnd("Restart");  // no die rolled yet
    EXPECT_EQ(Statistics::of(Mode::Computer, 2).played, 0);
    game.stepSeconds(0.2);
    finishSeat(0);
    ASSERT_TRUE(gc().gameOver());
    ASSERT_TRUE(game.click("GameOverScreen/Replay"));  // a match over is not left
    game.stepSeconds(0.3);
    EXPECT_EQ(Statistics::of(Mode::Computer, 2), (Statistics::Record{1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, "1"}));
}

}  // namespace
