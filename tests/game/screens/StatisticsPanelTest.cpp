// The selection screen's statistics panel, driven through its buttons: the
// tabs, the rows, the bars, closing it, and the reset that asks first.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "StatisticsPrint.h"
#include "scene/Image.h"
#include "screens/StatisticsPanel.h"
#include "session/GameObj.h"
#include "session/Statistics.h"

namespace {

using Mode = Statistics::Mode;

// Fixture that fills the statistics with a known history, opens the selection screen and reads the
// panel back as plain lists. Statistics and GameObj are static state, and the tests compare exact
// totals, so they count on no earlier matches being recorded when SetUp starts.
class StatisticsPanelTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.seed = 9}};

    void SetUp() override {
        // Each recorded match adds this same tally, so totals are multiples of it: six computer
        // matches give 18 sixes, 12 captures made and 6 suffered.
        const Statistics::Tally tally{.rolls = 20, .sixes = 3, .made = 2, .suffered = 1};
        // Places 1, 3, 1, 1, 4 make three wins and two losses, an average of 10 / 5 = 2.0 and a
        // longest winning streak of 2. The match left early, recorded next, counts as played but
        // has no place, so it stays out of the average.
        for (int place : {1, 3, 1, 1, 4}) Statistics::recordFinished(Mode::Computer, 4, place, tally);
        Statistics::recordLeft(Mode::Computer, 4, tally);
        Statistics::recordFinished(Mode::Local, 3, 0, tally);
        Statistics::recordLeft(Mode::Local, 3, tally);
        // These two totals are kept apart from the statistics; the reset test checks that they
        // survive.
        GameObj::winCount = 9;
        GameObj::loseCount = 2;
        // Three computer players and the player make four seats, which is the record the panel
        // must open on.
        GameObj::numOfComPlayers = 3;
        SaveData::SaveLocalData(game.store(), game.runtime().log());
        ASSERT_TRUE(game.loadScreen("GameSelection"));
        game.stepSeconds(0.1);
    }
    // A fatal assertion here ends only this helper, not the test that called it, so the tests
    // check the outcome with open afterwards. The default settle time lets the panel finish
    // opening or closing before it is looked at.
    void click(const std::string& path, double settle = 0.6) {
        ASSERT_TRUE(game.click(path)) << path;
        game.stepSeconds(settle);
    }
    // Valid only once the selection screen is loaded, which SetUp does last.
    StatisticsPanel& panel() { return *StatisticsPanel::_instance; }
    // A panel may be active and still scaled to nothing, so both are checked; a path that is not
    // found counts as closed.
    bool open(const char* path) {
        rt::Object* o = game.find(path);
        return o && o->activeInHierarchy() && o->localScale.x > 0;
    }
    // The rows as shown, "label=value" each.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        // Hidden rows are skipped, so the length of the list also tells how many rows a mode
        // shows: ten against the computer, four in a local match.
        for (rt::Object* row : panel().rows)
            if (row->activeSelf())
                out.push_back(row->child("Label")->get<rt::Text>()->text + "=" + row->child("Value")->get<rt::Text>()->text);
        return out;
    }
    std::vector<float> barHeights() {
        std::vector<float> out;
        for (rt::Object* bar : panel().bars)
            if (bar->activeSelf()) out.push_back(bar->size.y);
        return out;
    }
};

// The cases depend on their order, because each tab changes one choice and keeps the other: Seats2
// stays with the computer, ModeLocal keeps two seats, and Seats3 then shows the local record for
// three.
TEST_F(StatisticsPanelTest, TheTabsShowEachRecordInRowsAndBars) {
    click("StatsButton");
    ASSERT_TRUE(open("StatisticsPanel"));
    const float h = StatisticsPanel::kBarHeight, stub = StatisticsPanel::kStubHeight;
    struct Case {
        const char* tab;  // null: as it opens, on the session's mode and count
        std::vector<std::string> rows;
        std::vector<float> bars;
    };
    // With four seats a bar loses a quarter of the full height for each place below first: first
    // is h, third h / 2, fourth h / 4. A match left early gets the stub. A finished local match,
    // recorded with place 0, stands at full height.
    const Case cases[] = {
        {nullptr,
         {"Matches played=6", "Won=3", "Lost=2", "Left before the end=1", "Best place=1st", "Average place=2.0",
          "Captures made=12", "Captures suffered=6", "Sixes rolled=18", "Longest winning streak=2"},
         {h, h / 2, h, h, h / 4, stub}},
        {"StatisticsPanel/Seats2",
         {"Matches played=0", "Won=0", "Lost=0", "Left before the end=0", "Best place=-", "Average place=-", "Captures made=0",
          "Captures suffered=0", "Sixes rolled=0", "Longest winning streak=0"},
         {}},
        {"StatisticsPanel/ModeLocal", {"Matches played=0", "Left before the end=0", "Captures=0", "Sixes rolled=0"}, {}},
        {"StatisticsPanel/Seats3", {"Matches played=2", "Left before the end=1", "Captures=4", "Sixes rolled=6"}, {h, stub}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab ? c.tab : "as opened");
        if (c.tab) click(c.tab, 0.1);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(barHeights(), c.bars);
        // The note takes the place of the chart, so it shows exactly when there are no bars.
        EXPECT_EQ(panel().chartNote->activeSelf(), c.bars.empty());
        // The bars stand on one line.
        auto foot = [](const rt::Object* bar) { return bar->localPosition.y + bar->size.y / 2; };
        // A bar's position is its centre, so its foot is half its height further along y. Bars of
        // different heights must agree there, with a small tolerance for rounding.
        for (rt::Object* bar : panel().bars) {
            EXPECT_NEAR(foot(bar), foot(panel().bars[0]), 1e-3) << bar->name();
        }
    }
}

