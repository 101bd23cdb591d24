// Session state and what the store keeps of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "LudoTesting.h"
#include "scene/Image.h"
#include "scenes/GameStart.h"
#include "session/SettingsNotice.h"
#include "store/FileStore.h"
#include "match/GameController.h"
#include "session/GameObj.h"

namespace {

// These tests pin down how the session's static fields in GameObj travel to and from a settings
// store, and what is repaired on the way. The SaveDataTest cases work on an in-memory store: they
// put values in, load them, and look at the session, the log and the store. The restart cases open
// a real file in a temporary folder, go through startGame and the screens, and read the file again
// with a new store. Two orders matter throughout: a store has to be loaded before it may be saved
// to, and a save reaches the file only when a frame ends. The last cases cover the notice shown
// when settings cannot be kept, and the colour lookup.
class SaveDataTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game{{.seed = 11}};
    // Declared after game, because members are initialised in the order of their declaration and
    // this one refers to a store that game hands out.
    rt::MemoryStore& store = game.store();
    // What the selection screen does when it starts.
    void selectionScreenStarts() {
        // The load has to come before the save, since SaveLocalData refuses a store that this run
        // has not read. With an empty store the load leaves the start values alone, and the save
        // then writes them.
        GameObj::setPlayerData();
        SaveData::LoadSavedData(store, game.runtime().log());
        SaveData::SaveLocalData(store, game.runtime().log());
    }
};

TEST_F(SaveDataTest, FirstRunStoresTheStartValues) {
    selectionScreenStarts();
    const char* names[] = {"Player 1", "Player 2", "Player 3", "Player 4"};
    const char* colours[] = {"BLUE", "RED", "GREEN", "YELLOW"};
    // The keys count seats from 1 and the arrays from 0, so k = 1 compares Player1 and Color1 with
    // names[0] and colours[0].
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(store.getString("Player" + std::to_string(k)), names[k - 1]);
        EXPECT_EQ(store.getString("Color" + std::to_string(k)), colours[k - 1]);
    }
    EXPECT_EQ(store.getInt("numOfPlayers"), 2);
    EXPECT_EQ(store.getInt("numOfComPlayers"), 1);
    // The fallback of -1 differs from the expected 0, so a key that was never written fails the
    // check instead of passing as zero.
    EXPECT_EQ(store.getInt("winCount", -1), 0);
    EXPECT_EQ(store.getInt("loseCount", -1), 0);
    EXPECT_EQ(store.getString("SelectedColor"), "BLUE");
    std::string guest = store.getString("PlayerName");
    // The number in the guest name is drawn, so only its form and range are checked. This has to
    // be an ASSERT: without the prefix, the substr and stoi below could throw. "Guest42" gives 42.
    ASSERT_EQ(guest.rfind("Guest", 0), 0u);
    int n = std::stoi(guest.substr(5));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 999);
    EXPECT_EQ(store.getInt("IsVolume", -1), 0);
    EXPECT_EQ(store.getInt("IsMusic", -1), 0);
    EXPECT_EQ(store.getInt("IsFreshUser", -1), 1);
    EXPECT_EQ(store.getInt("GameSpeed", -1), 1);
    EXPECT_EQ(store.getInt("ComputerLevel", -1), 0);
    // Four names and four colours, the two player counts, the win and lose counters,
    // SelectedColor, PlayerName, the three Is switches, GameSpeed and ComputerLevel make 19. A
    // newly saved key has to be added to this number and to the same one in
    // NothingIsSavedOverAStoreThisRunHasNotRead.
    EXPECT_EQ(store.values().size(), 19u);
}

TEST_F(SaveDataTest, AChangedNameSurvivesReturningToTheSelection) {
    selectionScreenStarts();
    GameObj::playerData[1].Name = "Mina";
    SaveData::SaveLocalData(store, game.runtime().log());
    selectionScreenStarts();
    // The second start calls setPlayerData again, so four records rather than eight show that it
    // does not append to those already there.
    EXPECT_EQ(GameObj::playerData.size(), 4u);
    EXPECT_EQ(GameObj::playerData[1].Name, "Mina");
}

