// Finishing seats, the end of the match, the game-over screen and the counters.
#include "MatchFixture.h"
#include "scene/Image.h"

namespace {

using ludo::testing::MatchFixture;

// Tests here start a match, bring seats home through finishSeat(), then check the result in the
// controller, the GameObj counters and the game-over screen. startMatch() has to come first,
// because finishSeat() looks up the seat's colour and pieces in the running match.
class FinishTest : public MatchFixture {
protected:
    // Brings the seat at `turn` home with one step: three pieces home, one a step away.
    void finishSeat(int turn) {
        const std::string colour = gc().playerColor[size_t(turn)];
        // Three pieces are set straight on 56, the final home, so the fourth alone still has to
        // move: 55 plus a roll of 1 makes 56.
        for (int n = 0; n < 3; ++n) place(piece(colour, n), 56);
        place(piece(colour, 3), 55);
        // A roll or dice animation still pending from the match so far could act in the middle of
        // the forced turn, so both are cancelled before the turn is set.
        gc().cancelInvoke("setDice");
        gc().cancelInvoke("DiceAnimation");
        // setDice() works for the seat in currentTurn, so the turn is set before it and the roll
        // comes after.
        gc().currentTurn = turn;
        gc().setDice();
        roll(1);
        // One square takes about 0.3 seconds, so this covers the single step home.
        game.stepSeconds(0.35);
    }
    std::string ribbon() { return game.get("GameOverScreen/Ribbin/Text").get<rt::Text>()->text; }
    // Rows are numbered from 1, so row(k) shows winnerList[k - 1].
    rt::Object& row(int k) { return game.get("GameOverScreen/WinnerList/Player" + std::to_string(k)); }
    std::string trophyOf(int k) { return row(k).child("Trophy")->get<rt::Image>()->picture.id; }
    int count(const std::string& clip) {
        // The result is kept in a variable so that begin and end belong to the same sequence.
        auto s = game.soundsPlayed();
        return int(std::count(s.begin(), s.end(), clip));
    }
};

TEST_F(FinishTest, TheHumanWinsAgainstThreeComputersAndScoresThree) {
    startMatch("computer", 4);
    game.sound().clear();
    finishSeat(0);
    ASSERT_TRUE(gc().gameOver());
    EXPECT_EQ(ribbon(), "Winner");
    // A win counts one for each computer opponent: 3 with four seats, 1 with two.
    EXPECT_EQ(GameObj::winCount, 3);
    EXPECT_EQ(GameObj::screenName, "GameoverScreen");
    EXPECT_EQ(game.get("GameOverScreen/CompWin/WinCount").get<rt::Text>()->text, "3");
    EXPECT_TRUE(game.get("GameOverScreen/CompWin").activeSelf());
    EXPECT_FALSE(game.get("GameOverScreen/WinnerList").activeSelf());
    EXPECT_EQ(count("success"), 1);
    EXPECT_EQ(count("win"), 1);
    EXPECT_EQ(game.store().getInt("winCount"), 3);  // saved at once
    game.stepSeconds(0.5);
    EXPECT_NEAR(gc().gameOverScreen->localScale.x, 1, 1e-4);  // popped in
    // A turn is handed over after about a second, so five seconds would let a leftover turn run
    // and change the count.
    game.stepSeconds(5);
    EXPECT_EQ(GameObj::winCount, 3);  // no further turn
}

TEST_F(FinishTest, OneComputerOpponentScoresOne) {
    startMatch("computer", 2);
    finishSeat(0);
    EXPECT_EQ(GameObj::winCount, 1);
}

TEST_F(FinishTest, AComputerFinishingFirstIsALoss) {
    startMatch("computer", 3);
    place(piece("BLUE", 0), 20);  // the human still has a piece on the way
    game.sound().clear();
    finishSeat(2);
    ASSERT_TRUE(gc().gameOver());
    EXPECT_EQ(ribbon(), "Lose");
    EXPECT_EQ(GameObj::loseCount, 1);
    EXPECT_EQ(GameObj::winCount, 0);
    EXPECT_EQ(count("gameover"), 1);
    EXPECT_EQ(game.get("GameOverScreen/CompLose/LoseCount").get<rt::Text>()->text, "1");
    EXPECT_EQ(game.store().getInt("loseCount"), 1);
}

TEST_F(FinishTest, LocalFourSeatsRanksFinishersThenTheLastSeat) {
    startMatch("local", 4);
    // Copied before any seat finishes, and indexed by seat, so the final ranking can be compared
    // with the line-up at the start.
    const std::vector<GameObj::player> records = GameObj::playerData;
    finishSeat(2);
    EXPECT_FALSE(gc().gameOver());
    // The badge object is numbered by seat (seat 2 has Winner3), while its picture follows the
    // finishing place (first gets badge1).
    EXPECT_TRUE(game.get("Board/WinnerTrophy/Winner3").activeSelf());
    EXPECT_EQ(game.get("Board/WinnerTrophy/Winner3").get<rt::Image>()->picture.id, "trophy/badge1");
    finishSeat(0);
    EXPECT_EQ(game.get("Board/WinnerTrophy/Winner1").get<rt::Image>()->picture.id, "trophy/badge2");
    // Each finisher takes one off totalPlayers: 4 becomes 2 after two seats, and the match ends
    // when the third leaves 1.
    EXPECT_EQ(gc().totalPlayers, 2);
    finishSeat(3);
    ASSERT_TRUE(gc().gameOver());
    EXPECT_EQ(gc().totalPlayers, 1);
    // Seat 1 never gets home; as the last one left it is added at the end of the list.
    EXPECT_EQ(gc().winnerList, (std::vector<GameObj::player>{records[2], records[0], records[3], records[1]}));
    EXPECT_EQ(ribbon(), "Congratulations!");
    const char* trophies[] = {"trophy/rank1", "trophy/rank2", "trophy/rank3", "trophy/rank4"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(row(k).activeSelf());
        EXPECT_EQ(trophyOf(k), trophies[k - 1]);
        EXPECT_EQ(row(k).child("WinnerName")->get<rt::Text>()->text, gc().winnerList[size_t(k - 1)].Name);
    }
    EXPECT_EQ(row(1).child("PlayerImage")->get<rt::Image>()->picture.id, "pieces/green");
    EXPECT_FALSE(game.get("GameOverScreen/CompWin").activeSelf());
    EXPECT_EQ(GameObj::winCount, 0);
    EXPECT_EQ(GameObj::loseCount, 0);
}

TEST_F(FinishTest, LocalTwoSeatsEndsWithTheFirstFinisher) {
    startMatch("local", 2);
    finishSeat(1);
    ASSERT_TRUE(gc().gameOver());
    ASSERT_EQ(gc().winnerList.size(), 2u);
    EXPECT_EQ(gc().winnerList[0], GameObj::playerData[1]);
    EXPECT_EQ(trophyOf(1), "trophy/rank1");
    // The seat that did not finish gets the rank4 trophy even when it is second of two.
    EXPECT_EQ(trophyOf(2), "trophy/rank4");
    EXPECT_FALSE(row(3).activeSelf());
    EXPECT_FALSE(row(4).activeSelf());
}

TEST_F(FinishTest, ARemovedSeatEndsThreeSeatsAfterOneFinisher) {
    startMatch("local", 3);
    gc().bgHubs[1]->setActive(false);  // seat 2 removed
    // The inactive hub marks the seat as removed, and the count has to drop with it: 3 becomes 2,
    // so a single finisher leaves 1 and ends the match.
    gc().totalPlayers -= 1;
    finishSeat(2);
    ASSERT_TRUE(gc().gameOver());
    const auto& d = GameObj::playerData;
    // The seat still in play ranks behind the finisher, and the removed seat comes last.
    EXPECT_EQ(gc().winnerList, (std::vector<GameObj::player>{d[2], d[0], d[1]}));
    EXPECT_EQ(trophyOf(3), "trophy/rank4");
}

// What a win counts is said only after a match against the computer, and
// stands clear of everything else on the result panel.
TEST_F(FinishTest, TheCountNoteShowsOnlyAfterAComputerMatchAndStandsApart) {
    struct Case { const char* mode; int seats; int finisher; bool noted; };
    // The second case is a loss to a computer seat, so the note is expected after a defeat as well
    // as a win.
    const Case cases[] = {{"computer", 4, 0, true}, {"computer", 3, 2, true}, {"local", 2, 1, false}, {"local", 4, 0, false}};
    const float gap = 32;  // at the least, between the note's box and any other
    for (const Case& c : cases) {
        startMatch(c.mode, c.seats);
        // A local match runs until one seat is left, so all but one are finished, starting at
        // finisher and wrapping round: four seats from 0 finish 0, 1 and 2. Against the computer
        // the first finisher ends it.
        if (std::string(c.mode) == "local")
            for (int t = 0; t + 1 < c.seats; ++t) finishSeat((c.finisher + t) % c.seats);
        else
            finishSeat(c.finisher);
        ASSERT_TRUE(gc().gameOver()) << c.mode << " " << c.seats;
        game.stepSeconds(0.6);  // popped in
        rt::Object& note = game.get("GameOverScreen/CountNote");
        EXPECT_EQ(note.activeInHierarchy(), c.noted) << c.mode << " " << c.seats;
        if (note.activeInHierarchy()) {
            const rt::Rect n = note.worldRect();
            std::vector<rt::Object*> others;
            for (const char* name : {"Ribbin", "CompResult", "CompWin", "CompLose", "Replay", "Home"})
                others.push_back(&game.get(std::string("GameOverScreen/") + name));
            for (int k = 1; k <= 4; ++k) others.push_back(&row(k));
            for (rt::Object* o : others) {
                if (!o->activeInHierarchy()) continue;
                const rt::Rect r = o->worldRect();
                // Two boxes are apart when a full gap separates them on at least one side. If the
                // note spans x 100 to 300, a box starting at 332 passes, while one at 331 passes
                // only if it is clear above or below.
                const bool apart = n.x + n.w + gap <= r.x || r.x + r.w + gap <= n.x || n.y + n.h + gap <= r.y || r.y + r.h + gap <= n.y;
                EXPECT_TRUE(apart) << c.mode << " " << c.seats << ": the note is within " << gap << " of " << o->name();
            }
        }
        // The finished match is left before the next case starts its own.
        game.loadScreen("GameSelection");
        game.stepSeconds(0.1);
    }
}

}  // namespace
