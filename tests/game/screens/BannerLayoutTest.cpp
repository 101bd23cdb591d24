// The banner ad stands along the foot of every screen after the splash: no
// screen may put a text or a button where it stands. Each screen and overlay
// is reached as a player reaches it, with the house ads loading as in a real run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LudoTesting.h"
#include "ads/HouseAdNetwork.h"
#include "match/GameController.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "screens/GameSelectionController.h"
#include "screens/InfoController.h"
#include "services/ads/BannerAds.h"
#include "services/net/InternetChecker.h"

namespace {

using Services::AdsServices::Ads::BannerAds;

rt::ads::HouseAds houseAds() {
    rt::ads::HouseAds h;
    h.banner = {"ads/banner"};
    h.card = {"ads/card"};
    h.close = {"ads/close"};
    h.link = "http://127.0.0.1/store";
    h.ships = [](const rt::Picture&) { return true; };
    return h;
}

std::string describe(const rt::Rect& r) {
    return "[" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
           std::to_string(int(r.h)) + "]";
}

// One thing a player does on the way: tap an object, or something a tap cannot do.
struct Step {
    std::string tap;
    std::function<void()> act = nullptr;
};

class BannerLayoutTest : public ::testing::Test {
protected:
    rt::ads::HouseAdNetwork house{houseAds()};
    ludo::testing::TestGame game{{.seed = 5, .ads = &house}};

    // From the splash to the selection screen, which asks for the banner.
    void SetUp() override {
        ASSERT_TRUE(game.loadScreen("Splash"));
        ASSERT_TRUE(game.runUntil([&] { return !house.shownBanners().empty(); }, 5)) << "the banner never showed";
    }

    // The texts and buttons shown now whose rectangles reach into the banner's
    // strip, by path; backgrounds that take a tap anywhere on the screen aside.
    std::vector<std::string> intoTheStrip() {
        const rt::Rect strip = BannerAds::Area();
        const std::vector<const rt::Object*> banners = house.shownBanners();
        std::vector<std::string> found;
        std::function<void(const rt::Object&, const std::string&)> walk = [&](const rt::Object& o, const std::string& at) {
            if (!o.activeSelf() || std::find(banners.begin(), banners.end(), &o) != banners.end()) return;
            const std::string path = at.empty() ? o.name() : at + "/" + o.name();
            const rt::Rect r = o.worldRect();
            const rt::Text* text = o.get<rt::Text>();
            const rt::Button* button = o.get<rt::Button>();
            const bool shown = (text && text->enabled() && !text->text.empty()) || (button && button->enabled());
            const bool everywhere = r.w >= rt::kReferenceSize.x && r.h >= rt::kReferenceSize.y;
            const rt::Rect both = r.intersect(strip);
            if (shown && !everywhere && both.w > 0 && both.h > 0) found.push_back(path + " " + describe(r));
            for (size_t i = 0; i < o.childCount(); ++i) walk(o.childAt(i), path);
        };
        walk(game.runtime().root(), "");
        return found;
    }

    // Checks the screen shown now: the banner stands where the screens expect it, and nothing of the screen is under it.
    void check(const std::string& where) {
        SCOPED_TRACE(where + " on " + game.runtime().screenName());
        std::vector<const rt::Object*> banners = house.shownBanners();
        ASSERT_EQ(banners.size(), 1u) << "the banner shows on every screen after the splash";
        EXPECT_EQ(banners[0]->worldRect(), BannerAds::Area());
        for (const std::string& covered : intoTheStrip()) ADD_FAILURE() << covered << " is under the banner";
    }

    // Walks the steps, checking the screen before the first and after each.
    void walk(const std::vector<Step>& steps) {
        check("at the start");
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            const std::string what = "step " + std::to_string(i + 1) + (s.act ? "" : " (" + s.tap + ")");
            if (s.act) s.act();
            else ASSERT_TRUE(game.tap(s.tap)) << what << " cannot be tapped";
            game.stepSeconds(1);
            check("after " + what);
        }
    }

    void online() { InternetChecker::internetConnectBool = true; }
    // The online and challenge cards stay shut in this version; their panels wait for online play.
    Step openPanel(void (GameSelectionController::*mode)()) {
        return {.tap = {}, .act = [mode] { (GameSelectionController::_instance->*mode)(); }};
    }
    // The human seat has won: the game-over screen, and the card over it.
    void gameOver() {
        GameController& gc = *GameController::_instance;
        gc.cancelInvoke("DiceAnimation");
        gc.currentTurn = 0;
        gc.ShowGameOverScreen();
    }
};

TEST_F(BannerLayoutTest, TheSelectionScreenAndItsPanels) {
    walk({{"SettingButton"}, {"SettingButton"}, {"ModeButtons/ComputerButton"}, {"ComputerMode/ColorButton"},
          {"ColorScheme/OkButton"}});
}