TEST_F(SaveDataTest, StoredSwitchesAreTrueWhenNotZero) {
    // 5 rather than 1, to show that any value other than zero counts as on.
    store.setInt("IsVolume", 5);
    store.setInt("IsMusic", 0);
    store.setInt("IsFreshUser", 0);
    SaveData::LoadSavedData(store, game.runtime().log());
    EXPECT_TRUE(GameObj::isVolume);
    EXPECT_FALSE(GameObj::isMusic);
    EXPECT_FALSE(GameObj::isFreshUser);
}

TEST_F(SaveDataTest, ClearingTheStoreLeavesTheSessionAsItIs) {
    GameObj::winCount = 7;
    selectionScreenStarts();
    SaveData::ClearAllData(store);
    EXPECT_TRUE(store.values().empty());
    // Reading an empty store changes nothing: a missing key keeps the session's value and does not
    // reset it.
    SaveData::LoadSavedData(store, game.runtime().log());
    EXPECT_EQ(GameObj::winCount, 7);
}

TEST_F(SaveDataTest, HandEditedValuesAreRepairedWithAWarning) {
    // Each row points at the static field its key is loaded into, so one loop can check them all.
    // Numbers out of range go to the nearest bound: 7 players become 4 and 0 become 2, computer
    // players stay within 1 to 3, the level within 0 to 1, and the counters do not go below 0.
    struct { const char* key; int32_t stored; int32_t* field; int32_t expected; } cases[] = {
        {"numOfPlayers", 7, &GameObj::numOfPlayers, 4},
        {"numOfPlayers", 0, &GameObj::numOfPlayers, 2},
        {"numOfComPlayers", -3, &GameObj::numOfComPlayers, 1},
        {"numOfComPlayers", 9, &GameObj::numOfComPlayers, 3},
        {"winCount", -5, &GameObj::winCount, 0},
        {"loseCount", -1, &GameObj::loseCount, 0},
        {"ComputerLevel", 2, &GameObj::computerLevel, 1},
        {"ComputerLevel", -1, &GameObj::computerLevel, 0},
    };
    for (auto& c : cases) {
        // Some keys come up in two rows, and a warning left from the first would satisfy the check
        // for the second.
        game.logs().clear();
        store.setInt(c.key, c.stored);
        SaveData::LoadSavedData(store, game.runtime().log());
        EXPECT_EQ(*c.field, c.expected) << c.key << " " << c.stored;
        EXPECT_TRUE(game.logs().contains(c.key)) << c.key;
    }
    game.logs().clear();
    store.setString("Player2", "Ravi");
    // A bad colour does not cost the record its name: "Ravi" is kept while the colour is repaired.
    // The lower-case "green" is refused because colours are matched exactly.
    store.setString("Color2", "PURPLE");
    store.setString("SelectedColor", "green");
    SaveData::LoadSavedData(store, game.runtime().log());
    EXPECT_EQ(GameObj::playerData[1].Name, "Ravi");
    EXPECT_EQ(GameObj::playerData[1].Color, "RED");
    EXPECT_EQ(GameObj::SelectedColor, "BLUE");
    EXPECT_TRUE(game.logs().contains("Color2"));
    EXPECT_TRUE(game.logs().contains("SelectedColor"));
}

