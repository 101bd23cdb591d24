// Pause, restart, the menu and taking a seat out of a running match.
#include "MatchFixture.h"
#include "match/Invariants.h"
#include "scene/Image.h"
#include "session/OnlineSession.h"

#include <algorithm>

namespace {

using ludo::testing::MatchFixture;

// What is open over the board, by what is drawn.
struct Open {
    bool prompt, list, pause;
    bool operator==(const Open&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Open& o) {
    return os << "{prompt " << o.prompt << ", list " << o.list << ", pause " << o.pause << "}";
}

class OverlaysTest : public MatchFixture {
protected:
    void SetUp() override { startMatch("local", 4); }
    float timeScale() { return game.runtime().clock().timeScale(); }
    // Opens the seat list unless it is open, picks the row of seat k and
    // answers the prompt; the list stays as the answer leaves it.
    void removeSeat(int k, const char* answer = "YesButton") {
        if (!GameController::overlayShown(gc().removePlayerScreen)) {
            ASSERT_TRUE(game.tap("RemovePlayerButton"));
            game.stepSeconds(0.5);
        }
        ASSERT_TRUE(game.tap("RemovePlayerScreen/RemovePlayer" + std::to_string(k)));
        game.stepSeconds(0.5);
        ASSERT_TRUE(game.tap(std::string("RemovePlayerPopup/") + answer));
        game.stepSeconds(0.6);  // the prompt has shrunk away
    }
    // The back key, pressed and released.
    void back() {
        game.pressKey(rt::Key::Back);
        game.stepFrames(1);
        game.releaseKey(rt::Key::Back);
        game.stepSeconds(0.6);
    }
    bool seatShown(int k) { return gc().bgHubs[size_t(k - 1)]->activeSelf(); }

    // Ways to the overlays, by taps on what the screen shows.
    void openList() {
        ASSERT_TRUE(game.tap("RemovePlayerButton"));
        game.stepSeconds(0.6);
    }
    void openPrompt(int row = 2) {
        openList();
        ASSERT_TRUE(game.tap("RemovePlayerScreen/RemovePlayer" + std::to_string(row)));
        game.stepSeconds(0.6);
    }
    void openPause() {
        ASSERT_TRUE(game.tap("PauseButton"));
        game.stepSeconds(0.6);
    }
    // An online match, whose notice the back key puts the exit prompt over.
    void openOnline(bool withPrompt) {
        GameObj::isOnline = true;
        ASSERT_TRUE(game.loadScreen("LudoBoard"));
        game.stepSeconds(1);
        if (withPrompt) back();
    }
    // On the dim of every overlay, beside the panels of all of them.
    static constexpr rt::Vec2 kBesideThePanels{60, 960};
    // Far out in the margin of a 2:1 landscape window (1920 x 960 shows
    // reference x from -1380 to 2460), where the dim is drawn too.
    static constexpr rt::Vec2 kInAWideWindowsMargin{-1300, 960};