TEST_F(StatisticsPanelTest, ResetAsksFirstAndClearsOnlyTheStatistics) {
    // A copy, so that it still holds the old numbers after the prompt has been answered.
    const Statistics::Record before = Statistics::of(Mode::Computer, 4);
    click("StatsButton");
    // No, the prompt's dim and the back key each leave everything as it was, the panel open.
    for (const char* answer : {"ResetPrompt/NoButton", "", "back"}) {
        SCOPED_TRACE(answer);
        click("StatisticsPanel/ResetButton");
        ASSERT_TRUE(open("ResetPrompt"));
        if (std::string(answer) == "back") {
            // The key is held for one frame so that the game sees the press before it is released.
            game.pressKey(rt::Key::Back);
            game.stepFrames(1);
            game.releaseKey(rt::Key::Back);
        } else if (*answer) {
            ASSERT_TRUE(game.click(answer));
        } else {
            game.tapAt({40, 960});
        }
        game.stepSeconds(0.6);
        EXPECT_FALSE(open("ResetPrompt"));
        // One press of the back key must close the prompt alone and not also the panel beneath it.
        EXPECT_TRUE(open("StatisticsPanel"));
        EXPECT_EQ(Statistics::of(Mode::Computer, 4), before);
        EXPECT_TRUE(game.store().hasKey("Stats.computer.4.played"));
    }
    click("StatisticsPanel/ResetButton");
    click("ResetPrompt/YesButton");
    EXPECT_FALSE(open("ResetPrompt"));
    EXPECT_TRUE(open("StatisticsPanel"));
    EXPECT_EQ(rows()[0], "Matches played=0");
    EXPECT_TRUE(barHeights().empty());
    // The reset covers both modes and all seat counts, not just the record on show.
    for (Mode m : {Mode::Computer, Mode::Local})
        for (int seats = 2; seats <= 4; ++seats) EXPECT_EQ(Statistics::of(m, seats), Statistics::Record{});
    // Searching backwards from position 0 can match only at the start of the key, so this is a
    // test for the prefix. It catches any statistics key left in the store, whichever record it
    // belongs to.
    for (const auto& [key, value] : game.store().values()) EXPECT_NE(key.rfind("Stats.", 0), 0u) << key;
    EXPECT_EQ(game.store().getInt("winCount"), 9);
    EXPECT_EQ(game.store().getInt("loseCount"), 2);
    EXPECT_EQ(GameObj::winCount, 9);
}

// Each way of closing begins by opening the panel again, so it also shows that the previous way
// left the screen usable.
TEST_F(StatisticsPanelTest, ThePanelClosesByItsButtonItsDimAndTheBackKey) {
    for (const char* how : {"StatisticsPanel/CloseButton", "dim", "back"}) {
        SCOPED_TRACE(how);
        click("StatsButton");
        ASSERT_TRUE(open("StatisticsPanel"));
        if (std::string(how) == "back") {
            game.pressKey(rt::Key::Back);
            game.stepFrames(1);
            game.releaseKey(rt::Key::Back);
        } else if (std::string(how) == "dim") {
            game.tapAt({40, 960});
        } else {
            ASSERT_TRUE(game.tap(how));
        }
        game.stepSeconds(0.6);
        EXPECT_FALSE(open("StatisticsPanel"));
        EXPECT_FALSE(game.runtime().platform().quitRequested()) << "the back key closed the panel, not the game";
        EXPECT_EQ(GameObj::screenName, "GameSelection");
    }
    // Opened over a mode panel, it closes back to that panel.
    click("ModeButtons/ComputerButton");
    // The panel lies over the mode panel without replacing it, so screenName must still be
    // ComputerMode once it has closed.
    click("StatsButton");
    game.tapAt({40, 960});
    game.stepSeconds(0.6);
    EXPECT_FALSE(open("StatisticsPanel"));
    EXPECT_TRUE(open("ComputerMode"));
    EXPECT_EQ(GameObj::screenName, "ComputerMode");
}

}  // namespace