TEST_F(SaveDataTest, ASavedSpeedIsOneOfTheThreeOrRepaired) {
    // When text is set it is stored in place of the number, and stored is then ignored.
    struct Case { int32_t stored; const char* text; int32_t loaded; bool warned; };
    const Case cases[] = {
        {2, nullptr, 2, false}, {4, nullptr, 4, false}, {1, nullptr, 1, false},
        {3, nullptr, 1, true},  {0, nullptr, 1, true},  {8, nullptr, 1, true}, {-4, nullptr, 1, true},
        {0, "fast", 1, true},   {0, "4", 1, true},  // a text, even one that reads as a speed
    };
    for (const Case& c : cases) {
        // Each row starts from speed 1, so its result cannot come from the speed that the row
        // before it loaded.
        GameObj::gameSpeed = 1;
        game.logs().clear();
        if (c.text) store.setString("GameSpeed", c.text);
        else store.setInt("GameSpeed", c.stored);
        // No save follows, so the repaired number found in the store below was written by the load
        // itself, even where a text stood before.
        SaveData::LoadSavedData(store, game.runtime().log());
        const std::string what = c.text ? std::string("'") + c.text + "'" : std::to_string(c.stored);
        EXPECT_EQ(GameObj::gameSpeed, c.loaded) << what;
        EXPECT_EQ(game.logs().contains("GameSpeed"), c.warned) << what;
        // A repaired store holds the speed in use, so the next reading is quiet.
        EXPECT_TRUE(store.isInt("GameSpeed")) << what;
        EXPECT_EQ(store.getInt("GameSpeed", -1), c.loaded) << what;
    }
}

TEST_F(SaveDataTest, SavedNamesAreKeptAsANameFieldKeepsThem) {
    struct Case { const char* stored; const char* kept; bool warned; };
    // Blanks around a name are cut off, a long name is cut to 14 characters ("Christopher Al"),
    // and a name with nothing left becomes the record's start name. Each of these changes is
    // warned about, while a name that already fits passes silently.
    const Case cases[] = {
        {"Ravi", "Ravi", false},
        {"  Ravi  ", "Ravi", true},
        {"Christopher Alexander Jones", "Christopher Al", true},  // longer than a field takes
        {"", "Player 2", true},
        {"\t\n", "Player 2", true},
    };
    for (const Case& c : cases) {
        game.logs().clear();
        store.setString("Player2", c.stored);
        SaveData::LoadSavedData(store, game.runtime().log());
        EXPECT_EQ(GameObj::playerData[1].Name, c.kept) << "'" << c.stored << "'";
        EXPECT_EQ(game.logs().contains("Player2"), c.warned) << "'" << c.stored << "'";
    }
}

TEST_F(SaveDataTest, AnEditedStoreStillGivesAPlayableMatch) {
    ludo::testing::TestGame match({.seed = 2});
    // 12 is brought down to 4 by the load, which is why the board below is expected to have four
    // colours.
    match.store().setInt("numOfPlayers", 12);
    match.store().setString("SelectedColor", "");
    SaveData::LoadSavedData(match.store(), match.runtime().log());
    GameObj::isComputerMode = true;
    GameObj::modeSelected = "ComputerMode";
    ASSERT_TRUE(match.loadScreen("LudoBoard"));
    match.stepSeconds(0.2);
    // The instance is used right after this, so a match screen that did not come up has to end the
    // test here.
    ASSERT_NE(GameController::_instance, nullptr);
    EXPECT_EQ(GameController::_instance->playerColor.size(), 4u);
    EXPECT_EQ(GameController::_instance->playColor[0], "BLUE");
}

