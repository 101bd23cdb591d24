// A match at the chosen speed: the pause freezes it and gives the speed back,
// a speed chosen on the pause screen holds from the pause's end, and leaving
// the match runs everything else at the usual pace again.
#include "MatchFixture.h"

namespace {

using ludo::testing::MatchFixture;

// Compares the clock's time scale with the chosen GameObj::gameSpeed through pausing, resuming,
// choosing a speed and leaving. The scale is 0 while the pause screen is open. Stepping the game
// still runs frames then, which is how buttons and keys work during a pause while the game clock
// stands still.
class SpeedTest : public MatchFixture {
protected:
    float timeScale() { return game.runtime().clock().timeScale(); }
    // The assertion ends only this helper, not the calling test, which goes on to its own checks
    // after a failed click. The 0.6 seconds matter: the scale is checked for 0 only after them.
    void openPause() {
        ASSERT_TRUE(game.click("PauseButton"));
        game.stepSeconds(0.6);  // popped in: frozen
    }
    bool ticked(int speed) { return game.get("PauseScreen/SpeedButtons/Speed" + std::to_string(speed) + "/Chosen").activeSelf(); }
};

TEST_F(SpeedTest, PauseFreezesEverySpeedAndResumeGivesItBack) {
    for (int speed : {1, 2, 4}) {
        GameObj::gameSpeed = speed;
        startMatch("computer", 4);
        EXPECT_EQ(timeScale(), float(speed));
        openPause();
        EXPECT_EQ(timeScale(), 0.f) << speed;
        // The game clock itself is compared, exactly, since a scale of 0 has to add nothing at all
        // over the two seconds stepped next.
        const double frozenAt = game.runtime().clock().time();
        game.stepSeconds(2);
        EXPECT_EQ(game.runtime().clock().time(), frozenAt) << speed;
        // Resumed by its button, and by the back key.
        ASSERT_TRUE(game.click("PauseScreen/Resume"));
        game.stepFrames(1);
        EXPECT_EQ(timeScale(), float(speed)) << speed;
        game.stepSeconds(0.6);
        openPause();
        game.pressKey(rt::Key::Back);
        // The key stays down for one frame so that the game sees the press. It is let go
        // afterwards so that the next round presses it afresh.
        game.stepFrames(1);
        game.releaseKey(rt::Key::Back);
        EXPECT_EQ(timeScale(), float(speed)) << speed << " after the back key";
    }
}

TEST_F(SpeedTest, ASpeedChosenOnThePauseScreenHoldsFromThePausesEndAndIsKept) {
    startMatch("computer", 4);
    openPause();
    EXPECT_TRUE(ticked(1));
    // The match starts at 1, so each choice in this order changes the speed. Ending on 4 makes the
    // scale after the resume differ from the one the match began with.
    for (int speed : {4, 2, 1, 4}) {
        ASSERT_TRUE(game.click("PauseScreen/SpeedButtons/Speed" + std::to_string(speed)));
        game.stepFrames(1);
        EXPECT_EQ(timeScale(), 0.f) << "still paused, at " << speed;
        EXPECT_EQ(GameObj::gameSpeed, speed);
        EXPECT_EQ(game.store().getInt("GameSpeed"), speed);
        // Checks all three marks each time, so a mark left on the previous speed fails as well as
        // one missing from the new speed.
        for (int other : {1, 2, 4}) EXPECT_EQ(ticked(other), other == speed) << other << " with " << speed << " chosen";
    }
    ASSERT_TRUE(game.click("PauseScreen/Resume"));
    game.stepFrames(1);
    EXPECT_EQ(timeScale(), 4.f);
    // The next match starts at it, ticked on its pause screen.
    startMatch("computer", 4);
    EXPECT_EQ(timeScale(), 4.f);
    EXPECT_TRUE(ticked(4));
    EXPECT_FALSE(ticked(1));
}

TEST_F(SpeedTest, LeavingTheMatchRunsWhatComesNextAtTheUsualPace) {
    // One way out of a match, with the screen it must lead to and the time scale expected there.
    // Only the restart expects 4, because it leads into another match at the chosen speed.
    struct Way { const char* name; std::function<void()> leave; const char* screen; float scale; };
    const Way ways[] = {
        {"the pause's menu button", [&] { ASSERT_TRUE(game.click("PauseScreen/Menu")); }, "GameSelection", 1},
        {"another screen (Home, the back key on the result)", [&] { game.runtime().loadScreen("GameSelection"); }, "GameSelection", 1},
        {"the result's menu button", [&] {
             // Cancels the pending dice animation first, so that no turn starts while the result
             // is shown.
             gc().cancelInvoke("DiceAnimation");
             gc().ShowGameOverScreen();
             game.stepSeconds(1);
             ASSERT_TRUE(game.click("GameOverScreen/Home"));
         }, "GameSelection", 1},
        {"the pause's restart, into a new match", [&] { ASSERT_TRUE(game.click("PauseScreen/Restart")); }, "LudoBoard", 4},
    };
    for (const Way& w : ways) {
        GameObj::gameSpeed = 4;
        startMatch("computer", 4);
        ASSERT_EQ(timeScale(), 4.f);
        openPause();
        // The name decides the path: a row with "result" in it is resumed and leaves from a match
        // running at 4, while the others leave from the pause at 0. Rewording a name can therefore
        // change what its row tests.
        if (std::string(w.name).find("result") != std::string::npos) {
            ASSERT_TRUE(game.click("PauseScreen/Resume"));
            game.stepSeconds(0.6);
        }
        w.leave();
        game.stepFrames(2);
        EXPECT_EQ(game.runtime().screenName(), w.screen) << w.name;
        EXPECT_EQ(timeScale(), w.scale) << w.name;
    }
}

TEST_F(SpeedTest, AnOnlineMatchRunsAtTheServersPace) {
    // A chosen speed of 4 is set on purpose, so a scale of 1 proves that the online match ignores
    // it.
    GameObj::gameSpeed = 4;
    GameObj::isOnline = true;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    game.stepSeconds(0.5);
    EXPECT_EQ(timeScale(), 1.f);
}

}  // namespace
