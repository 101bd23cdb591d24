// The screens before the match, driven through their real buttons and keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "LudoTesting.h"
#include "SocketStandIn.h"
#include "match/GameController.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "screens/ButtonController.h"
#include "screens/GameSelectionController.h"
#include "screens/InfoController.h"
#include "screens/IntroController.h"
#include "services/net/InternetChecker.h"
#include "session/GameObj.h"
#include "online/Protocol.h"
#include "session/OnlineSession.h"

namespace {

// Runs the title, selection, tutorial and match screens of a simulated game and checks where each
// button, tap or key leads. A test loads a screen by name, presses objects by their path in the
// scene, lets game time pass by steps, and then reads the results from the controllers, the static
// session fields, the store and the sound log. Time moves by the steps a test asks for, so an
// animation has to be stepped through before its end state is read. The connection flag and the
// session fields are static and do not belong to the fixture's game, which is why tests set them
// up by hand and put the connection back to offline at their end.
class FrontEndTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test gets its own game, and the
    // fixed seed gives each of them the same starting point for chance.
    ludo::testing::TestGame game{{.seed = 21}};

    // ASSERT_TRUE leaves only this helper when the load fails; the calling test records the
    // failure and runs on. The short step lets the new screen run a few frames before anything on
    // it is pressed.
    void open(const std::string& screen) {
        ASSERT_TRUE(game.loadScreen(screen));
        game.stepSeconds(0.1);
    }
    // The back key, pressed and released; the clicks it made.
    int back() {
        // The log is emptied first, so the count covers this one press. Sounds from before the
        // call are gone afterwards, and a test that needs them has to read clicks() earlier.
        game.sound().clear();
        game.pressKey(rt::Key::Back);
        game.stepFrames(1);
        game.releaseKey(rt::Key::Back);
        game.stepFrames(1);
        return clicks();
    }
    // Counts the clicks since the sound log was last cleared; other sounds in the log are passed
    // over. The list is held in a local so that both iterators belong to the same container.
    int clicks() {
        auto s = game.soundsPlayed();
        return int(std::count(s.begin(), s.end(), "click"));
    }
    // The default of 0.6 seconds outlasts the panel animations these tests wait for. Callers pass
    // a shorter time where the effect comes at once or where they want to look sooner. As in
    // open(), a failed click ends the helper and not the test.
    void clickAndSettle(const std::string& path, double seconds = 0.6) {
        ASSERT_TRUE(game.click(path)) << path;
        game.stepSeconds(seconds);
    }
    // A path that finds nothing counts as not shown, so EXPECT_FALSE(shown(...)) also holds for an
    // object that the loaded screen does not have. Scale plays no part: a panel shrunk to nothing
    // but still active counts as shown, so tests of scaled panels look at localScale as well.
    bool shown(const std::string& path) {
        rt::Object* o = game.find(path);
        return o && o->activeInHierarchy();
    }
    // Needs the selection screen to be loaded, since the instance is dereferenced unchecked. Where
    // a test may be on another screen it tests the pointer for null itself.
    GameSelectionController& selection() { return *GameSelectionController::_instance; }
};