TEST_F(SaveDataTest, EveryRecordKeepsAColourOfItsOwn) {
    struct Case { std::vector<const char*> stored; std::vector<const char*> loaded; int warnings; };
    // The first record to hold a colour keeps it. A repeated or unknown one is replaced by the
    // first of BLUE, RED, GREEN, YELLOW that no record holds, later records included. With four
    // times GREEN, record 1 keeps it and the others get BLUE, RED and YELLOW, with three warnings.
    const Case cases[] = {
        {{"RED", "RED", "GREEN", "YELLOW"}, {"RED", "BLUE", "GREEN", "YELLOW"}, 1},
        {{"GREEN", "GREEN", "GREEN", "GREEN"}, {"GREEN", "BLUE", "RED", "YELLOW"}, 3},
        // A missing colour would have become the seat's own, which record 3 already holds.
        {{"BLUE", "PURPLE", "RED", "YELLOW"}, {"BLUE", "GREEN", "RED", "YELLOW"}, 1},
        {{"YELLOW", "", "yellow", "BLUE"}, {"YELLOW", "RED", "GREEN", "BLUE"}, 2},
    };
    for (const Case& c : cases) {
        game.logs().clear();
        for (int k = 1; k <= 4; ++k) {
            // The names are valid ones, so they add no warnings and the exact count of log lines
            // below is due to the colours alone.
            store.setString("Player" + std::to_string(k), "P" + std::to_string(k));
            store.setString("Color" + std::to_string(k), c.stored[size_t(k - 1)]);
        }
        SaveData::LoadSavedData(store, game.runtime().log());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(GameObj::playerData[size_t(k)].Color, c.loaded[size_t(k)]) << c.stored[0] << " " << k;
        EXPECT_EQ(int(game.logs().lines().size()), c.warnings) << c.stored[0];
    }
}

TEST_F(SaveDataTest, AValueOfTheWrongKindKeepsTheCurrentOneWithAWarning) {
    selectionScreenStarts();
    // winCount has to be the first case below. The start saved 0 for it, and a load that still
    // found that 0 in the store would replace this 6.
    GameObj::winCount = 6;
    const std::string guest = GameObj::playerName;
    struct Case { const char* key; bool storeText; };
    for (const Case& c : {Case{"winCount", true}, Case{"IsVolume", true}, Case{"numOfPlayers", true},
                          Case{"ComputerLevel", true}, Case{"PlayerName", false}, Case{"Player1", false}, Case{"SelectedColor", false}}) {
        game.logs().clear();
        // "12" reads as a number but is still refused for a number key, just as the number 12 is
        // refused for a text key.
        if (c.storeText) store.setString(c.key, "12");
        else store.setInt(c.key, 12);
        SaveData::LoadSavedData(store, game.runtime().log());
        EXPECT_TRUE(game.logs().contains(c.key)) << c.key;
        // Takes the key out again, so the next load meets only its own wrong value.
        store.deleteKey(c.key);
    }
    EXPECT_EQ(GameObj::winCount, 6);
    EXPECT_FALSE(GameObj::isVolume);
    EXPECT_EQ(GameObj::numOfPlayers, 2);
    EXPECT_EQ(GameObj::computerLevel, 0);
    EXPECT_EQ(GameObj::playerName, guest);
    EXPECT_EQ(GameObj::playerData[0].Name, "Player 1");
    EXPECT_EQ(GameObj::SelectedColor, "BLUE");
}

TEST_F(SaveDataTest, NothingIsSavedOverAStoreThisRunHasNotRead) {
    rt::MemoryStore other;
    other.setInt("winCount", 40);
    // The refusal is reported by the return value and a log line, and the store keeps its single
    // entry.
    EXPECT_FALSE(SaveData::SaveLocalData(other, game.runtime().log()));
    EXPECT_EQ(other.getInt("winCount"), 40);
    EXPECT_EQ(other.values().size(), 1u);
    EXPECT_TRUE(game.logs().contains("has not read"));
    SaveData::LoadSavedData(other, game.runtime().log());
    EXPECT_TRUE(SaveData::SaveLocalData(other, game.runtime().log()));
    // The load in between brought 40 into the session, so the save writes the same number back and
    // adds the other 18 keys.
    EXPECT_EQ(other.getInt("winCount"), 40);
    EXPECT_EQ(other.values().size(), 19u);
}

