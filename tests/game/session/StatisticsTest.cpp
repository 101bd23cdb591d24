// The player's statistics: what a run of results makes of a record, the
// finishing place, hand-edited values repaired, and two starts on one file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <variant>

#include "LudoTesting.h"
#include "StatisticsPrint.h"
#include "rules/Rules.h"
#include "scenes/GameStart.h"
#include "session/GameObj.h"
#include "session/Statistics.h"
#include "store/FileStore.h"

using Mode = Statistics::Mode;
using Record = Statistics::Record;

namespace {

// GoogleTest builds a new fixture object for each test, so stored keys and log lines never carry
// over from one test to the next. The statistics are reached through static calls and are not held
// here, which is why the loops below clear them for every case.
class StatisticsTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.seed = 3}};
};

// Each result is a place ('1'..'4'), 'F' for a match with friends played
// out, or 'L' for one left; every match brings the same tally.
TEST_F(StatisticsTest, ARunOfResultsMakesTheRecord) {
    // The expected record is filled by position: played, won, lost, left, best place, sum of
    // places, captures made, captures suffered, sixes, current streak, longest streak, and the
    // results as one character each.
    struct Case {
        Mode mode;
        int seats;
        std::string results;
        Record expected;
    };
    // Sixes, made and suffered differ from one another, so a mixed-up column shows. Seven matches
    // give 28, 14 and 21. The rolls have no column in the record.
    const Statistics::Tally tally{.rolls = 30, .sixes = 4, .made = 2, .suffered = 3};
    const std::string twentyTwo = "2" + std::string(20, '1') + "3";
    // Traced for "2111321": four firsts are won and three other places lost, the places add up to
    // 2+1+1+1+3+2+1 = 11, the longest run of wins is the three in the middle, and the current one
    // is the single win at the end. For the 22 results the sum is 2+20+3 = 25, and the list loses
    // its two oldest entries.
    const Case cases[] = {
        {Mode::Computer, 4, "1", {1, 1, 0, 0, 1, 1, 2, 3, 4, 1, 1, "1"}},
        // A loss and a left match each end the run of wins.
        {Mode::Computer, 4, "11L1", {4, 3, 0, 1, 1, 3, 8, 12, 16, 1, 2, "11L1"}},
        {Mode::Computer, 4, "2111321", {7, 4, 3, 0, 1, 11, 14, 21, 28, 1, 3, "2111321"}},
        {Mode::Computer, 3, "3232", {4, 0, 4, 0, 2, 10, 8, 12, 16, 0, 0, "3232"}},
        // Only the last twenty are listed; the figures count every match.
        {Mode::Computer, 4, twentyTwo, {22, 20, 2, 0, 1, 25, 44, 66, 88, 0, 20, twentyTwo.substr(2)}},
        // With friends the record is the device's: no wins, losses, places or captures suffered.
        {Mode::Local, 3, "FLF", {3, 0, 0, 1, 0, 0, 6, 0, 12, 0, 0, "FLF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Statistics::modeName(c.mode)) + " " + c.results);
        // Several cases use the same mode and seat count, so without this their matches would add
        // up.
        Statistics::clear();
        for (char result : c.results) {
            // A digit becomes its place by subtracting '0'. For 'F' the same sum gives 22, which
            // is no place at all; the expected record for friends, with best place and place sum
            // at 0, shows that the argument does not count in that mode.
            if (result == Statistics::kLeft) Statistics::recordLeft(c.mode, c.seats, tally);
            else Statistics::recordFinished(c.mode, c.seats, result - '0', tally);
        }
        EXPECT_EQ(Statistics::of(c.mode, c.seats), c.expected);
        // Two modes and three seat counts make six records; the five that were not played must
        // still equal an empty one.
        for (int seats = 2; seats <= 4; ++seats)
            for (Mode other : {Mode::Computer, Mode::Local})
                if (seats != c.seats || other != c.mode) {
                    EXPECT_EQ(Statistics::of(other, seats), Record{}) << "another record";
                }
    }
    Statistics::clear();
    Statistics::recordFinished(Mode::Computer, 4, 1, tally);
    Statistics::recordFinished(Mode::Computer, 4, 3, tally);
    // A first and a third place add up to 4 over two matches, hence 2.0.
    EXPECT_DOUBLE_EQ(Statistics::of(Mode::Computer, 4).averagePlace(), 2.0);
}

// A match of four against the computer: the pieces' scores by turn index,
// then the player's place when `winner` brought its last piece home.
TEST_F(StatisticsTest, ThePlaceIsFirstForTheWinnerAndByProgressForTheOthers) {
    // The player always has turn index 0. Places follow the sum of the four scores: in "behind
    // two" the player's 20 is below the winner and below 10+11 = 21 but above 5, so third. In the
    // tie 20 meets 10+10, and the player is still put ahead.
    struct Case {
        const char* what;
        int seats;
        std::vector<std::vector<int>> scores;  // by turn index, four pieces each
        int winner;
        int place;
    };
    const Case cases[] = {
        {"the player home first", 4, {{56, 56, 56, 56}, {50, 50, 50, 50}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 1},
        {"behind the winner only", 4, {{40, 0, 0, 0}, {56, 56, 56, 56}, {10, 0, 0, 0}, {39, 0, 0, 0}}, 1, 2},
        {"behind two", 4, {{20, 0, 0, 0}, {56, 56, 56, 56}, {10, 11, 0, 0}, {5, 0, 0, 0}}, 1, 3},
        {"a tie goes to the player", 3, {{20, 0, 0, 0}, {10, 10, 0, 0}, {56, 56, 56, 56}}, 2, 2},
        {"last of two", 2, {{0, 0, 0, 0}, {56, 56, 56, 56}}, 1, 2},
        {"last of four", 4, {{0, 0, 0, 0}, {56, 56, 56, 56}, {1, 0, 0, 0}, {1, 0, 0, 0}}, 1, 4},
    };
    for (const Case& c : cases) {
        rules::MatchState state = rules::newMatch(true, c.seats, rules::DiceRandom());
        for (int t = 0; t < c.seats; ++t)
            for (size_t n = 0; n < 4; ++n) {
                // Scores are listed by turn index while the state is addressed by seat, so each
                // turn is mapped to its seat for this number of players first.
                rules::PieceState& p = state.seatOf(rules::seatOfTurn(c.seats, t)).pieces[n];
                p.score = int8_t(c.scores[size_t(t)][n]);
                // A piece with a score above 0 has left its start, so the flag is set to agree
                // with the score.
                p.out = p.score > 0;
            }
        EXPECT_EQ(Statistics::placeOf(state, 0, c.winner), c.place) << c.what;
    }
}

// Repairs of hand-edited records: each case stores a record (`stored`, which
// may hold texts), reads it as a start does, and expects the repaired record,
// one warning naming the key, the store rewritten, and a quiet next reading.
TEST_F(StatisticsTest, HandEditedValuesAreRepairedWithOneWarningEach) {
    using Value = std::variant<int32_t, std::string>;
    // Keys that a case leaves out must read as zero without a warning of their own, since exactly
    // one warning is allowed for the key that is wrong.
    struct Case {
        const char* what;
        Mode mode;
        int seats;
        std::vector<std::pair<std::string, Value>> stored;  // keys after "Stats."
        const char* warnedKey;                              // null: nothing to repair
        Record expected;
    };
    // Some repairs are worked out from the other figures. Two won and one left raise a played
    // count of 1 to 3. Four losses with places adding up to 9 average 2.25, so the best place can
    // be 2 at most. One win and one loss with four seats add up to 1+4 = 5 at most, so 9 becomes
    // 5. Of "L,x,L,,5,LL,L" only the three plain L entries stay, and of four results for two
    // matches the last two.
    const Case cases[] = {
        {"a consistent record", Mode::Computer, 4,
         {{"computer.4.played", 5}, {"computer.4.won", 2}, {"computer.4.lost", 2}, {"computer.4.left", 1},
          {"computer.4.best", 1}, {"computer.4.placeSum", 7}, {"computer.4.made", 3}, {"computer.4.suffered", 4},
          {"computer.4.sixes", 9}, {"computer.4.streak", 0}, {"computer.4.longestStreak", 2},
          {"computer.4.last", std::string("1,3,1,4,L")}},
         nullptr, {5, 2, 2, 1, 1, 7, 3, 4, 9, 0, 2, "131" "4L"}},
        {"a negative count", Mode::Computer, 2,
         {{"computer.2.played", 3}, {"computer.2.left", 3}, {"computer.2.sixes", -4}, {"computer.2.last", std::string("L,L,L")}},
         "Stats.computer.2.sixes", {3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, "LLL"}},
        {"a text where a number belongs", Mode::Computer, 3,
         {{"computer.3.played", 2}, {"computer.3.left", 2}, {"computer.3.made", std::string("five")}},
         "Stats.computer.3.made", {2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"fewer matches than won, lost and left", Mode::Computer, 2,
         {{"computer.2.played", 1}, {"computer.2.won", 2}, {"computer.2.left", 1}, {"computer.2.best", 1},
          {"computer.2.placeSum", 2}, {"computer.2.longestStreak", 1}},
         "Stats.computer.2.played", {3, 2, 0, 1, 1, 2, 0, 0, 0, 0, 1, ""}},
        {"a best place worse than the average allows", Mode::Computer, 4,
         {{"computer.4.played", 4}, {"computer.4.lost", 4}, {"computer.4.best", 4}, {"computer.4.placeSum", 9}},
         "Stats.computer.4.best", {4, 0, 4, 0, 2, 9, 0, 0, 0, 0, 0, ""}},
        {"a first place with no win", Mode::Computer, 3,
         {{"computer.3.played", 2}, {"computer.3.lost", 2}, {"computer.3.best", 1}, {"computer.3.placeSum", 5}},
         "Stats.computer.3.best", {2, 0, 2, 0, 2, 5, 0, 0, 0, 0, 0, ""}},
        {"places that add up to more than the seats allow", Mode::Computer, 4,
         {{"computer.4.played", 2}, {"computer.4.won", 1}, {"computer.4.lost", 1}, {"computer.4.best", 1},
          {"computer.4.placeSum", 9}, {"computer.4.longestStreak", 1}},
         "Stats.computer.4.placeSum", {2, 1, 1, 0, 1, 5, 0, 0, 0, 0, 1, ""}},
        {"a streak longer than the wins", Mode::Computer, 2,
         {{"computer.2.played", 2}, {"computer.2.won", 2}, {"computer.2.best", 1}, {"computer.2.placeSum", 2},
          {"computer.2.streak", 2}, {"computer.2.longestStreak", 5}},
         "Stats.computer.2.longestStreak", {2, 2, 0, 0, 1, 2, 0, 0, 0, 2, 2, ""}},
        {"results that do not read", Mode::Computer, 4,
         {{"computer.4.played", 3}, {"computer.4.left", 3}, {"computer.4.last", std::string("L,x,L,,5,LL,L")}},
         "Stats.computer.4.last", {3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, "LLL"}},
        {"results as a number", Mode::Local, 2,
         {{"local.2.played", 1}, {"local.2.left", 1}, {"local.2.last", 12}},
         "Stats.local.2.last", {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"more results than matches", Mode::Local, 4,
         {{"local.4.played", 2}, {"local.4.last", std::string("F,L,F,F")}, {"local.4.left", 1}},
         "Stats.local.4.last", {2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "FF"}},
        {"a place among the results of friends", Mode::Local, 3,
         {{"local.3.played", 2}, {"local.3.last", std::string("F,1")}},
         "Stats.local.3.last", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "F"}},
        {"captures with no match", Mode::Local, 3, {{"local.3.made", 4}}, "Stats.local.3.made", {}},
        {"a figure friends do not have", Mode::Local, 2,
         {{"local.2.played", 1}, {"local.2.won", 1}, {"local.2.last", std::string("F")}},
         "Stats.local.2.won", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "F"}},
        {"a mode the game does not keep", Mode::Computer, 2, {{"online.2.played", 3}}, "Stats.online.2.played", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.store().deleteAll();
        Statistics::clear();
        // Set before the first load and save, so that the store holds this counter next to the
        // edited statistics; it is looked up again after the repair.
        GameObj::winCount = 4;
        SaveData::LoadSavedData(game.store(), game.runtime().log());
        SaveData::SaveLocalData(game.store(), game.runtime().log());
        for (const auto& [key, value] : c.stored) {
            // The value keeps its type in the store, which lets a case put a text where a number
            // belongs or the reverse.
            if (auto* i = std::get_if<int32_t>(&value)) game.store().setInt("Stats." + key, *i);
            else game.store().setString("Stats." + key, std::get<std::string>(value));
        }
        // Only the lines logged while the edited record is read may count.
        game.logs().clear();
        SaveData::LoadSavedData(game.store(), game.runtime().log());
        EXPECT_EQ(Statistics::of(c.mode, c.seats), c.expected);
        // An assertion rather than an expectation, because the failure message below reads the
        // first log line, which must exist.
        ASSERT_EQ(game.logs().lines().size(), c.warnedKey ? 1u : 0u);
        if (c.warnedKey) {
            EXPECT_TRUE(game.logs().contains(c.warnedKey)) << game.logs().lines()[0].text;
        }
        EXPECT_EQ(game.store().getInt("winCount"), 4) << "the design's counters stay as they are";
        // The store now holds the repaired record, or none: another reading is quiet and agrees.
        game.logs().clear();
        const Record repaired = Statistics::of(c.mode, c.seats);
        // Emptied so that the second reading has to take the record from the store; the copy above
        // keeps the repaired figures for comparison.
        Statistics::clear();
        SaveData::LoadSavedData(game.store(), game.runtime().log());
        EXPECT_EQ(game.logs().lines().size(), 0u);
        EXPECT_EQ(Statistics::of(c.mode, c.seats), repaired);
        if (repaired.played == 0) {
            // Searching backwards from position 0 can match only at the start of the key, so a
            // result other than 0 means the key lacks the prefix.
            for (const auto& [key, value] : game.store().values()) EXPECT_NE(key.rfind("Stats.", 0), 0u) << key << " kept";
        }
    }
}

// Only modes and seat counts with a match have keys: a first run's settings
// hold none, and what is written reads back the same.
TEST_F(StatisticsTest, OnlyRecordsWithAMatchAreWrittenAndTheyReadBack) {
    SaveData::LoadSavedData(game.store(), game.runtime().log());
    SaveData::SaveLocalData(game.store(), game.runtime().log());
    for (const auto& [key, value] : game.store().values()) EXPECT_NE(key.rfind("Stats.", 0), 0u) << key;
    const Statistics::Tally tally{.rolls = 12, .sixes = 2, .made = 1, .suffered = 1};
    Statistics::recordFinished(Mode::Computer, 3, 2, tally);
    Statistics::recordLeft(Mode::Local, 4, tally);
    SaveData::SaveLocalData(game.store(), game.runtime().log());
    EXPECT_EQ(game.store().getString("Stats.computer.3.last"), "2");
    EXPECT_EQ(game.store().getInt("Stats.computer.3.placeSum"), 2);
    EXPECT_EQ(game.store().getString("Stats.local.4.last"), "L");
    // A record with friends has no wins, so that key is left out even though its match was
    // written.
    EXPECT_FALSE(game.store().hasKey("Stats.local.4.won"));
    EXPECT_FALSE(game.store().hasKey("Stats.computer.2.played"));
    // Copies taken before the clearing, to compare with what the load brings back.
    const Record computer = Statistics::of(Mode::Computer, 3), local = Statistics::of(Mode::Local, 4);
    Statistics::clear();
    game.logs().clear();
    SaveData::LoadSavedData(game.store(), game.runtime().log());
    EXPECT_EQ(game.logs().lines().size(), 0u);
    EXPECT_EQ(Statistics::of(Mode::Computer, 3), computer);
    EXPECT_EQ(Statistics::of(Mode::Local, 4), local);
}

TEST(StatisticsTally, ReadsBackWhatItWritesAndRefusesTheRest) {
    // The text holds rolls, sixes, made and suffered in this order.
    const Statistics::Tally t{.rolls = 31, .sixes = 5, .made = 2, .suffered = 0};
    EXPECT_EQ(t.toText(), "31,5,2,0");
    EXPECT_EQ(Statistics::Tally::fromText(t.toText()), t);
    // Refused are an empty text, too few or too many fields, a negative number, a letter, a
    // trailing space, more sixes than rolls (5 of 3), and a number too large for 32 bits.
    for (const char* bad : {"", "31,5,2", "31,5,2,0,1", "31,5,-2,0", "a,5,2,0", "31,5,2,0 ", "3,5,0,0", "99999999999,0,0,0"})
        EXPECT_FALSE(Statistics::Tally::fromText(bad).has_value()) << "'" << bad << "'";
}

// Two launches of the game on one settings file: a match won and one left in
// the first are in the second's figures, which a match of its own adds to.
TEST(StatisticsAcrossStarts, TheFiguresSurviveARestart) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder;
    // removing it first drops leftovers from an earlier process with the same id.
    const fs::path folder = fs::temp_directory_path() / ("ludo-stats-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    Record afterFirst;
    // Log, store and runtime live for one pass only, so the second launch opens the settings file
    // anew. The log is declared first because the store uses it, and the runtime last because it
    // points to the store.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        rt::Log log;
        rt::FileStore store(folder / "settings.json", log);
        rt::Runtime runtime(rt::Services{nullptr, &store, nullptr}, uint64_t(run));
        scenes::startGame(runtime);
        if (run == 2) {
            EXPECT_EQ(Statistics::of(Mode::Computer, 2), afterFirst);
        }
        Statistics::recordFinished(Mode::Computer, 2, 1, {.rolls = 40, .sixes = 7, .made = 3, .suffered = 1});
        Statistics::recordLeft(Mode::Computer, 2, {.rolls = 5, .sixes = 1, .made = 0, .suffered = 2});
        // The second launch depends on this save, so a failure ends the test here.
        ASSERT_TRUE(SaveData::SaveLocalData(store, runtime.log()));
        runtime.endFrame();  // commits the save
        if (run == 1) afterFirst = Statistics::of(Mode::Computer, 2);
    }
    // One win and one left match give 7+1 = 8 sixes, 3+0 captures made and 1+2 suffered; leaving
    // ends the streak but keeps the longest at 1. The parentheses keep the macro from splitting
    // the braces at their commas.
    EXPECT_EQ(afterFirst, (Record{2, 1, 0, 1, 1, 1, 3, 3, 8, 0, 1, "1L"}));
    rt::Log log;
    // Opened once more to check the file itself: both launches added the same two matches, so
    // played is 4 and sixes 2 × 8 = 16, with the results in the order they came.
    rt::FileStore store(folder / "settings.json", log);
    EXPECT_EQ(store.getString("Stats.computer.2.last"), "1,L,1,L");
    EXPECT_EQ(store.getInt("Stats.computer.2.played"), 4);
    EXPECT_EQ(store.getInt("Stats.computer.2.sixes"), 16);
    fs::remove_all(folder);
}

}  // namespace
