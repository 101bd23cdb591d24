// The settings panel's pop-in and pop-out, the progress bar and the spinner.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "scene/Button.h"
#include "scenes/Build.h"
#include "screens/ProgressBar.h"
#include "screens/Rotate.h"
#include "screens/SettingPanel.h"

namespace {

// Records what a drawing pass asks for.
struct Recorder : rt::Painter {
    // Clips are kept in the order they are pushed, so a test can tell the outer clip (index 0)
    // from the fill's clip (index 1).
    std::vector<rt::Rect> clips;
    int pictures = 0;
    void pushClip(const rt::Rect& r) override { clips.push_back(r); }
    void drawPicture(const rt::Picture&, const rt::Rect&, float, rt::Color) override { ++pictures; }
};

class WidgetsTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.seed = 4, .game = false}};
};

TEST_F(WidgetsTest, SettingButtonsPopInFirstToLastAndOutLastToFirst) {
    // Filled in by the builder below, which runs when the screen loads, so it is null until
    // loadScreen has succeeded.
    SettingPanel* panel = nullptr;
    game.screens().add("Panel", [&](rt::Runtime&, rt::Object& root) {
        rt::Object& o = root.createChild("SettingPanel");
        panel = &o.add<SettingPanel>();
        for (int i = 0; i < 3; ++i) {
            rt::Button& b = build::button(o, "B" + std::to_string(i), "ui/sound", {float(i * 120), 0}, {100, 100});
            // The order in this list sets the order of the pop-in, not where the buttons stand.
            panel->_buttons.push_back(&b.object());
        }
    });
    ASSERT_TRUE(game.loadScreen("Panel"));
    // Time passes without a call to ShowButtons, to prove the buttons stay at scale 0 until asked.
    game.stepSeconds(0.3);
    auto scale = [&](int i) { return panel->_buttons[size_t(i)]->localScale.x; };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scale(i), 0.f);
    panel->ShowButtons();
    // Each takes 0.1 s, starting 0.05 s after the one before it.
    game.stepSeconds(0.1);
    // At 0.1 s the first button (0 to 0.1 s) is done, the second (0.05 to 0.15 s) is halfway, and
    // the third is only due to start.
    EXPECT_EQ(scale(0), 1.f);
    EXPECT_GT(scale(1), 0.f);
    EXPECT_LT(scale(1), 1.f);
    EXPECT_EQ(scale(2), 0.f);
    game.stepSeconds(0.1);
    EXPECT_EQ(scale(2), 1.f);
    panel->HideButtons();
    // Hiding runs the same timing backwards: after 0.1 s the last button is gone while the first
    // has not begun to shrink.
    game.stepSeconds(0.1);
    EXPECT_EQ(scale(2), 0.f);
    EXPECT_EQ(scale(0), 1.f);
    game.stepSeconds(0.1);
    EXPECT_EQ(scale(0), 0.f);
}

TEST_F(WidgetsTest, TheProgressBarFillsOverTwentySecondsOfGameTime) {
    ProgressBar* bar = nullptr;
    game.screens().add("Bar", [&](rt::Runtime&, rt::Object& root) {
        bar = &root.createChild("Bar").add<ProgressBar>();
        bar->emptyTex = {"ui/dot_off"};
        bar->fullTex = {"ui/dot_on"};
    });
    ASSERT_TRUE(game.loadScreen("Bar"));
    struct Case { double at; float filled; };
    // The fill is seconds divided by 20, so 0.5 s gives 0.025. It is not capped: 30 s gives 1.5.
    for (const Case& c : {Case{0.5, 0.025f}, Case{10, 0.5f}, Case{20, 1.f}, Case{30, 1.5f}}) {
        // The times in the table are absolute, so each step covers only what is left on the game
        // clock; the rows must stay in rising order.
        game.stepSeconds(c.at - game.runtime().clock().time());
        EXPECT_NEAR(bar->barDisplay, c.filled, 0.01) << c.at;
        Recorder r;
        bar->draw(r);
        ASSERT_EQ(r.clips.size(), 2u);
        EXPECT_EQ(r.pictures, 2);
        // At 10 s the fill clip is 30 wide, at 30 s it is 90. The tolerance of 0.6 is the 0.01
        // allowed above, times the width of 60.
        EXPECT_NEAR(r.clips[1].w, 60 * c.filled, 0.6) << c.at;  // the outer clip holds a fill past 1 to the bar
        EXPECT_EQ(r.clips[0], (rt::Rect{20, 40, 60, 20}));
    }
}

TEST_F(WidgetsTest, ASpinnerTurnsOnceAboutTheVerticalAxisIn3Point6Seconds) {
    rt::Object* spinner = nullptr;
    game.screens().add("Spin", [&](rt::Runtime&, rt::Object& root) {
        spinner = &root.createChild("Spinner");
        // Tilts other than zero on x and z show that the turn leaves them alone.
        spinner->rotation = {10, 0, 30};
        spinner->add<Rotate>();
    });
    ASSERT_TRUE(game.loadScreen("Spin"));
    const float before = spinner->rotation.y;
    game.stepFrames(216);  // 3.6 s
    // The angle keeps adding up past a full turn; one wrapped at 360 would come out near 0 here.
    EXPECT_NEAR(spinner->rotation.y - before, 360, 0.5);
    EXPECT_EQ(spinner->rotation.x, 10);
    EXPECT_EQ(spinner->rotation.z, 30);
}

}  // namespace