// Two launches of the game on one settings file: the second one's game over
// adds to the counters the first one saved, and the guest keeps its name.
TEST(SaveDataAcrossStarts, CountersTheGuestNameAndTheLevelSurviveARestart) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("ludo-starts-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string firstGuest;
    for (int run = 1; run <= 2; ++run) {
        rt::Log log;
        // Declared before the runtime, which holds a pointer to it: locals are destroyed in
        // reverse order, so the store outlives its user.
        rt::FileStore store(folder / "settings.json", log);
        rt::Runtime runtime(rt::Services{nullptr, &store, nullptr}, uint64_t(run));  // another seed: another guest name drawn
        scenes::startGame(runtime);
        if (run == 1) firstGuest = GameObj::playerName;
        EXPECT_EQ(GameObj::playerName, firstGuest) << run;
        // A run adds 3 wins, so run 1 starts at 0 and ends at 3, and run 2 starts at 3 and ends at
        // 6.
        EXPECT_EQ(GameObj::winCount, 3 * (run - 1)) << run;
        // The level chosen in the first run is the second one's from its start.
        EXPECT_EQ(GameObj::computerLevel, run - 1) << run;
        GameObj::computerLevel = 1;
        GameObj::numOfPlayers = 4;
        GameObj::numOfComPlayers = 3;
        GameObj::isComputerMode = true;
        GameObj::modeSelected = "ComputerMode";
        ASSERT_TRUE(runtime.loadScreenNow("LudoBoard"));
        for (int i = 0; i < 12; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
        GameController& gc = *GameController::_instance;
        // Cancels the pending DiceAnimation call and puts seat 0, the human, in turn, so that the
        // game over is counted for the human and not for a computer.
        gc.cancelInvoke("DiceAnimation");
        gc.currentTurn = 0;
        gc.ShowGameOverScreen();  // the human won against three
        runtime.endFrame();       // commits the save
        EXPECT_EQ(GameObj::winCount, 3 * run);
    }
    rt::Log log;
    // Reads the file through a new store, because the session fields are static and shared by both
    // runs in this process.
    rt::FileStore store(folder / "settings.json", log);
    EXPECT_EQ(store.getInt("winCount"), 6);
    EXPECT_EQ(store.getString("PlayerName"), firstGuest);
    EXPECT_EQ(store.getInt("ComputerLevel"), 1);
    fs::remove_all(folder);
}

// The speed chosen in one run is the speed of the next run's matches.
TEST(SaveDataAcrossStarts, TheChosenSpeedSurvivesARestart) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("ludo-speed-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the clean-up at the end, so a folder of the same name may
    // still hold an old file.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Both calls are needed for each step: frame advances the game, and endFrame commits what was
    // saved.
    auto frames = [](rt::Runtime& runtime, int n) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    };
    for (int run = 1; run <= 2; ++run) {
        rt::Log log;
        rt::FileStore store(folder / "settings.json", log);
        rt::Runtime runtime(rt::Services{nullptr, &store, nullptr}, 1);
        scenes::startGame(runtime);
        ASSERT_TRUE(runtime.loadScreenNow("GameSelection"));
        frames(runtime, 3);
        if (run == 1) {
            EXPECT_EQ(GameObj::gameSpeed, 1);
            // The settings opened, and their speed button pressed twice: 2x, then 4x.
            for (const char* path : {"SettingButton", "SettingPanel/SpeedButton", "SettingPanel/SpeedButton"}) {
                rt::Object* button = runtime.find(path);
                ASSERT_NE(button, nullptr) << path;
                const rt::Rect r = button->worldRect();
                // Taps the middle of the button as a player would, so the press goes through the
                // input handling and not straight to the button.
                runtime.input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
                // Lets the tap take effect before the next button is looked up, as the speed
                // button lies in the panel that the first tap opens.
                frames(runtime, 40);
            }
            EXPECT_EQ(GameObj::gameSpeed, 4);
            EXPECT_EQ(runtime.find("SettingPanel/SpeedButton/Label")->get<rt::Text>()->text, "4\u00d7");
            frames(runtime, 1);  // commits the save
            continue;
        }
        EXPECT_EQ(GameObj::gameSpeed, 4);
        GameObj::isComputerMode = true;
        GameObj::modeSelected = "ComputerMode";
        ASSERT_TRUE(runtime.loadScreenNow("LudoBoard"));
        frames(runtime, 1);
        // The match takes its time scale from the loaded speed, with no speed button pressed in
        // this run.
        EXPECT_EQ(runtime.clock().timeScale(), 4.f);
    }
    fs::remove_all(folder);
}