    Open shownNow() {
        return {GameController::overlayShown(gc().removePlayerPopup), GameController::overlayShown(gc().removePlayerScreen),
                GameController::overlayShown(gc().pauseScreen)};
    }
    // A point of the screen, every 60 units, where a tap lands outside `overlay`; empty when there is none.
    std::string aTapPast(const rt::Object& overlay) {
        for (float y = 10; y < rt::kReferenceSize.y; y += 60)
            for (float x = 10; x < rt::kReferenceSize.x; x += 60) {
                const rt::Object* hit = game.runtime().hitTest({x, y});
                bool inside = false;
                for (const rt::Object* o = hit; o; o = o->parent()) inside = inside || o == &overlay;
                if (!inside) return std::to_string(int(x)) + "," + std::to_string(int(y)) + " reaches " + (hit ? hit->name() : "nothing");
            }
        return {};
    }
    void TearDown() override { GameObj::isOnline = false; }
};

TEST_F(OverlaysTest, PauseFreezesAWalkOnceItHasPoppedInAndResumeGoesOn) {
    PlayerController& p = piece("BLUE", 0);
    place(p, 10);
    roll(5);
    game.stepSeconds(0.2);
    ASSERT_TRUE(game.click("PauseButton"));
    EXPECT_EQ(GameObj::screenName, "PauseScreen");
    EXPECT_EQ(timeScale(), 1.f);  // the match runs on through the 0.5 s pop-in
    game.stepSeconds(0.55);
    EXPECT_EQ(timeScale(), 0.f);
    const int score = p.score;
    const rt::Vec3 at = p.object().position();
    game.stepSeconds(3);
    EXPECT_EQ(p.score, score);
    EXPECT_EQ(p.object().position(), at);
    ASSERT_TRUE(game.click("PauseScreen/Resume"));
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
    game.stepSeconds(2);
    EXPECT_EQ(p.score, 15);
    EXPECT_FALSE(gc().pauseScreen->activeSelf());
    EXPECT_EQ(checkBoardInvariants(gc()), "");
}

// Found by the chaos soak: each of these left an overlay half open and the match waiting forever.
TEST_F(OverlaysTest, APausePressedAsTheTurnChangesStillOpensAndClosesAllTheWay) {
    ASSERT_TRUE(game.click("PauseButton"));
    game.stepSeconds(0.1);
    gc().setDice();  // the next turn is prepared mid pop-in; it stops what moves on the board
    game.stepSeconds(0.6);
    EXPECT_FLOAT_EQ(gc().pauseScreen->localScale.x, 1.f);
    EXPECT_EQ(timeScale(), 0.f);
    ASSERT_TRUE(game.click("PauseScreen/Resume"));
    game.stepSeconds(0.1);
    gc().setDice();
    game.stepSeconds(0.6);
    EXPECT_FALSE(gc().pauseScreen->activeSelf());
}

TEST_F(OverlaysTest, TheSeatListAndItsPromptOpenAndCloseWhileTheGameIsPaused) {
    gc().ShowPauseScreen();
    game.stepSeconds(0.6);
    ASSERT_EQ(timeScale(), 0.f);
    gc().ShowRemoveButtonScreen();  // as a tap that reached through the pause while it popped in
    gc().ShowRemovePopup(game.find("RemovePlayerScreen/RemovePlayer2"));
    game.stepSeconds(0.6);
    EXPECT_FLOAT_EQ(gc().removePlayerPopup->localScale.x, 1.f);
    ASSERT_TRUE(game.click("RemovePlayerPopup/NoButton"));
    game.stepSeconds(0.6);
    EXPECT_FLOAT_EQ(gc().removePlayerPopup->localScale.x, 0.f);  // closed, though the match is still paused
    EXPECT_EQ(timeScale(), 0.f);
}

TEST_F(OverlaysTest, TheBackKeyClosesTheSeatListWhateverScreenNameItOutlived) {
    ASSERT_TRUE(game.click("RemovePlayerButton"));
    game.stepSeconds(0.6);
    GameObj::screenName = "LudoScreen";  // a pause opened and closed over it as it popped in
    game.pressKey(rt::Key::Back);
    game.stepSeconds(0.6);
    EXPECT_FALSE(gc().removalOverlayShown());
    EXPECT_FALSE(gc().pauseScreen->activeSelf() && gc().pauseScreen->localScale.x > 0);  // closed, not paused instead
    game.releaseKey(rt::Key::Back);
    game.stepFrames(1);
    game.pressKey(rt::Key::Back);  // with nothing open, back pauses as before
    game.stepSeconds(0.6);
    EXPECT_EQ(GameObj::screenName, "PauseScreen");
}

TEST_F(OverlaysTest, RestartAndMenuNeverLeaveTheGameFrozen) {
    struct Case { const char* button; const char* screen; };
    for (const Case& c : {Case{"PauseScreen/Restart", "LudoBoard"}, Case{"PauseScreen/Menu", "GameSelection"}}) {
        ASSERT_TRUE(game.loadScreen("LudoBoard"));
        game.stepSeconds(0.2);
        ASSERT_TRUE(game.click("PauseButton"));
        game.stepSeconds(0.6);
        ASSERT_EQ(timeScale(), 0.f);
        ASSERT_TRUE(game.click(c.button));
        game.stepFrames(2);
        EXPECT_EQ(game.runtime().screenName(), c.screen) << c.button;
        EXPECT_EQ(timeScale(), 1.f) << c.button;
    }
}

TEST_F(OverlaysTest, RemovingAnotherSeatLeavesTheTurnAndPassesOverItLater) {
    ASSERT_EQ(gc().currentTurn, 0);
    removeSeat(2);
    EXPECT_FALSE(seatShown(2));
    EXPECT_EQ(gc().totalPlayers, 3);
    EXPECT_EQ(gc().currentTurn, 0);
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(piece("RED", n).object().activeSelf());
        EXPECT_TRUE(tile(piece("RED", n).homeAt).listOfPlayer.empty());
    }
    EXPECT_TRUE(gc().removePlayerBtn->activeSelf());  // three left: one more may go
    back();  // the list stays open for another removal until the back key closes it
    roll(1);  // nothing can move: the turn passes, over the removed seat
    untilNextTurn();
    EXPECT_EQ(gc().currentTurn, 2);
}

// Found by the chaos soak: a piece left alone on a square kept the size of a shared one.
TEST_F(OverlaysTest, APieceLeftAloneByARemovedSeatIsDrawnAtItsOwnSize) {
    PlayerController& green = piece("GREEN", 0);
    PlayerController& red = piece("RED", 0);
    place(green, 30);
    place(red, red.score + (green.boardPoint - red.startAt + 52) % 52);  // the same square
    ASSERT_EQ(red.boardPoint, green.boardPoint);
    ASSERT_NEAR(green.object().localScale.x, 0.8f, 1e-4);
    removeSeat(2);  // red goes
    EXPECT_FLOAT_EQ(green.object().localScale.x, 1.f);
    EXPECT_NEAR(green.object().position().x, tile(green.boardPoint).object().position().x, 0.01);
    EXPECT_EQ(checkBoardInvariants(gc()), "");
}

TEST_F(OverlaysTest, RemovingTheSeatToMovePassesTheTurnAtOnce) {
    removeSeat(1);
    EXPECT_EQ(gc().currentTurn, 1);
    EXPECT_TRUE(dieOfTurn().object().activeSelf() || dieOfTurn().animController->activeSelf());
    // The turn that was pending for the removed seat is not prepared again.
    struct Count : MatchObserver {
        int turns = 0;
        void onTurnPrepared(int) override { ++turns; }
    } count;
    gc().observer = &count;
    game.stepSeconds(2);
    gc().observer = nullptr;
    EXPECT_EQ(count.turns, 0);
    EXPECT_EQ(gc().currentTurn, 1);
}

TEST_F(OverlaysTest, ARemovalDuringAMoveWaitsForTheMoveToClose) {
    PlayerController& mover = piece("BLUE", 0);
    PlayerController& red = piece("RED", 0);
    place(mover, 2);
    place(red, 44);  // square 5, three ahead of the mover: a capture on landing
    roll(3);
    game.stepSeconds(0.3);  // mid-walk
    removeSeat(1);          // the seat that is moving
    EXPECT_TRUE(mover.object().activeSelf()) << "the walk is not cut short";
    game.stepSeconds(3);    // the walk ends, the capture walks back, the move closes
    EXPECT_FALSE(red.activated);
    EXPECT_EQ(tile(red.homeAt).listOfPlayer, std::vector<PlayerController*>{&red});
    EXPECT_FALSE(mover.object().activeSelf());
    EXPECT_FALSE(seatShown(1));
    EXPECT_EQ(checkBoardInvariants(gc()), "");
    game.stepSeconds(1.5);
    EXPECT_EQ(gc().currentTurn, 1);  // the roll the capture earned went with the seat
    EXPECT_TRUE(dieOfTurn().animController->activeSelf());
}

TEST_F(OverlaysTest, TheSecondRemovalOfFourHidesTheButtonAndRowsStayTakenOut) {
    removeSeat(3);
    EXPECT_TRUE(gc().removePlayerBtn->activeSelf());
    rt::Object* row3 = game.find("RemovePlayerScreen/RemovePlayer3");
    ASSERT_NE(row3, nullptr);
    EXPECT_FALSE(row3->get<rt::Button>()->interactable);
    removeSeat(4);
    EXPECT_EQ(gc().totalPlayers, 2);
    EXPECT_FALSE(gc().removePlayerBtn->activeSelf());
    EXPECT_FALSE(gc().removePlayerScreen->activeSelf());
}

TEST_F(OverlaysTest, TheSeatListStaysOpenForASecondRemovalAndClosesAfterTheLastAllowed) {
    ASSERT_TRUE(game.tap("RemovePlayerButton"));
    game.stepSeconds(0.6);
    removeSeat(2);
    EXPECT_FALSE(seatShown(2));
    EXPECT_TRUE(GameController::overlayShown(gc().removePlayerScreen));
    EXPECT_EQ(GameObj::screenName, "RemovePlayerScreen");
    EXPECT_FALSE(game.find("RemovePlayerScreen/RemovePlayer2")->get<rt::Button>()->interactable);
    removeSeat(4);  // a second row of the same opening, by taps on what the screen shows
    EXPECT_FALSE(seatShown(4));
    EXPECT_EQ(gc().totalPlayers, 2);
    EXPECT_FALSE(gc().removePlayerScreen->activeSelf());
    EXPECT_FALSE(gc().removePlayerBtn->activeSelf());
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
    back();  // with nothing open, back pauses
    EXPECT_EQ(GameObj::screenName, "PauseScreen");
}

TEST_F(OverlaysTest, ASeatThatHasFinishedCannotBeTakenOutAndCountedOutTwice) {
    // Four seats; RED has finished, so three race on. Taking RED out again
    // would count it twice and leave two seats racing with the match at its end.
    for (int n = 0; n < 4; ++n) place(piece("RED", n), 56);
    gc().totalPlayers = 3;
    gc().winnerList.push_back(GameObj::playerData[1]);
    ASSERT_TRUE(game.tap("RemovePlayerButton"));
    game.stepSeconds(0.6);
    EXPECT_FALSE(game.find("RemovePlayerScreen/RemovePlayer2")->get<rt::Button>()->interactable);
    EXPECT_TRUE(game.find("RemovePlayerScreen/RemovePlayer3")->get<rt::Button>()->interactable);
    // A stale click on the row is refused as well.
    gc().ShowRemovePopup(game.find("RemovePlayerScreen/RemovePlayer2"));
    gc().OnYesNoButtonClicked(game.find("RemovePlayerPopup/YesButton"));
    EXPECT_EQ(gc().totalPlayers, 3);
    removeSeat(3);
    EXPECT_EQ(gc().totalPlayers, 2);
    EXPECT_FALSE(gc().gameOver());
}

TEST_F(OverlaysTest, NoLeavesEverythingAsItWas) {
    removeSeat(2, "NoButton");
    EXPECT_TRUE(seatShown(2));
    EXPECT_EQ(gc().totalPlayers, 4);
    EXPECT_TRUE(game.find("RemovePlayerScreen/RemovePlayer2")->get<rt::Button>()->interactable);
}

TEST_F(OverlaysTest, ARemovalThatLeavesOneSeatEndsTheMatchWithEveryoneRanked) {
    // Three seats; one has finished, so two are playing: taking one out leaves one.
    startMatch("local", 3);
    for (int n = 0; n < 4; ++n) place(piece("GREEN", n), 56);
    gc().totalPlayers = 2;
    gc().winnerList.push_back(GameObj::playerData[2]);
    removeSeat(2);
    EXPECT_TRUE(gc().gameOver());
    ASSERT_EQ(gc().winnerList.size(), 3u);
    EXPECT_EQ(gc().winnerList[0].Color, GameObj::playerData[2].Color);
    EXPECT_EQ(gc().winnerList[1].Color, GameObj::playerData[0].Color);
    EXPECT_EQ(gc().winnerList[2].Color, GameObj::playerData[1].Color);
    EXPECT_EQ(GameObj::screenName, "GameoverScreen");
}

TEST_F(OverlaysTest, TheRemovalButtonIsOfferedInLocalMatchesOfThreeOrFourOnly) {
    struct Case { const char* mode; int seats; bool offered; };
    for (const Case& c : {Case{"local", 4, true}, Case{"local", 3, true}, Case{"local", 2, false}, Case{"computer", 4, false}}) {
        startMatch(c.mode, c.seats);
        EXPECT_EQ(gc().removePlayerBtn->activeSelf(), c.offered) << c.mode << " " << c.seats;
    }
}

TEST_F(OverlaysTest, AnOnlineMatchWithNoServerSaysSoAndLeadsBack) {
    GameObj::isOnline = true;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    OnlineSession::get().quick(game.runtime(), 2, "BLUE", "Ann");  // the run's network does nothing
    game.stepSeconds(1);
    EXPECT_TRUE(gc().playerColor.empty());
    EXPECT_TRUE(game.find("OnlineNotice")->activeSelf());
    EXPECT_EQ(game.get("OnlineNotice/Text").get<rt::Text>()->text, "Could not reach the game server: this run does not go online");
    ASSERT_TRUE(game.click("OnlineNotice/Menu"));
    game.stepFrames(1);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
    GameObj::isOnline = false;
}

// Records the texts a drawing pass writes, in drawing order.
struct TextOrder : rt::Painter {
    std::vector<std::string> texts;
    void drawText(std::string_view t, const rt::Rect&, const rt::TextStyle&) override { texts.emplace_back(t); }
    long at(const std::string& t) const {
        auto it = std::find(texts.begin(), texts.end(), t);
        return it == texts.end() ? -1 : long(it - texts.begin());
    }
};

TEST_F(OverlaysTest, TheBackKeysExitPromptInAnOnlineMatchIsOnTopOfTheNotice) {
    GameObj::isOnline = true;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    game.stepSeconds(1);
    ASSERT_TRUE(game.find("OnlineNotice")->activeSelf());
    back();
    TextOrder order;
    game.runtime().draw(order);
    const long notice = order.at("Online match"), menu = order.at("Leave");
    const long question = order.at("Do you want to Exit?"), yes = order.at("Yes");
    ASSERT_GE(notice, 0);
    ASSERT_GE(question, 0);
    EXPECT_GT(question, notice);
    EXPECT_GT(question, menu);
    EXPECT_GT(yes, notice);
    EXPECT_TRUE(game.tap("RemovePlayerPopup/YesButton")) << "the tap lands on the notice";
    game.stepFrames(1);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
    GameObj::isOnline = false;
}

// The prompt is drawn over everything: a match that ends while it is open closes it.
TEST_F(OverlaysTest, AGameOverClosesAnOpenRemovalPrompt) {
    ASSERT_TRUE(game.tap("RemovePlayerButton"));
    game.stepSeconds(0.6);
    ASSERT_TRUE(game.tap("RemovePlayerScreen/RemovePlayer2"));
    game.stepSeconds(0.6);
    gc().ShowGameOverScreen();
    game.stepSeconds(0.6);
    EXPECT_FALSE(gc().removalOverlayShown());
    EXPECT_EQ(GameObj::screenName, "GameoverScreen");
    EXPECT_TRUE(game.tap("GameOverScreen/Replay"));
}

// One press of the back key closes what is drawn in front, and only that:
// the prompt keeps the screen name of the list beneath it, so the name alone
// would close the list and leave the prompt over the board.
TEST_F(OverlaysTest, TheBackKeyClosesTheOverlayInFrontFirst) {
    struct Case {
        const char* stack;
        bool online;
        std::function<void()> open;
        Open after;
        const char* screenName;
    };
    const Case cases[] = {
        {"the seat list and its prompt", false, [&] { openPrompt(); }, {false, true, false}, "RemovePlayerScreen"},
        {"the seat list", false, [&] { openList(); }, {false, false, false}, "LudoScreen"},
        {"the pause", false, [&] { openPause(); }, {false, false, false}, "LudoScreen"},
        {"the bare board", false, [] {}, {false, false, true}, "PauseScreen"},
        {"the online notice and its exit prompt", true, [&] { openOnline(true); }, {false, false, false}, "LudoScreen"},
        {"the online notice", true, [&] { openOnline(false); }, {true, false, false}, "LudoScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        GameObj::isOnline = false;
        game.runtime().clock().setTimeScale(1);  // as leaving a paused match does
        startMatch("local", 4);
        c.open();
        back();
        EXPECT_EQ(shownNow(), c.after);
        EXPECT_EQ(GameObj::screenName, c.screenName);
        EXPECT_EQ(game.runtime().screenName(), "LudoBoard");
        if (!c.online) {
            EXPECT_EQ(gc().totalPlayers, 4) << "the prompt is answered No";
        }
    }
    GameObj::isOnline = false;
    startMatch("local", 4);
    openPrompt();
    back();
    back();  // the second press closes the list
    EXPECT_EQ(shownNow(), (Open{false, false, false}));
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
}

// A phone has no back key to count on: each overlay has a way out by touch,
// its close button or a tap on the dim around it, which acts as the back key.
TEST_F(OverlaysTest, EveryOverlayClosesByATapOnItsCloseButtonOrItsDim) {
    struct Case {
        const char* overlay;
        bool online;
        std::function<void()> open;
        const char* touch;  // a path to tap; null: the dim beside the panels
        Open after;
    };
    const Case cases[] = {
        {"the pause", false, [&] { openPause(); }, "PauseScreen/Resume", {false, false, false}},
        {"the pause", false, [&] { openPause(); }, nullptr, {false, false, false}},
        {"the seat list", false, [&] { openList(); }, "RemovePlayerScreen/CloseButton", {false, false, false}},
        {"the seat list", false, [&] { openList(); }, nullptr, {false, false, false}},
        {"the prompt over the list", false, [&] { openPrompt(); }, "RemovePlayerPopup/NoButton", {false, true, false}},
        {"the prompt over the list", false, [&] { openPrompt(); }, nullptr, {false, true, false}},
        {"the online exit prompt", true, [&] { openOnline(true); }, nullptr, {false, false, false}},
    };
    for (const Case& c : cases) {
        // By its button once; by its dim beside the panels and far out in a wide window's margin.
        const std::vector<rt::Vec2> dims = c.touch ? std::vector<rt::Vec2>{kBesideThePanels}
                                                   : std::vector<rt::Vec2>{kBesideThePanels, kInAWideWindowsMargin};
        for (rt::Vec2 dimAt : dims) {
            SCOPED_TRACE(std::string(c.overlay) + " by " + (c.touch ? c.touch : "its dim at x " + std::to_string(int(dimAt.x))));
            GameObj::isOnline = false;
            startMatch("local", 4);
            c.open();
            game.sound().clear();
            if (c.touch) ASSERT_TRUE(game.tap(c.touch)) << "covered";
            else game.tapAt(dimAt);
            game.stepSeconds(0.7);
            EXPECT_EQ(shownNow(), c.after);
            if (!c.online) {
                EXPECT_EQ(gc().totalPlayers, 4);
            }
            EXPECT_EQ(game.runtime().clock().timeScale(), 1.f);
            EXPECT_EQ(game.runtime().screenName(), "LudoBoard");
            const auto sounds = game.soundsPlayed();
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "click"), 1);
        }
    }
}