// What the back key does for each value of screenName, and how often it clicks.
TEST_F(FrontEndTest, TheBackKeyFollowsTheRoutingTable) {
    // One row of the table: getThere brings the game to the starting place, and the other fields
    // say what one press of the back key must lead to. The field quits has a default, so only the
    // row that ends the game names it.
    struct Case {
        const char* where;
        std::function<void()> getThere;
        const char* screenAfter;   // the screen loaded afterwards
        const char* nameAfter;     // screenName afterwards
        int clicks;
        bool quits = false;
    };
    // Quitting cannot be taken back, so the one case that quits comes last.
    const std::vector<Case> cases = {
        {"a mode panel", [&] { open("GameSelection"); clickAndSettle("ModeButtons/ComputerButton"); }, "GameSelection",
         "GameSelection", 1},
        {"the title", [&] { open("IntroScreen"); }, "IntroScreen", "IntroScreen", 1},
        {"the exit prompt", [&] { open("IntroScreen"); clickAndSettle("PlayScreen/MenuCard/ExitButton"); }, "IntroScreen",
         "IntroScreen", 1},
        {"the tutorial", [&] { open("InfoScreen"); }, "IntroScreen", "IntroScreen", 1},
        {"a match", [&] { open("LudoBoard"); }, "LudoBoard", "PauseScreen", 2},
        {"the pause", [&] { open("LudoBoard"); clickAndSettle("PauseButton"); }, "LudoBoard", "LudoScreen", 1},
        {"the game over", [&] { open("LudoBoard"); GameController::_instance->ShowGameOverScreen(); }, "LudoBoard",
         "GameoverScreen", 1},
        {"the mode buttons", [&] { open("GameSelection"); }, "GameSelection", "GameSelection", 1, true},
    };
    int ran = 0;
    for (const Case& c : cases) {
        // Some rows load the board directly, without passing a mode panel that would choose the
        // kind of match, so the mode is set by hand before every row.
        GameObj::isComputerMode = true;
        GameObj::modeSelected = "ComputerMode";
        c.getThere();
        // A quit request left over from an earlier row would be taken for the work of this row's
        // key press, so the row is given up before the key is touched.
        ASSERT_FALSE(game.runtime().platform().quitRequested()) << "before the back key on " << c.where;
        EXPECT_EQ(back(), c.clicks) << c.where;
        game.stepSeconds(0.6);
        // The loaded screen and the session's screenName are two different things: a panel changes
        // the second and leaves the first alone. From a running match the back key keeps LudoBoard
        // loaded while screenName becomes PauseScreen, and from the pause it goes back to
        // LudoScreen.
        EXPECT_EQ(game.runtime().screenName(), c.screenAfter) << c.where;
        EXPECT_EQ(GameObj::screenName, c.nameAfter) << c.where;
        EXPECT_EQ(game.runtime().platform().quitRequested(), c.quits) << c.where;
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

// One press of the back key closes what is drawn in front: the colour panel
// keeps the screen name of the mode panel beneath it, and the sound buttons
// that of the screen they drop over, so the name alone would close the panel
// under the colour panel, or quit the game from under the sound buttons.
TEST_F(FrontEndTest, TheBackKeyClosesThePanelInFrontFirst) {
    // What must be left after one press. The fields colourPanel, soundButtons and computerPanel
    // are compared only in rows on the selection screen, and slide only in rows on the title;
    // screenName and quits count for both.
    struct After {
        const char* screenName;
        bool colourPanel, soundButtons, slide, computerPanel, quits;
    };
    struct Case {
        const char* stack;
        std::function<void()> open;
        After after;
    };
    // The title may open on its logo with the menu still hidden, so the menu is brought up by a
    // direct call instead of waiting for the logo and tapping it away.
    auto toTheTitle = [&] {
        open("IntroScreen");
        IntroController::_instance->ShowIntroScreen();
    };
    // The five flags of a row stand in the order of After: colour panel, sound buttons, slide,
    // computer panel, quits. The first row therefore expects the colour panel gone, the computer
    // panel still open and the game still running.
    const Case cases[] = {
        {"the colour panel over the computer panel",
         [&] {
             open("GameSelection");
             clickAndSettle("ModeButtons/ComputerButton");
             clickAndSettle("ComputerMode/ColorButton");
         },
         {"ComputerMode", false, false, false, true, false}},
        {"the sound buttons beside the computer panel",
         [&] {
             open("GameSelection");
             clickAndSettle("ModeButtons/ComputerButton");
             clickAndSettle("SettingButton", 0.3);
         },
         {"ComputerMode", false, false, false, true, false}},
        {"the sound buttons over the mode cards",
         [&] {
             open("GameSelection");
             clickAndSettle("SettingButton", 0.3);
         },
         {"GameSelection", false, false, false, false, false}},
        {"the title's settings slide",
         [&] {
             toTheTitle();
             clickAndSettle("PlayScreen/MenuCard/SettingButton", 0.4);
         },
         {"IntroScreen", false, false, false, false, false}},
        {"the exit prompt over the title",
         [&] {
             toTheTitle();
             clickAndSettle("PlayScreen/MenuCard/ExitButton", 0.4);
         },
         {"IntroScreen", false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack);
        c.open();
        game.runtime().platform().quitRequested();
        // Exactly one click, however many things lie on top of each other: a press that closed two
        // layers at once, or closed one without a sound, would show up here or in the checks
        // below.
        EXPECT_EQ(back(), 1);
        game.stepSeconds(0.6);
        EXPECT_EQ(GameObj::screenName, c.after.screenName);
        EXPECT_EQ(game.runtime().platform().quitRequested(), c.after.quits);
        // The instance is null while the title is loaded, so this pointer tells which screen the
        // row is on and which set of checks applies.
        if (GameSelectionController* gs = GameSelectionController::_instance) {
            EXPECT_EQ(gs->colourPanelOpen(), c.after.colourPanel);
            // The controller's own flag and the scale that is drawn are checked side by side,
            // because a panel closes by shrinking: a flag that says closed is of little use if the
            // panel still has a size on screen.
            EXPECT_EQ(gs->colorScheme->localScale.x > 0, c.after.colourPanel);
            EXPECT_EQ(gs->soundSettingsOpen(), c.after.soundButtons);
            EXPECT_EQ(game.get("SettingPanel/SoundButton").localScale.x > 0, c.after.soundButtons);
            EXPECT_EQ(shown("ComputerMode"), c.after.computerPanel);
            // The colour panel hides the back button while it is open, so finding it here shows
            // that closing the panel also brought the button back.
            EXPECT_TRUE(shown("BackButton"));
        } else {
            EXPECT_EQ(IntroController::_instance->panelOpen(), c.after.slide);
            EXPECT_FALSE(GameObj::screenName == "ExitPopup");
        }
    }
}

// Every panel with a dim around it closes by touch alone: its close button,
// or a tap on the dim beside it, does what the back key does there.
TEST_F(FrontEndTest, EveryPanelOverTheScreenClosesByItsCloseButtonOrItsDim) {
    InternetChecker::internetConnectBool = true;  // the room buttons need a connection
    // Builds the opening step for a room panel: room("JoinRoom") yields a function that ends by
    // clicking ChallengeMode/JoinRoom. The returned function holds button by value, because it
    // runs later, when the parameter of the outer call no longer exists.
    auto room = [&](const char* button) {
        return [&, button] {
            open("GameSelection");
            selection().OnChallengeModeSelected();  // its card stays shut in this version
            game.stepSeconds(0.6);
            clickAndSettle(std::string("ChallengeMode/") + button);
        };
    };
    struct Case {
        const char* panel;
        std::function<void()> open;
        const char* touch;  // null: the dim beside the panel
        const char* screenName;
    };
    const Case cases[] = {
        {"the colour panel",
         [&] {
             open("GameSelection");
             clickAndSettle("ModeButtons/ComputerButton");
             clickAndSettle("ComputerMode/ColorButton");
         },
         nullptr, "ComputerMode"},
        {"the create-room panel", room("CreateRoom"), "CreateRoomScreen/CloseButton", "ChallengeMode"},
        {"the create-room panel", room("CreateRoom"), nullptr, "ChallengeMode"},
        {"the join-room panel", room("JoinRoom"), "JoinRoomScreen/CloseButton", "ChallengeMode"},
        {"the join-room panel", room("JoinRoom"), nullptr, "ChallengeMode"},
        {"the exit prompt",
         [&] {
             open("IntroScreen");
             IntroController::_instance->ShowIntroScreen();
             clickAndSettle("PlayScreen/MenuCard/ExitButton", 0.4);
         },
         nullptr, "IntroScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " by " + (c.touch ? c.touch : "its dim"));
        c.open();
        // Opening the panel made clicks of its own. Clearing the log here leaves only those of the
        // touches that follow.
        game.sound().clear();
        // A tap goes to a place on the screen and fails when something else covers the button
        // there, so this also proves that a finger can reach the close button.
        if (c.touch) ASSERT_TRUE(game.tap(c.touch)) << "covered";
        else game.tapAt({50, 960});  // beside every panel
        game.tapAt({50, 960});       // and once more: what is beneath stays
        game.stepSeconds(0.6);
        EXPECT_EQ(GameObj::screenName, c.screenName);
        // Covers both touches: the first closes the panel with one click, and the second, on the
        // bare screen beside it, must add none.
        EXPECT_EQ(clicks(), 1);
        // Opening the join panel sets this flag. Were it to stay set after closing, the session
        // would still count as joining a room with no join panel open.
        EXPECT_FALSE(GameObj::isJoining);
        EXPECT_FALSE(game.runtime().platform().quitRequested());
        // The list mixes panels of two screens, so find() gives null for those the loaded screen
        // lacks, and that counts as closed. A closed panel can stay active at scale zero, which is
        // why being active is not enough to call it open.
        for (const char* panel : {"ColorScheme", "CreateRoomScreen", "JoinRoomScreen", "ExitPopup"}) {
            rt::Object* o = game.find(panel);
            EXPECT_FALSE(o && o->activeInHierarchy() && o->localScale.x > 0) << panel << " is still open";
        }
        // On the selection screen the session's name for a panel is also the name of its object,
        // so the same string serves as a path, for example ComputerMode. The title has no such
        // panel to look for.
        if (std::string(c.screenName) != "IntroScreen") {
            EXPECT_TRUE(shown(c.screenName)) << "the panel beneath stays";
        }
    }
    InternetChecker::internetConnectBool = false;
}

// The sound buttons drop down from the settings button above the cards and
// the panels, and fold away when a panel opens.
TEST_F(FrontEndTest, TheSoundButtonsFoldAwayForAPanelAndStandClearOfCardsAndPanels) {
    for (const char* card : {"ComputerButton", "LocalButton"}) {
        SCOPED_TRACE(card);
        open("GameSelection");
        clickAndSettle("SettingButton", 0.3);
        // The buttons must really be open before the card is pressed; otherwise the check that
        // they fold away would pass without anything having folded.
        ASSERT_TRUE(selection().soundSettingsOpen());
        clickAndSettle(std::string("ModeButtons/") + card);
        EXPECT_FALSE(selection().soundSettingsOpen());
        for (const char* b : {"SettingPanel/SoundButton", "SettingPanel/MusicButton"}) EXPECT_EQ(game.get(b).localScale.x, 0.f) << b;
    }
    // Where the buttons stand when open, against everything else of the
    // screen, each panel at its full size.
    open("GameSelection");
    clickAndSettle("SettingButton", 0.3);
    // The rectangles are taken while the buttons are open, since a folded button has scale zero
    // and its rectangle would overlap nothing.
    std::vector<rt::Rect> buttons;
    for (const char* b : {"SettingPanel/SoundButton", "SettingPanel/MusicButton"}) buttons.push_back(game.get(b).worldRect());
    std::vector<std::pair<std::string, rt::Rect>> others;
    for (const char* o : {"ModeButtons/ComputerButton", "ModeButtons/LocalButton", "ModeButtons/OnlineButton",
                          "ModeButtons/ChallengeButton", "Logo", "BackButton", "SettingButton"})
        others.push_back({o, game.get(o).worldRect()});
    // These panels are closed here and would measure as empty. Each is set to full scale just long
    // enough to read the rectangle of its child named Panel and then gets its old scale back, so
    // the screen is left as it was found.
    for (rt::Object* panel : {selection().computerMode, selection().localMode, selection().onlineMode, selection().challengeMode,
                              selection().colorScheme, selection().createRoomScreen, selection().joinRoomScreen}) {
        const rt::Vec3 was = panel->localScale;
        panel->localScale = {1, 1, 1};
        others.push_back({panel->name(), panel->child("Panel")->worldRect()});
        panel->localScale = was;
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        for (const auto& [name, r] : others) {
            // Two rectangles overlap only if the shared part has both width and height. Neighbours
            // that just touch are allowed: a button that ends at x 100 beside a card that starts
            // at x 100 shares a strip of width 0.
            const rt::Rect both = buttons[i].intersect(r);
            EXPECT_FALSE(both.w > 0 && both.h > 0) << (i == 0 ? "the sound button" : "the music button") << " overlaps " << name;
        }
}

// Online play needs the network: offline, the online and challenge cards open
// nothing, and a tap points at the caption, which then says why; online they
// open their panels.
TEST_F(FrontEndTest, OfflineTheOnlineCardsStayShutAndSayWhy) {
    for (const char* card : {"OnlineButton", "ChallengeButton"}) {
        SCOPED_TRACE(card);
        InternetChecker::internetConnectBool = false;
        open("GameSelection");
        // Before the tap the caption must still carry its usual text, so that the offline text
        // found afterwards is known to come from the tap and not from opening the screen without a
        // connection.
        EXPECT_NE(game.get(std::string("ModeButtons/") + card + "/Caption").get<rt::Text>()->text,
                  GameSelectionController::kOfflineCaption);
        game.sound().clear();
        ASSERT_TRUE(game.tap(std::string("ModeButtons/") + card));
        game.stepSeconds(0.1);
        // The caption swells and shrinks back: it is caught enlarged 0.1 seconds after the tap and
        // must be at exactly 1 again 0.6 seconds later. A change to the length of that animation
        // has to keep both moments true.
        EXPECT_GT(game.get(std::string("ModeButtons/") + card + "/Caption").localScale.x, 1.05f) << "the caption answers the tap";
        EXPECT_EQ(game.get(std::string("ModeButtons/") + card + "/Caption").get<rt::Text>()->text,
                  GameSelectionController::kOfflineCaption);
        game.stepSeconds(0.6);
        EXPECT_EQ(game.get(std::string("ModeButtons/") + card + "/Caption").localScale.x, 1.f);
        EXPECT_EQ(GameObj::screenName, "GameSelection");
        EXPECT_TRUE(shown("ModeButtons"));
        EXPECT_FALSE(shown("OnlineMode"));
        EXPECT_FALSE(shown("ChallengeMode"));
        EXPECT_FALSE(GameObj::isWorldWide);
        // A card that opens nothing stays silent; its only answer is the caption.
        EXPECT_EQ(clicks(), 0);
    }
    // The two cards differ in worldWide: the online card turns it on, the challenge card leaves it
    // off. With the online card first, the challenge row also shows that the value does not carry
    // over from the visit before.
    struct Case { const char* card; const char* panel; bool worldWide; };
    for (const Case& c : {Case{"OnlineButton", "OnlineMode", true}, Case{"ChallengeButton", "ChallengeMode", false}}) {
        SCOPED_TRACE(c.card);
        InternetChecker::internetConnectBool = true;
        open("GameSelection");
        game.sound().clear();
        clickAndSettle(std::string("ModeButtons/") + c.card);
        EXPECT_EQ(GameObj::screenName, c.panel);
        EXPECT_TRUE(shown(c.panel));
        EXPECT_EQ(GameObj::isWorldWide, c.worldWide);
        EXPECT_EQ(clicks(), 1);
    }
    InternetChecker::internetConnectBool = false;
}

TEST_F(FrontEndTest, TheBackKeyOnARoomPanelReturnsToTheChallengePanel) {
    InternetChecker::internetConnectBool = true;
    open("GameSelection");
    clickAndSettle("ModeButtons/ChallengeButton");
    clickAndSettle("ChallengeMode/JoinRoom");
    EXPECT_EQ(GameObj::screenName, "JoinRoomScreen");
    // The join panel marks the session as joining as soon as it opens, before any code is typed.
    // The back key therefore has two things to undo: the panel on top and this flag.
    EXPECT_TRUE(GameObj::isJoining);
    EXPECT_EQ(back(), 1);
    EXPECT_EQ(GameObj::screenName, "ChallengeMode");
    EXPECT_FALSE(GameObj::isJoining);
    EXPECT_TRUE(shown("ChallengeMode"));
    InternetChecker::internetConnectBool = false;
}

// Two cards are pressed one after the other on the same visit. The test does not set the
// connection flag itself, so it needs the flag to be false on entry, the state in which the tests
// that go online leave it.
TEST_F(FrontEndTest, OfflineTheOnlineButtonsDoNothingAtAll) {
    open("GameSelection");
    game.sound().clear();
    clickAndSettle("ModeButtons/OnlineButton");
    clickAndSettle("ModeButtons/ChallengeButton");
    EXPECT_EQ(GameObj::screenName, "GameSelection");
    EXPECT_EQ(clicks(), 0);
}

TEST_F(FrontEndTest, HomeMenuAndTheBackgroundPauseAnOfflineMatchOnce) {
    for (rt::Key key : {rt::Key::Home, rt::Key::Menu}) {
        open("LudoBoard");
        game.sound().clear();
        game.pressKey(key);
        // The key stays down over many frames, and the match must still be paused at the end. Were
        // each of those frames taken as a new press, the pause could be switched on and off again.
        game.stepSeconds(0.2);  // held for many frames
        game.releaseKey(key);
        game.stepSeconds(0.5);
        EXPECT_EQ(GameObj::screenName, "PauseScreen");
        EXPECT_EQ(clicks(), 0);  // no click for a key
        // The time scale of zero is what holds the match still. The steps of the test go on
        // regardless, so the pause panel can still appear and its Resume button can be pressed.
        EXPECT_EQ(game.runtime().clock().timeScale(), 0.f);
        clickAndSettle("PauseScreen/Resume");
    }
    open("LudoBoard");
    // No key is involved here: the app going to the background must lead to the same pause screen
    // by itself.
    game.sendAppPause(true);
    game.stepSeconds(0.6);
    EXPECT_EQ(GameObj::screenName, "PauseScreen");
}

TEST_F(FrontEndTest, TheSplashFadesItsLogoInThenOpensTheSelection) {
    // Loaded directly and not through open(), whose extra step would already have moved the fade
    // on and made the logo more than barely visible.
    ASSERT_TRUE(game.loadScreen("Splash"));
    rt::Image* logo = game.get("Logo").get<rt::Image>();
    EXPECT_LT(logo->color.a, 0.05f);
    // The two steps close in on the moment of change: the splash must still be there after 0.9
    // seconds and be gone after 1.1.
    game.stepSeconds(0.9);
    EXPECT_EQ(game.runtime().screenName(), "Splash");
    game.stepSeconds(0.2);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
}

TEST_F(FrontEndTest, TheFirstScreenOfARunOpensOnItsLogoAndALaterArrivalOnTheMenu) {
    open("IntroScreen");
    EXPECT_FALSE(shown("PlayScreen"));
    game.stepSeconds(2);
    EXPECT_TRUE(shown("Tap"));
    clickAndSettle("Tap", 0.1);
    EXPECT_TRUE(shown("PlayScreen"));
    EXPECT_FALSE(game.get("Tap").activeSelf());
    clickAndSettle("PlayScreen/PlayButton", 0.1);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
    game.runtime().loadScreen("InfoScreen");
    game.stepSeconds(0.1);
    // This tutorial was not opened from a mode panel, so skipping it leads to the title. That is
    // the later arrival: the menu has to be there at once, with neither the logo's wait nor the
    // Tap button in between.
    clickAndSettle("SkipButton", 0.1);
    EXPECT_EQ(game.runtime().screenName(), "IntroScreen");
    EXPECT_TRUE(shown("PlayScreen"));
    EXPECT_FALSE(shown("Tap"));
}

TEST_F(FrontEndTest, ASettingsSlideIgnoresPressesUntilItHasEnded) {
    open("IntroScreen");
    IntroController& intro = *IntroController::_instance;
    intro.ShowIntroScreen();
    rt::Object& panel = *intro.SettingPanel;
    // Both values are read before the slide begins, since the places checked below are worked out
    // from the position at rest and from the panel's width, although the movement is along y.
    const float rest = panel.localPosition.y, w = panel.size.x;
    game.sound().clear();
    ASSERT_TRUE(game.click("PlayScreen/MenuCard/SettingButton"));
    game.stepSeconds(0.1);
    // At 0.1 seconds the panel is still moving. A second press that was accepted would add a click
    // or turn the slide round, so the count of one and the open panel below rule out both.
    ASSERT_TRUE(game.click("PlayScreen/MenuCard/SettingButton"));  // during the slide: ignored, silent
    EXPECT_EQ(clicks(), 1);
    game.stepSeconds(0.3);
    EXPECT_TRUE(intro.panelOpen());
    // With a width of 400 and a rest position of 100, the open place is -200 - 100 + 100 = -200.
    // Closing then adds 0.7 of the width, 280, which gives 80: the closed place is measured from
    // the open one and is not a return to the rest position.
    EXPECT_NEAR(panel.localPosition.y, -0.5f * w - rest + 0.25f * w, 0.01);
    ASSERT_TRUE(game.click("BackgroundButton"));  // a background tap closes it, by 0.7 of its width
    game.stepSeconds(0.3);
    EXPECT_FALSE(intro.panelOpen());
    EXPECT_NEAR(panel.localPosition.y, -0.5f * w - rest + 0.25f * w + 0.7f * w, 0.01);
    ASSERT_TRUE(game.click("BackgroundButton"));  // closed: nothing
    game.stepSeconds(0.3);
    EXPECT_FALSE(intro.sliding());
}

TEST_F(FrontEndTest, SoundSwitchesClickOnlyWhenTheyTurnEffectsOnAndAreSaved) {
    open("IntroScreen");
    IntroController::_instance->ShowIntroScreen();
    game.sound().clear();
    ASSERT_TRUE(game.click("PlayScreen/SettingHolder/SettingPanel/VolumeButton"));
    // The flag runs the other way from its name: true means the effects are off. The first press
    // sets it, shows the stick and makes no click; the second clears it and is heard, because the
    // effects are on again by then.
    EXPECT_TRUE(GameObj::isVolume);
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(game.get("PlayScreen/SettingHolder/SettingPanel/VolumeButton/stick").activeSelf());
    EXPECT_EQ(game.store().getInt("IsVolume"), 1);
    ASSERT_TRUE(game.click("PlayScreen/SettingHolder/SettingPanel/VolumeButton"));
    EXPECT_FALSE(GameObj::isVolume);
    EXPECT_EQ(clicks(), 1);
    ASSERT_TRUE(game.click("PlayScreen/SettingHolder/SettingPanel/MusicButton"));
    EXPECT_TRUE(GameObj::isMusic);
    EXPECT_EQ(game.store().getInt("IsMusic"), 1);
}

TEST_F(FrontEndTest, TheExitPromptQuitsOnYesOnly) {
    open("IntroScreen");
    IntroController::_instance->ShowIntroScreen();
    clickAndSettle("PlayScreen/MenuCard/ExitButton", 0.3);
    EXPECT_EQ(GameObj::screenName, "ExitPopup");
    // The refusal comes first, because a quit request once made would stay and hide whether the No
    // button had left the game running. The prompt is then opened a second time for the Yes
    // button.
    clickAndSettle("ExitPopup/NoButton", 0.3);
    EXPECT_EQ(GameObj::screenName, "IntroScreen");
    EXPECT_FALSE(game.runtime().platform().quitRequested());
    clickAndSettle("PlayScreen/MenuCard/ExitButton", 0.3);
    clickAndSettle("ExitPopup/YesButton", 0.3);
    EXPECT_TRUE(game.runtime().platform().quitRequested());
}

TEST_F(FrontEndTest, TheTutorialPagesToItsLastAndOkLeadsWhereItWasOpenedFrom) {
    // An empty from stands for opening the tutorial from the title; otherwise it names the mode
    // card whose panel holds the info button. The label and the target of the last page's button
    // both depend on that origin.
    struct Case { const char* from; const char* label; const char* leadsTo; };
    for (const Case& c : {Case{"ComputerButton", "Play", "LudoBoard"}, Case{"LocalButton", "Play", "LudoBoard"},
                          Case{"", "OK", "IntroScreen"}}) {
        if (*c.from) {
            open("GameSelection");
            clickAndSettle(std::string("ModeButtons/") + c.from);
            // After the card is pressed, screenName holds the name of the panel it opened, so
            // ComputerButton leads to the path ComputerMode/InfoButton without a second table of
            // names.
            clickAndSettle(std::string(GameObj::screenName) + "/InfoButton", 0.1);
        } else {
            open("IntroScreen");
            IntroController::_instance->ShowIntroScreen();
            clickAndSettle("PlayScreen/InfoButton", 0.1);
        }
        ASSERT_EQ(game.runtime().screenName(), "InfoScreen") << c.from;
        InfoController& info = *InfoController::_instance;
        EXPECT_EQ(info.page(), 0);
        EXPECT_TRUE(shown("Pages/Page1"));
        EXPECT_FALSE(shown("PrevButton"));
        EXPECT_FALSE(shown("OkButton"));
        EXPECT_EQ(game.get("PaginationDots/dot1").get<rt::Image>()->picture.id, "ui/dot_on");
        // page() counts from 0 while the objects are named from 1, so page 0 is Pages/Page1 and
        // the last index belongs to the page numbered kPages. Reaching it takes kPages - 1
        // presses: with five pages, four.
        const int last = InfoController::kPages - 1;
        for (int i = 0; i < last; ++i) ASSERT_TRUE(game.click("NextButton"));
        EXPECT_EQ(info.page(), last);
        EXPECT_FALSE(shown("NextButton"));
        // The button is hidden on the last page and cannot be pressed there, so its handler is
        // called directly to show that the page number stops at the last one.
        info.OnScreenHandler("NextButton");
        EXPECT_EQ(info.page(), last);
        EXPECT_TRUE(shown("Pages/Page" + std::to_string(InfoController::kPages)));
        EXPECT_NE(game.get("Pages/Page" + std::to_string(InfoController::kPages) + "/Text").get<rt::Text>()->text.find("Space"),
                  std::string::npos)
            << "the last page lists the keys";
        EXPECT_EQ(game.get("OkButton/Text").get<rt::Text>()->text, c.label);
        clickAndSettle("OkButton", 0.1);
        EXPECT_EQ(game.runtime().screenName(), c.leadsTo) << c.from;
    }
}

TEST_F(FrontEndTest, ComputerCountsMakeTheSeatsAndLocalCountsLeaveTheOpponentsAlone) {
    open("GameSelection");
    clickAndSettle("ModeButtons/ComputerButton");
    clickAndSettle("ComputerMode/CompPlayerSelection/ComP2", 0.1);
    EXPECT_EQ(GameObj::numOfComPlayers, 2);
    EXPECT_TRUE(shown("ComputerMode/CompPlayerSelection/ComP2/Image"));
    EXPECT_FALSE(shown("ComputerMode/CompPlayerSelection/ComP1/Image"));
    clickAndSettle("ComputerMode/PlayButton", 0.1);
    // The seats follow from the opponents only when Play is pressed: two computer players and the
    // person make three.
    EXPECT_EQ(GameObj::numOfPlayers, 3);
    EXPECT_EQ(game.runtime().screenName(), "LudoBoard");
    open("GameSelection");
    clickAndSettle("ModeButtons/LocalButton");
    clickAndSettle("LocalMode/LocalPlayersButton/LocalP4", 0.1);
    EXPECT_EQ(GameObj::numOfPlayers, 4);
    // A local count sets the seats directly, four for LocalP4, and must not touch the number of
    // computer opponents chosen on the other panel, which is still 2 from before.
    EXPECT_EQ(GameObj::numOfComPlayers, 2);
    EXPECT_TRUE(shown("LocalMode/LocalTxtPanel4"));
    EXPECT_FALSE(shown("LocalMode/LocalTxtPanel2"));
}

// The computer panel's level: ticked as chosen, saved at once, and ticked
// again from the saved settings when the screen opens anew.
TEST_F(FrontEndTest, TheComputerLevelIsTickedAndSaved) {
    open("GameSelection");
    clickAndSettle("ModeButtons/ComputerButton");
    EXPECT_TRUE(shown("ComputerMode/LevelNormal/Image"));  // the default
    EXPECT_FALSE(shown("ComputerMode/LevelExpert/Image"));
    struct Case { const char* button; int level; };
    // Expert is pressed twice in a row to show that a second press keeps the tick and does not
    // take it off. The list ends on Expert so that the store holds something other than the
    // default for the check after the reload.
    for (const Case& c : {Case{"LevelExpert", 1}, Case{"LevelExpert", 1}, Case{"LevelNormal", 0}, Case{"LevelExpert", 1}}) {
        clickAndSettle(std::string("ComputerMode/") + c.button, 0.1);
        EXPECT_EQ(GameObj::computerLevel, c.level) << c.button;
        // The fallback is -1, so a level that was never written cannot pass for the saved level 0.
        EXPECT_EQ(game.store().getInt("ComputerLevel", -1), c.level) << c.button;
        EXPECT_EQ(shown("ComputerMode/LevelExpert/Image"), c.level == 1) << c.button;
        EXPECT_EQ(shown("ComputerMode/LevelNormal/Image"), c.level == 0) << c.button;
    }
    GameObj::computerLevel = 0;  // the session forgets; the store does not
    open("GameSelection");
    clickAndSettle("ModeButtons/ComputerButton");
    EXPECT_EQ(GameObj::computerLevel, 1);
    EXPECT_TRUE(shown("ComputerMode/LevelExpert/Image"));
    EXPECT_FALSE(shown("ComputerMode/LevelNormal/Image"));
}

TEST_F(FrontEndTest, ALocalPlayerTakesAFreeColourBySwappingWithItsHolder) {
    open("GameSelection");
    clickAndSettle("ModeButtons/LocalButton");
    clickAndSettle("LocalMode/LocalPlayersButton/LocalP2", 0.1);
    auto colourButton = [&](int c) {
        return game.get("LocalMode/LocalTxtPanel2/ColorSelection/pColor" + std::to_string(c)).get<rt::Button>();
    };
    // With no name field selected there is nobody to give a colour to, so all four buttons are
    // locked.
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(colourButton(c)->interactable);
    // Selecting player 2's name field: the colours of records 3 and 4 become choosable.
    ASSERT_TRUE(game.tap("LocalMode/LocalTxtPanel2/Panel/txtPlayer2"));
    EXPECT_EQ(selection().selectedPlayer, 2);
    // A colour is open for choice only while its record is outside the match. With two players
    // those are records 3 and 4; a colour held by someone who plays cannot be taken away.
    EXPECT_FALSE(colourButton(1)->interactable);  // BLUE, player 1
    EXPECT_FALSE(colourButton(2)->interactable);  // RED, player 2 itself
    EXPECT_TRUE(colourButton(3)->interactable);
    EXPECT_TRUE(colourButton(4)->interactable);
    ASSERT_TRUE(game.click("LocalMode/LocalTxtPanel2/ColorSelection/pColor4"));
    // Records count from 0, so player 2 is playerData[1]. It held RED and takes YELLOW from record
    // 4, which gets RED in exchange. The keys in the store count from 1, hence Color2 below.
    EXPECT_EQ(GameObj::playerData[1].Color, "YELLOW");
    EXPECT_EQ(GameObj::playerData[3].Color, "RED");
    EXPECT_EQ(game.store().getString("Color2"), "YELLOW");
    EXPECT_EQ(game.get("LocalMode/LocalTxtPanel2/Panel/txtPlayer2/Player").get<rt::Image>()->picture.id, "pieces/yellow");
    for (int c = 1; c <= 4; ++c) EXPECT_FALSE(colourButton(c)->interactable);
    // Sorted, the four records must still hold each colour exactly once. A choice that copied the
    // colour and did not swap it would leave one colour twice and another missing.
    std::vector<std::string> colours;
    for (auto& r : GameObj::playerData) colours.push_back(r.Color);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<std::string>{"BLUE", "GREEN", "RED", "YELLOW"}));
}

TEST_F(FrontEndTest, ANameFieldMarksTheNameSoTypingReplacesItAndKeepsItTrimmed) {
    open("GameSelection");
    clickAndSettle("ModeButtons/LocalButton");
    clickAndSettle("LocalMode/LocalPlayersButton/LocalP3", 0.1);
    const std::string at = "LocalMode/LocalTxtPanel3/Panel/txtPlayer3";
    rt::Object& field = game.get(at);
    auto* tf = field.get<rt::TextField>();
    // The text is only queued here; the field takes it up in the frame that follows, so nothing
    // can be read back before that step.
    auto type = [&](const std::string& text) {
        game.runtime().input().queueText(text);
        game.stepFrames(1);
    };
    // Selected, the default name stays in sight, marked, with the field's ring
    // and the count of the fourteen characters it takes.
    ASSERT_TRUE(game.tap(field));
    EXPECT_EQ(tf->text(), "Player 3");
    EXPECT_TRUE(tf->allSelected());
    EXPECT_TRUE(shown(at + "/Editing"));
    EXPECT_EQ(game.get(at + "/Count").get<rt::Text>()->text, "8/14");
    EXPECT_EQ(selection().selectedPlayer, 3);
    // Typing replaces it; the blanks at either end go when the edit ends.
    type("  Mina  ");
    // Blanks at the ends go when the edit ends and not while typing, since a blank in the middle
    // of a name is at its end for a moment when it is typed. The record and the field are both
    // checked, as both must show the trimmed name.
    tf->endEdit();
    EXPECT_EQ(GameObj::playerData[2].Name, "Mina");
    EXPECT_EQ(tf->text(), "Mina");
    EXPECT_FALSE(shown(at + "/Editing"));
    EXPECT_FALSE(shown(at + "/Count"));
    // A tap on the marked name keeps it, and typing goes after it.
    ASSERT_TRUE(game.tap(field));
    ASSERT_TRUE(game.tap(field));
    type(" Ray");
    tf->endEdit();
    EXPECT_EQ(GameObj::playerData[2].Name, "Mina Ray");
    // A name longer than the field takes stops at fourteen characters, and no
    // blank is left at the end of what is kept.
    ASSERT_TRUE(game.tap(field));
    type("Maria Magdalena Ortiz Lopez");
    // The five letters of Maria, the blank and the first eight letters of the next word make
    // fourteen. The limit already holds while typing, before the edit has ended.
    EXPECT_EQ(tf->text(), "Maria Magdalen");
    tf->endEdit();
    EXPECT_EQ(GameObj::playerData[2].Name, "Maria Magdalen");
    ASSERT_TRUE(game.tap(field));
    // Thirteen characters, so that the blank typed next still fits as the last one. It is taken in
    // and then trimmed away, which leaves thirteen.
    type("Anna Maria Lo");
    type(" ");  // the fourteenth character: a blank
    tf->endEdit();
    EXPECT_EQ(GameObj::playerData[2].Name, "Anna Maria Lo");
    // Nothing but blanks, or nothing at all: the default name again.
    for (const char* blank : {"   ", ""}) {
        ASSERT_TRUE(game.tap(field));
        game.pressKey(rt::Key::Backspace);  // takes the marked name away
        game.stepFrames(1);
        game.releaseKey(rt::Key::Backspace);
        type(blank);
        tf->endEdit();
        EXPECT_EQ(GameObj::playerData[2].Name, "Player 3") << "'" << blank << "'";
        EXPECT_EQ(tf->text(), "Player 3");
    }
    // The name is what the next save keeps.
    ASSERT_TRUE(game.tap(field));
    type("Ravi ");
    tf->endEdit();
    // Ending an edit puts the name into the session record, and starting a match is what this test
    // uses to have it written out. It is read back under Player3, the key that counts from 1.
    selection().PlayGame();
    game.stepFrames(1);
    EXPECT_EQ(game.store().getString("Player3"), "Ravi");
}

TEST_F(FrontEndTest, TheColourPanelHidesTheBackButtonUntilItHasClosed) {
    open("GameSelection");
    clickAndSettle("ModeButtons/ComputerButton");
    clickAndSettle("ComputerMode/ColorButton");
    EXPECT_FALSE(shown("BackButton"));
    // The click is not followed by a step: the choice, its mark and the picture on the computer
    // panel's button must change at once, while the colour panel stays open until OK.
    ASSERT_TRUE(game.click("ColorScheme/ColorGREEN"));
    EXPECT_EQ(GameObj::SelectedColor, "GREEN");
    EXPECT_TRUE(shown("ColorScheme/ColorGREEN/Chosen"));
    EXPECT_FALSE(shown("ColorScheme/ColorBLUE/Chosen"));
    EXPECT_EQ(game.get("ComputerMode/ColorButton").get<rt::Image>()->picture.id, "pieces/green");
    ASSERT_TRUE(game.click("ColorScheme/OkButton"));
    // Half of the usual settling time: the panel is still closing, and the back button must wait
    // for the end of that and not come back with the press of OK.
    game.stepSeconds(0.3);
    EXPECT_FALSE(shown("BackButton"));
    game.stepSeconds(0.3);
    EXPECT_TRUE(shown("BackButton"));
}

// The colour choice: four chips in full colour, clear of the panel's edge,
// and a mark on the chosen one alone, wherever the choice moves.
TEST_F(FrontEndTest, TheColourChipsShowInFullWithAMarginAndTheChosenOneMarked) {
    // Set before the screen opens, so the first round of the loop checks a mark that comes from
    // the session and not from a click. The later rounds have to click to move it.
    GameObj::SelectedColor = "RED";
    open("GameSelection");
    clickAndSettle("ModeButtons/ComputerButton");
    clickAndSettle("ComputerMode/ColorButton");
    const rt::Rect panel = game.get("ColorScheme/Panel").worldRect();
    const float margin = 48;  // at the least, from a chip or its mark to the panel's edge
    for (const char* chosen : {"RED", "YELLOW", "BLUE"}) {
        if (GameObj::SelectedColor != chosen) {
            ASSERT_TRUE(game.click(std::string("ColorScheme/Color") + chosen));
        }
        for (const std::string& c : GameObj::COLORS) {
            rt::Object& chip = game.get("ColorScheme/Color" + c);
            const bool isChosen = c == chosen;
            // Untinted, tappable, and nothing drawn over it but the mark of the chosen one.
            EXPECT_EQ(chip.get<rt::Image>()->color, (rt::Color{1, 1, 1, 1})) << c;
            EXPECT_TRUE(chip.get<rt::Button>()->interactable) << c;
            for (size_t k = 0; k < chip.childCount(); ++k) {
                rt::Object& over = chip.childAt(k);
                EXPECT_EQ(over.activeSelf(), isChosen && over.name() == "Chosen") << c << " with " << over.name() << ", " << chosen << " chosen";
            }
            // The mark may reach further than its chip, so it is measured too, but only on the
            // chosen chip: where it is absent or inactive nothing of it is drawn, and the loop
            // passes on.
            for (rt::Object* drawn : {&chip, chip.child("Chosen")}) {
                if (!drawn || !drawn->activeInHierarchy()) continue;
                const rt::Rect r = drawn->worldRect();
                // The left gap and the right gap are taken apart. With a panel from 100 to 900 and
                // a chip from 150 to 270, they are 50 and 630, and both reach the margin.
                EXPECT_GE(r.x - panel.x, margin) << c;
                EXPECT_GE(panel.x + panel.w - (r.x + r.w), margin) << c;
            }
        }
        EXPECT_TRUE(shown(std::string("ColorScheme/Color") + chosen + "/Chosen/Tick"));
    }
}

// A room's code is the server's: the create panel asks for one and shows it
// in the game's words once it comes; going back gives the room up.
TEST(RoomCodeTest, TheCreatePanelShowsTheServersCode) {
    // The socket has to be declared before the game, which keeps a pointer to it: locals are
    // destroyed in reverse order, so the socket outlives the game that uses it.
    ludo::testing::SocketStandIn socket;
    ludo::testing::TestGame game{{.seed = 21, .socket = &socket}};
    InternetChecker::internetConnectBool = true;
    ASSERT_TRUE(game.loadScreen("GameSelection"));
    GameSelectionController& gs = *GameSelectionController::_instance;
    gs.OnChallengeModeSelected();
    // The number of players is set before the room is asked for, because the request carries it as
    // its seats.
    GameObj::numOfPlayers = 3;
    gs.OnCreateAndJoinRoomSelected("CreateRoom");
    const auto text = [&] { return game.get("CreateRoomScreen/RoomCodeText").get<rt::Text>()->text; };
    EXPECT_EQ(text(), "Getting a room code...");
    ASSERT_EQ(socket.connections.size(), 1u);
    auto& c = socket.last();
    EXPECT_EQ(c.url, "ws://127.0.0.1:8080/play");
    c.accept();
    game.stepFrames(2);
    // Nothing can be sent until the connection is accepted; the request then goes out within the
    // next frames, and it must be a single message.
    ASSERT_EQ(c.sent.size(), 1u);
    EXPECT_NE(c.sent[0].find(R"("seats":3)"), std::string::npos) << c.sent[0];
    EXPECT_NE(c.sent[0].find(R"("t":"create")"), std::string::npos) << c.sent[0];
    online::ev::Welcome welcome;
    welcome.token = "0123456789abcdef0123456789abcdef";
    welcome.code = "54321";
    welcome.snapshot.seats = 3;
    // The reply goes in as text, in the form the protocol gives it, so the game has to parse it as
    // it would any message that arrives over the socket.
    c.push(online::toText(welcome));
    game.stepFrames(2);
    EXPECT_EQ(text(), "Your room code is : 54321.\n Invite your friends to play.");
    EXPECT_EQ(GameObj::roodCode, 54321);
    gs.HideCreateJoinRoomScreen();
    // No frame is stepped after hiding the panel: the leave message must go out within the call
    // itself.
    EXPECT_NE(c.sent.back().find(R"("t":"leave")"), std::string::npos);
    EXPECT_FALSE(OnlineSession::get().inRoom());
    // No server: the panel says so instead of a code.
    gs.OnCreateAndJoinRoomSelected("CreateRoom");
    // Asking again opens a new connection, so it is fetched with last() and the earlier reference
    // is not used. It ends before it was ever accepted, and the reason given here must turn up in
    // the panel's text.
    socket.last().end("Connection refused");
    game.stepFrames(2);
    EXPECT_EQ(text(), "Could not reach the game server: Connection refused");
    InternetChecker::internetConnectBool = false;
}

TEST_F(FrontEndTest, TheJoinFieldReadsARoomCode) {
    InternetChecker::internetConnectBool = true;
    open("GameSelection");
    struct Case { const char* typed; bool starts; double code; };
    // Leading zeros, a sign and blanks at the ends are accepted: 00042 reads as 42 and the padded
    // -17 as -17. A letter inside or no text at all is refused, and so is a number too large for
    // 32 bits; 2147483647 is the largest that still passes. The code in a refused row is not
    // compared.
    const Case cases[] = {{"", false, 0}, {"12a45", false, 0}, {"00042", true, 42}, {" -17 ", true, -17},
                          {"99999999999", false, 0}, {"+2147483647", true, 2147483647.0}};
    for (const Case& c : cases) {
        GameObj::screenName = "JoinRoomScreen";
        GameObj::isWorldWide = false;
        // A value that no row yields, so a refused text can be seen to have left the earlier code
        // untouched.
        GameObj::roodCode = 1;
        game.get("JoinRoomScreen/InputField").get<rt::TextField>()->setText(c.typed);
        EXPECT_EQ(selection().CheckForJoinedRoomCode(), c.starts) << "'" << c.typed << "'";
        EXPECT_EQ(GameObj::roodCode, c.starts ? c.code : 1.0) << "'" << c.typed << "'";
    }
    InternetChecker::internetConnectBool = false;
}

TEST_F(FrontEndTest, CountTextsAreCutFromTheButtonNamesOfThePanelInFront) {
    // The screen decides how the name is cut: ComP3 gives 3 on the computer panel but an empty
    // text on the plain selection screen, where no count is being chosen.
    struct Case { const char* screen; const char* button; const char* count; };
    for (const Case& c : {Case{"ComputerMode", "ComP3", "3"}, Case{"LocalMode", "LocalP2", "2"}, Case{"OnlineMode", "OnlineP4", "4"},
                          Case{"ChallengeMode", "ChallengeP3", "3"}, Case{"GameSelection", "ComP3", ""}})
        EXPECT_EQ(ButtonController::countFromName(c.screen, c.button), c.count) << c.screen;
}

// Records the pictures a drawing pass draws with some area.
struct PictureRecorder : rt::Painter {
    std::vector<std::string> drawn;
    // A picture without area or with a fully transparent tint is asked for but cannot be seen, so
    // it is left out. That lets a button folded to scale zero count as not drawn.
    void drawPicture(const rt::Picture& p, const rt::Rect& r, float, rt::Color tint) override {
        if (r.w > 0 && r.h > 0 && tint.a > 0) drawn.push_back(p.id);
    }
    bool any(std::initializer_list<const char*> ids) const {
        for (const char* id : ids)
            if (std::find(drawn.begin(), drawn.end(), id) != drawn.end()) return true;
        return false;
    }
};

TEST_F(FrontEndTest, TheSelectionsSoundButtonsNeverShowUntilTheSettingsButtonOpensThem) {
    for (int visit = 0; visit < 2; ++visit) {  // the first opening of the run and a later one
        // The screen is loaded without a step, so the very first picture of the visit is among
        // those examined. Something that flashes up for a single frame would be missed by a check
        // made after the screen has settled.
        ASSERT_TRUE(game.runtime().loadScreenNow("GameSelection"));
        for (int frame = 0; frame < 30; ++frame) {
            // A new recorder for each frame, since the list only grows and would otherwise carry
            // the pictures of earlier frames along.
            PictureRecorder r;
            game.runtime().draw(r);
            ASSERT_FALSE(r.any({"ui/sound", "ui/music", "ui/stick"})) << "visit " << visit << ", frame " << frame;
            game.stepFrames(1);
        }
    }
    clickAndSettle("SettingButton", 0.3);
    PictureRecorder r;
    game.runtime().draw(r);
    EXPECT_TRUE(r.any({"ui/sound"}));
    EXPECT_TRUE(r.any({"ui/music"}));
}

// A login sets the session online; coming back to the computer or local panel
// makes the next match one with play again.
TEST_F(FrontEndTest, AfterALoginTheComputerAndLocalPanelsStartRealMatches) {
    using GS = GameSelectionController;
    // The panel is opened through a pointer to the controller's method. An empty room means that
    // the login button is on that panel itself; otherwise room is the button that opens the panel
    // holding it.
    struct Case { void (GS::*panel)(); const char* room; const char* login; const char* mode; size_t seats; };
    const Case cases[] = {
        {&GS::OnOnlineModeSelected, "", "OnlineMode/GuestLogin", "ComputerButton", 2},
        {&GS::OnOnlineModeSelected, "", "OnlineMode/FacebookLogin", "LocalButton", 2},
        {&GS::OnChallengeModeSelected, "ChallengeMode/CreateRoom", "CreateRoomScreen/GuestLogin", "LocalButton", 2},
        {&GS::OnChallengeModeSelected, "ChallengeMode/CreateRoom", "CreateRoomScreen/FacebookLogin", "ComputerButton", 2},
    };
    InternetChecker::internetConnectBool = true;
    for (const Case& c : cases) {
        open("GameSelection");
        (selection().*c.panel)();  // the panels wait for online play: their cards stay shut
        game.stepSeconds(0.6);
        if (*c.room) clickAndSettle(c.room);
        clickAndSettle(c.login, 0.2);
        ASSERT_EQ(game.runtime().screenName(), "LudoBoard") << c.login;
        // After a login the board shows a notice in place of a match, and its Menu button is the
        // way back to the selection. The second visit to the board must then show no notice, but
        // seats and a pause button.
        EXPECT_TRUE(shown("OnlineNotice")) << c.login;
        clickAndSettle("OnlineNotice/Menu", 0.1);
        ASSERT_EQ(game.runtime().screenName(), "GameSelection") << c.login;
        clickAndSettle(std::string("ModeButtons/") + c.mode);
        clickAndSettle(std::string(GameObj::screenName) + "/PlayButton", 0.3);
        ASSERT_EQ(game.runtime().screenName(), "LudoBoard") << c.login << " then " << c.mode;
        EXPECT_FALSE(shown("OnlineNotice")) << c.login << " then " << c.mode;
        EXPECT_EQ(GameController::_instance->playerColor.size(), c.seats) << c.login << " then " << c.mode;
        EXPECT_TRUE(shown("PauseButton")) << c.login << " then " << c.mode;
    }
    InternetChecker::internetConnectBool = false;
}

// The lesson before a match leads into the match the panel set up, by OK on the last page or by skip.
TEST_F(FrontEndTest, TheLessonsPlayAndSkipStartTheMatchWithTheChosenSeats) {
    // The seats include the person only in the computer mode: ComP3 makes three opponents and one
    // player, so 4, while LocalP3 makes just 3.
    struct Case { const char* mode; const char* count; const char* leave; size_t seats; };
    const Case cases[] = {
        {"ComputerButton", "ComputerMode/CompPlayerSelection/ComP3", "OkButton", 4},
        {"ComputerButton", "ComputerMode/CompPlayerSelection/ComP3", "SkipButton", 4},
        {"ComputerButton", "ComputerMode/CompPlayerSelection/ComP2", "OkButton", 3},
        {"ComputerButton", "ComputerMode/CompPlayerSelection/ComP2", "SkipButton", 3},
        {"LocalButton", "LocalMode/LocalPlayersButton/LocalP3", "OkButton", 3},
        {"LocalButton", "LocalMode/LocalPlayersButton/LocalP4", "SkipButton", 4},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.count) + " then " + c.leave;
        GameObj::numOfPlayers = 2;  // as a run starts
        open("GameSelection");
        clickAndSettle(std::string("ModeButtons/") + c.mode);
        clickAndSettle(c.count, 0.1);
        clickAndSettle(std::string(GameObj::screenName) + "/InfoButton", 0.1);
        ASSERT_EQ(game.runtime().screenName(), "InfoScreen") << what;
        // The OK button appears on the last page only, so that way has to turn every page first;
        // Skip is there from the first page on. Both must set up the match as the panel's own Play
        // button would.
        if (std::string(c.leave) == "OkButton") {
            for (int i = 0; i < InfoController::kPages - 1; ++i) ASSERT_TRUE(game.tap("NextButton")) << what;
        }
        ASSERT_TRUE(game.tap(c.leave)) << what;
        game.stepSeconds(0.3);
        ASSERT_EQ(game.runtime().screenName(), "LudoBoard") << what;
        GameController& gc = *GameController::_instance;
        EXPECT_EQ(gc.playerColor.size(), c.seats) << what;
        EXPECT_EQ(gc.isComputer, std::string(c.mode) == "ComputerButton") << what;
        EXPECT_EQ(game.store().getInt("numOfPlayers"), int(c.seats)) << what;  // kept, as a match from the panel keeps it
    }
}

// The whole app as a player goes through it, by taps on what the screen shows.
TEST_F(FrontEndTest, AWalkThroughTheWholeApp) {
    // Unlike clickAndSettle, this taps the place on the screen, so every step of the walk also
    // shows that the button is visible and not covered at that moment.
    auto tap = [&](const std::string& path, double settle = 0.6) {
        ASSERT_TRUE(game.tap(path)) << path << " on " << game.runtime().screenName();
        game.stepSeconds(settle);
    };
    ASSERT_TRUE(game.loadScreen("Splash"));
    game.stepSeconds(1.2);
    ASSERT_EQ(game.runtime().screenName(), "GameSelection");
    tap("ModeButtons/LocalButton");
    tap("LocalMode/LocalPlayersButton/LocalP2", 0.1);
    tap("LocalMode/PlayButton", 0.3);
    ASSERT_EQ(game.runtime().screenName(), "LudoBoard");
    GameController& gc = *GameController::_instance;
    ASSERT_EQ(gc.playerColor.size(), 2u);
    tap("Hud/Die1/RollControl", 2.5);  // the first roll of the match
    // After 2.5 seconds the roll is over, and the turn is either about to pass on or has already
    // passed; which of the two is seen depends on the moment, so both count.
    EXPECT_TRUE(gc.turnHandedOver() || gc.currentTurn != 0);
    tap("PauseButton");
    EXPECT_EQ(game.runtime().clock().timeScale(), 0.f);
    tap("PauseScreen/Menu", 0.1);
    ASSERT_EQ(game.runtime().screenName(), "GameSelection");
    // Leaving from the pause must set time running again, or the next screens would be entered
    // with the clock still stopped.
    EXPECT_EQ(game.runtime().clock().timeScale(), 1.f);
    tap("ModeButtons/ComputerButton");
    tap("ComputerMode/InfoButton", 0.1);
    ASSERT_EQ(game.runtime().screenName(), "InfoScreen");
    tap("NextButton", 0.1);
    EXPECT_EQ(back(), 1);  // the back key leads to the title, even from a lesson
    game.stepSeconds(0.1);
    ASSERT_EQ(game.runtime().screenName(), "IntroScreen");
    tap("PlayScreen/MenuCard/ExitButton", 0.3);
    EXPECT_EQ(GameObj::screenName, "ExitPopup");
    tap("ExitPopup/YesButton", 0.1);
    EXPECT_TRUE(game.runtime().platform().quitRequested());
}

}  // namespace