// --speed is the run's own: its matches run at it, the settings keep the
// speed chosen before, and a speed the player chooses in the run replaces it
// and is saved as any choice is.
TEST(SaveDataAcrossStarts, ARunsOwnSpeedIsNeverSaved) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("ludo-run-speed-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto frames = [](rt::Runtime& runtime, int n) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    };
    struct Run {
        // 0 stands for a run without a speed of its own, which plays at the saved one.
        int32_t runSpeed;
        bool pressSpeedButton;  // the settings' speed button, once
        float matchScale;       // the match's time scale afterwards
        int32_t saved;          // GameSpeed in the file at the end of the run
    };
    // The runs share one file, so their order matters. The first plays at 2 but leaves 1 saved,
    // and the second therefore plays at 1. In the third, one press goes on from the run's own 2 to
    // 4, not from the saved 1 to 2, and 4 is saved. The fourth starts from that 4.
    const Run runs[] = {{2, false, 2.f, 1}, {0, false, 1.f, 1}, {2, true, 4.f, 4}, {0, false, 4.f, 4}};
    for (const Run& run : runs) {
        // Puts both inputs in one number for the failure message: 21 is run speed 2 with the
        // button pressed.
        SCOPED_TRACE(run.runSpeed * 10 + run.pressSpeedButton);
        // Set before startGame, as a speed given for the run would be.
        GameObj::runSpeed = run.runSpeed;
        {
            // The inner block ends the runtime and closes this store before the file is read again
            // below.
            rt::Log log;
            rt::FileStore store(folder / "settings.json", log);
            rt::Runtime runtime(rt::Services{nullptr, &store, nullptr}, 1);
            scenes::startGame(runtime);
            ASSERT_TRUE(runtime.loadScreenNow("GameSelection"));
            frames(runtime, 3);
            if (run.pressSpeedButton) {
                for (const char* path : {"SettingButton", "SettingPanel/SpeedButton"}) {
                    const rt::Rect r = runtime.find(path)->worldRect();
                    runtime.input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
                    frames(runtime, 40);
                }
            }
            GameObj::isComputerMode = true;
            GameObj::modeSelected = "ComputerMode";
            ASSERT_TRUE(runtime.loadScreenNow("LudoBoard"));
            frames(runtime, 1);
            EXPECT_EQ(runtime.clock().timeScale(), run.matchScale);
            // Saves on purpose even where nothing was chosen, to show that a full save writes the
            // chosen speed and not the run's own.
            ASSERT_TRUE(SaveData::SaveLocalData(store, log));
            frames(runtime, 1);  // commits the save
        }
        rt::Log log;
        rt::FileStore reread(folder / "settings.json", log);
        EXPECT_EQ(reread.getInt("GameSpeed", -1), run.saved);
    }
    // The field is static and outlives this test, so it is left at "no speed of its own" for the
    // tests that follow.
    GameObj::runSpeed = 0;
    fs::remove_all(folder);
}