// The dim takes every tap around an overlay from the first frame it pops in
// to the last frame it shrinks away, and a tap on a dim that is going away
// opens nothing in its place.
TEST_F(OverlaysTest, NoTapOnTheDimOfAnOverlayReachesTheBoard) {
    struct Case {
        const char* name;
        bool online;
        std::function<void()> open;  // to the first frame of the pop-in
        std::function<rt::Object*()> overlay;
        bool closesByTouch;
        Open afterClosing;
    };
    const Case cases[] = {
        {"the pause", false, [&] { ASSERT_TRUE(game.tap("PauseButton")); }, [&] { return gc().pauseScreen; }, true, {}},
        {"the seat list", false, [&] { ASSERT_TRUE(game.tap("RemovePlayerButton")); }, [&] { return gc().removePlayerScreen; }, true,
         {}},
        {"the prompt", false,
         [&] {
             openList();
             ASSERT_TRUE(game.tap("RemovePlayerScreen/RemovePlayer3"));
         },
         [&] { return gc().removePlayerPopup; }, true, {false, true, false}},
        {"the game over", false, [&] { gc().ShowGameOverScreen(); game.stepFrames(1); }, [&] { return gc().gameOverScreen; }, false, {}},
        {"the online notice", true, [] {}, [&] { return gc().onlineNotice; }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj::isOnline = c.online;
        if (c.online) {
            ASSERT_TRUE(game.loadScreen("LudoBoard"));
            game.stepSeconds(1);
        } else {
            startMatch("local", 4);
        }
        c.open();
        rt::Object& overlay = *c.overlay();
        EXPECT_EQ(aTapPast(overlay), "") << "as it pops in";
        game.stepSeconds(0.6);
        EXPECT_EQ(aTapPast(overlay), "") << "open";
        // A tap on the die of the seat to move, which the dim covers: it rolls
        // nothing, and closes the overlay where a tap outside closes it.
        if (!c.online) {
            const rt::Rect die = dieOfTurn().animController->worldRect();
            const rt::Vec2 onTheDie{die.x + die.w / 2, die.y + die.h / 2};
            game.tapAt(onTheDie);
            EXPECT_FALSE(gc().turnHandedOver()) << "the die rolled under the dim";
            EXPECT_EQ(aTapPast(overlay), "") << "as it shrinks away";
            game.tapAt(onTheDie);  // again, on a dim still shrinking away: nothing more
            game.stepSeconds(0.7);
            EXPECT_FALSE(gc().turnHandedOver()) << "the die rolled under the dim";
            EXPECT_EQ(shownNow(), c.afterClosing);
            EXPECT_EQ(gc().totalPlayers, 4);
        }
        EXPECT_EQ(GameController::overlayShown(&overlay), !c.closesByTouch);
    }
    GameObj::isOnline = false;
}

// The prompt says whom a Yes takes out: the seat's piece and name, as its
// row of the list shows them, inside the prompt even for the longest name.
TEST_F(OverlaysTest, TheRemovalPromptShowsTheSeatItRemoves) {
    GameObj::playerData[1].Name = "WWWWWWWWWWWWWW";  // as long as a name field takes
    GameObj::playerData[2].Name = "Mina";
    for (int row : {3, 2}) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (!GameController::overlayShown(gc().removePlayerScreen)) openList();
        ASSERT_TRUE(game.tap("RemovePlayerScreen/RemovePlayer" + std::to_string(row)));
        game.stepSeconds(0.6);
        const GameObj::player& record = GameObj::playerData[size_t(row - 1)];
        rt::Object& seat = game.get("RemovePlayerPopup/PopupPanel/Seat");
        ASSERT_TRUE(seat.activeInHierarchy());
        EXPECT_EQ(game.get("RemovePlayerPopup/PopupPanel/Seat/Text").get<rt::Text>()->text, record.Name);
        EXPECT_EQ(game.get("RemovePlayerPopup/PopupPanel/Seat/Player").get<rt::Image>()->picture,
                  gc().playersImage[size_t(GameObj::GetColorIndex(record.Color))]);
        // Under the question, above the answers, inside the panel, clear of the piece.
        const rt::Rect panel = game.get("RemovePlayerPopup/PopupPanel").worldRect();
        const rt::Rect question = game.get("RemovePlayerPopup/PopupPanel/Text").worldRect();
        const rt::Rect name = game.get("RemovePlayerPopup/PopupPanel/Seat/Text").worldRect();
        const rt::Rect piece = game.get("RemovePlayerPopup/PopupPanel/Seat/Player").worldRect();
        const rt::Rect yes = game.get("RemovePlayerPopup/YesButton").worldRect();
        EXPECT_EQ(panel.intersect(seat.worldRect()), seat.worldRect());
        EXPECT_EQ(seat.worldRect().intersect(name), name);
        EXPECT_EQ(seat.worldRect().intersect(piece), piece);
        EXPECT_LE(piece.x + piece.w, name.x);
        EXPECT_LE(question.y + question.h, seat.worldRect().y);
        EXPECT_LE(seat.worldRect().y + seat.worldRect().h, yes.y);
        ASSERT_TRUE(game.tap("RemovePlayerPopup/NoButton"));
        game.stepSeconds(0.6);
    }
    startMatch("local", 4);
    openOnline(true);  // leaving an online match removes no seat: no seat is shown
    EXPECT_TRUE(GameController::overlayShown(gc().removePlayerPopup));
    EXPECT_FALSE(game.get("RemovePlayerPopup/PopupPanel/Seat").activeInHierarchy());
}

}  // namespace