TEST_F(BannerLayoutTest, TheLocalPanelWithFourPlayers) {
    walk({{"ModeButtons/LocalButton"}, {"LocalMode/LocalPlayersButton/LocalP4"}, {"LocalMode/LocalTxtPanel4/Panel/txtPlayer4"}});
}

TEST_F(BannerLayoutTest, TheOnlineAndChallengePanelsAndTheirRooms) {
    walk({{.tap = {}, .act = [&] { online(); }}, openPanel(&GameSelectionController::OnChallengeModeSelected), {"ChallengeMode/CreateRoom"}});
    game.pressKey(rt::Key::Back);
    game.stepFrames(1);
    game.releaseKey(rt::Key::Back);
    game.stepSeconds(1);
    walk({{"ChallengeMode/JoinRoom"}});
}

TEST_F(BannerLayoutTest, EveryTutorialPageThenTheLessonsMatch) {
    std::vector<Step> steps{{"ModeButtons/ComputerButton"}, {"ComputerMode/InfoButton"}};
    for (int page = 2; page <= InfoController::kPages; ++page) steps.push_back({"NextButton"});
    steps.push_back({"PrevButton"});
    steps.push_back({"SkipButton"});
    walk(steps);
}

TEST_F(BannerLayoutTest, TheTitleWithItsSettingsAndItsExitPrompt) {
    walk({{"ModeButtons/ComputerButton"}, {"ComputerMode/InfoButton"}, {"BackButton"}, {"PlayScreen/MenuCard/SettingButton"},
          {"PlayScreen/MenuCard/SettingButton"}, {"PlayScreen/MenuCard/ExitButton"}, {"ExitPopup/NoButton"}});
}

TEST_F(BannerLayoutTest, AMatchAgainstTheComputerPausedAndOver) {
    walk({{"ModeButtons/ComputerButton"}, {"ComputerMode/CompPlayerSelection/ComP3"}, {"ComputerMode/PlayButton"}, {"PauseButton"},
          {"PauseScreen/Resume"}, {.tap = {}, .act = [&] { gameOver(); }}, {"HouseInterstitial/Close"}});
}

TEST_F(BannerLayoutTest, AMatchWithFriendsAndTheRemovalOverlay) {
    walk({{"ModeButtons/LocalButton"}, {"LocalMode/LocalPlayersButton/LocalP4"}, {"LocalMode/PlayButton"}, {"RemovePlayerButton"},
          {"RemovePlayerScreen/RemovePlayer2"}});
}

TEST_F(BannerLayoutTest, AnOnlineMatchSaysItIsNotAvailable) {
    walk({{.tap = {}, .act = [&] { online(); }}, openPanel(&GameSelectionController::OnOnlineModeSelected), {"OnlineMode/GuestLogin"}});
    EXPECT_TRUE(game.get("OnlineNotice").activeInHierarchy());
}

}  // namespace

namespace {

// Where saves cannot be kept, the notice that says so stands over the banner
// for as long as it shows, on the screen where the banner first shows and on
// the screens after, and takes the taps there rather than the ad's link.
TEST(BannerAndNoticeTest, TheSettingsNoticeStandsOverTheBanner) {
    struct NoDataFolder : rt::Platform {
        std::string settingsProblem() const override { return "the user data folder cannot be made"; }
        bool openUrl(const std::string& url) override {
            opened.push_back(url);
            return true;
        }
        std::vector<std::string> opened;
    } platform;
    rt::ads::HouseAdNetwork house{houseAds()};
    ludo::testing::TestGame game{{.platform = &platform, .ads = &house}};
    ASSERT_TRUE(game.loadScreen("Splash"));
    ASSERT_TRUE(game.runUntil([&] { return !house.shownBanners().empty(); }, 5));
    for (const char* next : {"", "ModeButtons/ComputerButton", "ComputerMode/InfoButton", "SkipButton"}) {
        SCOPED_TRACE(std::string("after ") + next);
        if (*next) {
            ASSERT_TRUE(game.tap(next));
            game.stepSeconds(1);
        }
        const rt::Object& notice = game.get("SettingsNotice");
        ASSERT_TRUE(notice.activeInHierarchy());
        const rt::Object& banner = *house.shownBanners().at(0);
        EXPECT_GT(notice.siblingIndex(), banner.siblingIndex()) << "drawn over the banner";
        const rt::Rect strip = BannerAds::Area();
        EXPECT_EQ(notice.worldRect().intersect(strip), strip) << "the whole strip: no half an ad beneath";
        game.tapAt({strip.x + strip.w / 2, strip.y + strip.h / 2});
        EXPECT_TRUE(platform.opened.empty()) << "a tap on the notice opened the ad's link";
    }
}

}  // namespace