// A hand edit the game repairs: the file as it was is kept aside before the
// first save replaces it, and each repair is told once, however many screens
// read the saved data afterwards.
TEST(SaveDataAcrossStarts, ARepairedFileIsKeptAsideAndEachRepairToldOnce) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("ludo-repair-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "settings.json";
    // Two different faults: a text where a number belongs, and a number out of range.
    const std::string original = R"({"values":{"winCount":"x","numOfPlayers":9}})";
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before the store opens it.
    std::ofstream(file) << original;
    auto count = [](const rt::LogCapture& logs, const std::string& text) {
        return std::count_if(logs.lines().begin(), logs.lines().end(),
                             [&](const rt::LogLine& l) { return l.text.find(text) != std::string::npos; });
    };
    {
        rt::Log storeLog;
        // Listens before the store is opened, so that lines logged while the file is read are
        // caught too. The runtime has a log of its own, captured separately below.
        rt::LogCapture storeLines(storeLog);
        rt::FileStore store(file, storeLog);
        rt::Runtime runtime(rt::Services{nullptr, &store, nullptr}, 1);
        rt::LogCapture gameLines(runtime.log());
        scenes::startGame(runtime);
        // The selection screen comes up twice, so the saved data is read more than once while each
        // repair may be told only once.
        for (const char* screen : {"GameSelection", "IntroScreen", "GameSelection"}) {
            ASSERT_TRUE(runtime.loadScreenNow(screen));
            for (int i = 0; i < 3; ++i) {
                runtime.frame(rt::Clock::kStep);
                runtime.endFrame();
            }
        }
        EXPECT_EQ(count(gameLines, "saved winCount"), 1);
        EXPECT_EQ(count(gameLines, "saved numOfPlayers"), 1);
        EXPECT_EQ(count(storeLines, "settings.json.corrupt"), 1);
        EXPECT_EQ(GameObj::numOfPlayers, 4);
    }
    // The += works on a copy of the path and adds no separator, which gives settings.json.corrupt
    // and leaves file as it is for the store below.
    std::ifstream kept(fs::path(file) += ".corrupt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), original);
    rt::Log log;
    rt::FileStore after(file, log);
    // The text "x" has been replaced by a real number, the 0 that the session held when the text
    // was refused.
    EXPECT_TRUE(after.isInt("winCount"));
    EXPECT_EQ(after.getInt("winCount", -1), 0);
    EXPECT_EQ(after.getInt("numOfPlayers"), 4);
    fs::remove_all(folder);
}

TEST(SettingsNotice, APlatformThatCannotKeepSettingsSaysSoOnTopOfEveryScreen) {
    struct NoDataFolder : rt::Platform {
        std::string settingsProblem() const override { return "the user data folder cannot be made"; }
    } platform;
    // There is no store here, only the platform that reports the problem, so the game also has to
    // start without one.
    rt::Runtime runtime(rt::Services{nullptr, nullptr, &platform}, 1);
    scenes::startGame(runtime);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
    };
    // The second load shows that the notice is still there and still on top after the screen
    // beneath it has been replaced.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(runtime.loadScreenNow("LudoBoard"));
        frames(2);
        rt::Object* notice = runtime.find("SettingsNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->activeSelf());
        // The last child of the root is drawn over those before it, so the notice has to hold the
        // highest index.
        EXPECT_EQ(notice->siblingIndex(), int(runtime.root().childCount()) - 1) << "drawn over the screen";
        EXPECT_NE(notice->child("Text")->get<rt::Text>()->text.find("Progress will not be kept"), std::string::npos);
    }
    runtime.clock().setTimeScale(0);  // a paused match does not keep it up
    // Counts 60 frames to a second, with two to spare. As the time scale is 0, the notice can only
    // run out on unscaled time.
    frames(int(SettingsNotice::kShownSeconds * 60) + 2);
    EXPECT_FALSE(runtime.find("SettingsNotice")->activeSelf());
}

TEST(SettingsNotice, APlatformThatKeepsSettingsShowsNone) {
    ludo::testing::TestGame game;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    // The notice is not created at all here, whereas one that has run out stays in place but
    // inactive.
    EXPECT_EQ(game.find("SettingsNotice"), nullptr);
}

TEST(GameObjTest, ColourIndexIsExactAndCaseSensitive) {
    // The index is the colour's place in the fixed order, and -1 means no match: case, an empty
    // name and a trailing blank all count.
    struct { const char* name; int index; } cases[] = {
        {"BLUE", 0}, {"RED", 1}, {"GREEN", 2}, {"YELLOW", 3}, {"green", -1}, {"", -1}, {"BLUE ", -1}};
    for (auto& c : cases) EXPECT_EQ(GameObj::GetColorIndex(c.name), c.index) << c.name;
}

}  // namespace
