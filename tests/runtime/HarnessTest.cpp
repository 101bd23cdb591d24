// ludo::testing on a tiny screen of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "LudoTesting.h"
#include "scene/AudioSource.h"
#include "scene/Button.h"
#include "scene/Image.h"

namespace {

// A screen with one button that plays a click and counts in the store.
class Counter : public rt::Component {
public:
    rt::Button* button = nullptr;
    void start() override {
        // The listener uses button at once, so the pointer has to be set before start() runs;
        // tinyScreen fills it in right after add.
        button->addListener([this] {
            object().get<rt::AudioSource>()->playOneShot({"click"});
            // A key not yet stored has to read as 0 here: two presses from a fresh store must give
            // 2.
            runtime().store().setInt("presses", runtime().store().getInt("presses") + 1);
            runtime().log().info("pressed");
        });
    }
};

void tinyScreen(rt::Runtime&, rt::Object& root) {
    rt::Object& b = root.createChild("Press");
    // Positions are centres, so with the size below the button spans x 440 to 640 and y 910 to
    // 1010.
    b.localPosition = {540, 960, 0};
    b.size = {200, 100};
    b.add<rt::Image>(rt::Picture{"ui/button_green"}, true);
    auto& button = b.add<rt::Button>();
    b.add<rt::AudioSource>();
    b.add<Counter>().button = &button;
}

TEST(Harness, DrivesATinyScreenLikeAPlayer) {
    ludo::testing::TestGame game({.seed = 3, .game = false});
    game.screens().add("Tiny", tinyScreen);
    ASSERT_TRUE(game.loadScreen("Tiny"));
    EXPECT_FALSE(game.loadScreen("Missing"));
    ASSERT_TRUE(game.tap("Press"));
    // tap and click both end in the same listener, hence two sounds and a count of 2 below.
    ASSERT_TRUE(game.click("Press"));
    EXPECT_EQ(game.soundsPlayed(), (std::vector<std::string>{"click", "click"}));
    EXPECT_EQ(game.store().getInt("presses"), 2);
    EXPECT_FALSE(game.store().dirty());  // committed at the end of the frame
    EXPECT_TRUE(game.logs().contains("pressed"));
    // Loading and tapping may already have moved the clock, so only the difference is compared.
    double before = game.runtime().clock().time();
    game.stepSeconds(0.5);
    EXPECT_NEAR(game.runtime().clock().time() - before, 0.5, 1e-9);
}

}  // namespace

// The example of docs/testing.md, kept true.
#include "match/GameController.h"

TEST(Harness, TheDocumentedExampleRuns) {
    ludo::testing::TestGame game({.seed = 7});
    // These are statics of GameObj: set them before the screen loads, and expect them to outlast
    // this test.
    GameObj::isComputerMode = true;
    GameObj::modeSelected = "ComputerMode";
    GameObj::numOfPlayers = 2;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    game.stepSeconds(0.1);
    ASSERT_TRUE(game.tap("Hud/Die1/RollControl"));
    game.stepSeconds(0.5);
    // Only the first sound is pinned; whatever the roll plays after it is left open.
    EXPECT_EQ(game.soundsPlayed().front(), "intro");
    EXPECT_TRUE(GameController::_instance->turnHandedOver());
}

TEST(Platform, VersionAndContentFolderComeFromTheBuild) {
    rt::Platform platform;
    const std::string v = platform.versionText();
    int major = -1, minor = -1, patch = -1;
    // sscanf returns how many numbers it filled: "1.2" gives 2 and fails, while "1.2.3-x" gives 3
    // and passes.
    ASSERT_EQ(std::sscanf(v.c_str(), "%d.%d.%d", &major, &minor, &patch), 3) << v;
    EXPECT_TRUE(std::filesystem::exists(platform.readOnlyFolder() / "pictures" / "board" / "board.svg"));
    EXPECT_TRUE(std::filesystem::exists(platform.readOnlyFolder() / "sounds" / "music.ogg"));
    EXPECT_FALSE(platform.quitRequested());
    // quit() only raises a request, so the test process lives on to read it.
    platform.quit();
    EXPECT_TRUE(platform.quitRequested());
}
