// The ludo command line.
#include <gtest/gtest.h>

#include <vector>

#include "Autoplay.h"
#include "Options.h"
#include "Simulate.h"
#include "core/Runtime.h"
#include "headless/HeadlessBackend.h"
#include "rules/Rules.h"
#include "scenes/GameStart.h"
#include "scenes/Screens.h"
#include "session/GameObj.h"

namespace {

// Feeds whole command lines to the parser and checks the fields it fills or the reason it refuses
// with, then tries two users of such options: the session setup of autoplay and the simulator that
// plays by the rules alone. The parsing tests go through this helper, which puts the program's
// name first and points argv into its own copies of the arguments, so they are writable and live
// until the parser returns. A refusal is an empty result with its text in `error`. The session
// test works on GameObj's static members and sets those it relies on first. The simulator test
// replays each match by hand and compares the totals.
std::optional<AppOptions> parse(std::vector<std::string> args, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("ludo")};
    for (auto& a : args) argv.push_back(a.data());
    return parseOptions(int(argv.size()), argv.data(), error);
}

TEST(Options, AWholeAutoplayLine) {
    std::string error;
    auto o = parse({"--headless", "--autoplay", "--mode", "local", "--seats", "3", "--colour", "GREEN", "--matches", "50",
                    "--seed", "12345678901"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->mode, "local");
    EXPECT_EQ(o->seats, 3);
    EXPECT_EQ(o->colour, "GREEN");
    EXPECT_EQ(o->matches, 50);
    // The value is above 4294967295, so a seed squeezed through 32 bits anywhere on the way would
    // fail here.
    EXPECT_EQ(o->seed, 12345678901ull);
}

TEST(Options, ASimulationAndAResumableAutoplayLine) {
    std::string error;
    auto o = parse({"--simulate", "--mode", "computer", "--seats", "4", "--colour", "blue", "--matches", "10000", "--seed", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->simulate);
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->matches, 10000);
    // No --matches here: a resumed run is one match, and the table of malformed lines has --resume
    // with --matches 2 refused.
    o = parse({"--headless", "--autoplay", "--resume", "--pace", "400", "--data-folder", "/tmp/x", "--mode", "local"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->resume);
    EXPECT_EQ(o->pace, 400);
    EXPECT_EQ(o->dataFolder, "/tmp/x");
}

TEST(Options, AScreenshotLine) {
    std::string error;
    // The two list options work differently: --tap is repeated and each use adds one entry, while
    // --keys is a single value split at its commas. Key names are accepted in any case but kept as
    // typed, so "tab" stays "tab".
    auto o = parse({"--headless", "--screen", "LudoBoard", "--step", "2.5", "--screenshot", "b.png", "--size", "720x1280", "--tap",
                    "PauseButton", "--tap", "PausePanel/Restart", "--keys", "tab,Shift+Tab,Enter,3,P"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->screen, "LudoBoard");
    EXPECT_DOUBLE_EQ(o->step, 2.5);
    EXPECT_EQ(o->screenshot, "b.png");
    EXPECT_EQ(o->width, 720);
    EXPECT_EQ(o->height, 1280);
    EXPECT_EQ(o->taps, (std::vector<std::string>{"PauseButton", "PausePanel/Restart"}));  // in the order given
    EXPECT_EQ(o->keys, (std::vector<std::string>{"tab", "Shift+Tab", "Enter", "3", "P"}));
    // A lesson needs both --headless and --screenshot beside it; the malformed lines below drop
    // one or the other and are refused.
    o = parse({"--headless", "--lesson", "capture", "--screenshot", "c.png"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->lesson, "capture");
}

TEST(Options, NamesAreKeptAsANameFieldKeepsThem) {
    std::string error;
    auto o = parse({"--name", "  Mina ", "--name", "Christopher Alexander Jones", "--name", "", "--name", "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴ"}, error);
    ASSERT_TRUE(o) << error;
    // Spaces at the ends go, and a long name is cut to 14 characters: "Christopher" is 11, the
    // space 12, "Al" makes 14. An empty name becomes the default of its position, here the third.
    // The last name shows that the cut counts characters and not bytes, since its 14 letters take
    // two bytes each in UTF-8, 28 in all.
    EXPECT_EQ(o->names, (std::vector<std::string>{"Mina", "Christopher Al", "Player 3", "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ"}));
    EXPECT_FALSE(parse({"--name", "A", "--name", "B", "--name", "C", "--name", "D", "--name", "E"}, error)) << "four local players at most";
    EXPECT_NE(error.find("--name"), std::string::npos);
    EXPECT_FALSE(parse({"--name"}, error));
}

TEST(Options, MalformedLinesAreRefusedWithAReason) {
    // Each row is a line of its own that has to fail. Several are values a lenient conversion
    // would let through: strtoull skips the space in " 5" and wraps "-1" to the largest seed, and
    // strtod reads "nan" and "inf" as numbers. 18446744073709551616 is two to the 64th, one more
    // than a 64-bit seed holds. "0x10" has the form of a size but no width. Rows with several
    // options are refused for the combination, so keep their other options valid when changing
    // one.
    const std::vector<std::vector<std::string>> bad = {
        {"--seats", "5"},      {"--seats", "two"},   {"--mode", "online"}, {"--colour", "purple"},
        {"--size", "720"},     {"--size", "0x10"},   {"--matches", "0"},   {"--seed", "-1x"},
        {"--step"},            {"--frobnicate"},     {"--quit-after", "-2"},
        // Values no conversion may take: not a number, empty, signed or out of range.
        {"--step", "nan"},     {"--step", "NaN"},    {"--step", "inf"},    {"--step", ""},
        {"--quit-after", "nan"}, {"--quit-after", ""}, {"--seed", ""},     {"--seed", "-1"},
        {"--seed", "+5"},      {"--seed", " 5"},     {"--seed", "18446744073709551616"},
        {"--seats", ""},       {"--seats", "+3"},    {"--matches", "-1"},  {"--size", "x720"},
        {"--screenshot", ""},  {"--tap"},            {"--tap", ""},
        {"--keys"},            {"--keys", ""},       {"--keys", "Tab,,Enter"}, {"--keys", "5"}, {"--keys", "Tab,Ctrl"},
        {"--lesson", "capture", "--headless", "--screenshot", "a.png", "--keys", "Tab"},
        // What the program cannot do: a session without autoplay, a screen it does not have, a picture that is not a PNG.
        {"--session"},         {"--headless", "--session"}, {"--headless", "--autoplay", "--session", "--screenshot", "a.png"},
        {"--screen", "Nowhere"}, {"--screen", "ludoboard"}, {"--screen", ""},
        {"--screenshot", "x.jpg"}, {"--screenshot", "board"}, {"--screenshot", ".png"}, {"--screenshot", "x.png.txt"},
        // A lesson's picture is made headless, alone: no window, no match or screen of the line's own.
        {"--lesson", "capture"}, {"--lesson", "", "--headless", "--screenshot", "a.png"},
        {"--lesson", "capture", "--screenshot", "a.png"}, {"--lesson", "capture", "--headless", "--screenshot", "a.png", "--seats", "3"},
        {"--lesson", "capture", "--headless", "--screenshot", "a.png", "--tap", "PauseButton"},
        // The rules alone have no screen to show, pace or run in real time.
        {"--simulate", "--headless"}, {"--simulate", "--autoplay"}, {"--simulate", "--screenshot", "a.png"},
        {"--simulate", "--screen", "LudoBoard"}, {"--simulate", "--step", "2"}, {"--simulate", "--realtime"},
        // Resuming and pacing are autoplay's, for one match of its own setting up.
        {"--resume"}, {"--headless", "--pace", "10"}, {"--headless", "--autoplay", "--resume", "--matches", "2"},
        {"--headless", "--autoplay", "--session", "--resume"}, {"--headless", "--autoplay", "--pace", "0.5"},
        {"--headless", "--autoplay", "--pace", "fast"}, {"--data-folder"}, {"--data-folder", ""},
    };
    for (const auto& args : bad) {
        // A fresh string for each row, so a reason left by the row before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(Options, SpeedTakesOneTwoOrFour) {
    for (const auto& [value, speed] : std::vector<std::pair<std::string, int>>{{"1", 1}, {"2", 2}, {"4", 4}}) {
        std::string error;
        auto o = parse({"--headless", "--autoplay", "--speed", value}, error);
        ASSERT_TRUE(o) << value << ": " << error;
        EXPECT_EQ(o->speed, speed);
    }
    std::string error;
    auto o = parse({"--headless", "--autoplay"}, error);
    ASSERT_TRUE(o);
    // Zero stands for "not given". It cannot be mistaken for a request, because --speed 0 is
    // itself refused below.
    EXPECT_EQ(o->speed, 0) << "without --speed the saved speed stands";
    const std::vector<std::vector<std::string>> bad = {
        {"--speed", "3"}, {"--speed", "0"}, {"--speed", "8"}, {"--speed", "fast"}, {"--speed", ""}, {"--speed", "2.0"},
        {"--speed", "-2"}, {"--speed"},
        // The rules alone have no time to speed up, and an online match is paced by its server.
        {"--simulate", "--speed", "2"}, {"--headless", "--online", "create", "--speed", "4"},
    };
    for (const auto& args : bad) {
        // The string is shared with the parses above, so it is emptied before each row; otherwise
        // an old reason would satisfy the check for a new one.
        error.clear();
        EXPECT_FALSE(parse(args, error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
    error.clear();
    // The result is dropped on purpose: only the wording counts here, which must list the accepted
    // speeds as the help does.
    parse({"--speed", "3"}, error);
    EXPECT_NE(error.find("1, 2 or 4"), std::string::npos) << error;
    EXPECT_NE(usageText().find("--speed 1|2|4"), std::string::npos);
}

// A refusal says what would be taken instead.
TEST(Options, ARefusalNamesWhatCanBeDone) {
    struct Case {
        // `says` holds words that must all appear in the refusal: the offending value where there
        // is one to quote, and what the player could have typed. Matching words and not the whole
        // sentence leaves the phrasing free to change.
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
    for (const Case& c : {
             // A wrong screen name is answered with the names of the screens that can be opened,
             // so renaming one of these five means changing this row too.
             Case{{"--screen", "Nowhere"}, {"Nowhere", "Splash", "IntroScreen", "GameSelection", "InfoScreen", "LudoBoard"}},
             Case{{"--headless", "--screenshot", "board.jpg"}, {".png"}},
             Case{{"--session", "--mode", "local"}, {"--autoplay"}},
             Case{{"--keys", "Tab,Ctrl"}, {"Ctrl", "Shift+Tab", "Space"}},
         }) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;  // one line
        for (const std::string& word : c.says) EXPECT_NE(error.find(word), std::string::npos) << error << " / " << word;
    }
}

// Every screen the game has is taken by --screen and named by --help.
TEST(Options, EveryScreenOfTheGameCanBeOpenedAndIsListed) {
    // The names come from the game's own registration, so a newly registered screen is tested
    // without touching this test. The check for an empty registry matters because the loop below
    // would otherwise pass without trying anything.
    rt::ScreenRegistry registry;
    scenes::registerAll(registry);
    ASSERT_FALSE(registry.names().empty());
    for (const std::string& name : registry.names()) {
        std::string error;
        // The capital extension is deliberate: .PNG is as good as .png, while the malformed lines
        // show .jpg and a bare ".png" refused.
        auto o = parse({"--headless", "--screen", name, "--screenshot", "shot.PNG"}, error);
        ASSERT_TRUE(o) << name << ": " << error;
        EXPECT_EQ(o->screen, name);
        EXPECT_NE(usageText().find(name), std::string::npos) << name;
    }
}

TEST(Options, SessionAndChaosGoWithAutoplay) {
    // Both options are expected to set `session`: --chaos asks for a session by itself, without
    // --session on the line.
    for (const char* extra : {"--session", "--chaos"}) {
        std::string error;
        auto o = parse({"--headless", "--autoplay", extra, "--mode", "local", "--seats", "3"}, error);
        ASSERT_TRUE(o) << extra << ": " << error;
        EXPECT_TRUE(o->session) << extra;
    }
}

TEST(Options, ModeAndColourNamesAreTakenInAnyCase) {
    struct Case { const char* mode; const char* colour; const char* wantMode; const char* wantColour; };
    // Whatever case is typed, the mode is stored in small letters and the colour in capitals, so
    // code that compares them needs only one spelling. The line also uses --color, which fills the
    // same field as --colour.
    for (const Case& c : {Case{"LOCAL", "red", "local", "RED"}, Case{"Computer", "Yellow", "computer", "YELLOW"},
                          Case{"computer", "GREEN", "computer", "GREEN"}}) {
        std::string error;
        auto o = parse({"--mode", c.mode, "--color", c.colour}, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->mode, c.wantMode);
        EXPECT_EQ(o->colour, c.wantColour);
    }
}

// A local match takes no colour and no computer opponents: what the player
// chose for the computer mode stays as it was saved.
TEST(Options, ALocalMatchKeepsTheComputerModesChoices) {
    // Stands for what the player saved earlier. The local setup below is given RED, which must not
    // replace GREEN.
    GameObj::SelectedColor = "GREEN";
    GameObj::numOfComPlayers = 2;
    autoplay::prepareSession("local", 4, "RED");
    EXPECT_EQ(GameObj::SelectedColor, "GREEN");
    EXPECT_EQ(GameObj::numOfComPlayers, 2);
    EXPECT_EQ(GameObj::numOfPlayers, 4);
    autoplay::prepareSession("computer", 3, "");
    EXPECT_EQ(GameObj::SelectedColor, "GREEN");  // none given: the saved one
    EXPECT_EQ(GameObj::numOfComPlayers, 2);
    // A colour that is given does replace the saved one, and the computer holds every seat but the
    // player's: 4 seats make 3 computer players.
    autoplay::prepareSession("computer", 4, "RED");
    EXPECT_EQ(GameObj::SelectedColor, "RED");
    EXPECT_EQ(GameObj::numOfComPlayers, 3);
}

// A level for each seat in turn order, in any case; a wrong word, a count
// other than the seats' or a run that plays no seat by level is refused.
TEST(Options, LevelsNameEverySeatsLevel) {
    // In `levels` 0 is normal and 1 is expert, one entry per seat in turn order. The count is
    // judged once the whole line is read, which is why the second row may give --seats after
    // --levels. The last row has no --levels and leaves the list empty.
    struct Good { std::vector<std::string> args; std::vector<int> levels; };
    for (const Good& c : {Good{{"--simulate", "--levels", "expert,normal,normal,normal"}, {1, 0, 0, 0}},
                          Good{{"--simulate", "--levels", "Normal,EXPERT", "--seats", "2"}, {0, 1}},  // the seats given after
                          Good{{"--headless", "--autoplay", "--mode", "local", "--seats", "3", "--levels", "expert,expert,normal"}, {1, 1, 0}},
                          Good{{"--headless", "--autoplay", "--session", "--seats", "2", "--levels", "expert,normal"}, {1, 0}},
                          Good{{"--headless", "--autoplay", "--screenshot", "a.png", "--step", "9", "--levels", "expert,normal,normal,normal"}, {1, 0, 0, 0}},
                          Good{{"--simulate", "--mode", "local"}, {}}}) {
        std::string error;
        auto o = parse(c.args, error);
        ASSERT_TRUE(o) << c.args.back() << ": " << error;
        EXPECT_EQ(o->levels, c.levels) << c.args.back();
    }
    // The words are checked before their number: the third row ends in a comma, which makes a
    // fifth, empty word, and the refusal quotes that word as '' where it could have complained of
    // five levels. Without --seats four levels are expected, so two words give "4 seats; 2 given".
    struct Bad { std::vector<std::string> args; const char* says; };
    for (const Bad& c : {Bad{{"--simulate", "--levels", "expert,genius,normal,normal"}, "'genius'"},
                         Bad{{"--simulate", "--levels", "expert,,normal,normal"}, "''"},
                         Bad{{"--simulate", "--levels", "expert,normal,normal,normal,"}, "''"},
                         Bad{{"--simulate", "--levels", "expert,normal"}, "4 seats; 2 given"},
                         Bad{{"--simulate", "--seats", "3", "--levels", "expert,normal,normal,normal"}, "3 seats; 4 given"},
                         Bad{{"--simulate", "--levels"}, "--levels needs"},
                         Bad{{"--levels", "expert,normal,normal,normal"}, "--simulate"},
                         Bad{{"--headless", "--autoplay", "--chaos", "--levels", "expert,normal,normal,normal"}, "--chaos"}}) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// With every seat at the Normal level, a simulated match is the Normal
// computer's own for every seat: the player's seat and, in a local match,
// every seat plays as the computer plays the seats it holds online.
TEST(Simulate, TheNormalLevelEverywherePlaysTheComputersOwnMatch) {
    struct Case { const char* mode; int seats; };
    for (const Case& c : {Case{"computer", 4}, Case{"computer", 2}, Case{"local", 3}, Case{"local", 4}}) {
        simulate::Options so;
        so.mode = c.mode;
        so.seats = c.seats;
        so.matches = 5;
        so.seed = 29;
        // One zero per seat: Normal everywhere, the player's seat included.
        so.levels.assign(size_t(c.seats), 0);
        std::vector<autoplay::MatchResult> results;
        ASSERT_TRUE(simulate::run(so, [&](const autoplay::MatchResult& r) { results.push_back(r); })) << c.mode;
        ASSERT_EQ(results.size(), 5u);
        // The simulator's dice: the session's generator once the game has started.
        rt::HeadlessBackend backend;
        // Given the simulator's seed and taken through the same start of the game, this runtime
        // leaves its generator where the first simulated match begins. Starting the dice from the
        // bare seed would skip whatever the start draws.
        rt::Runtime runtime(backend.services(), so.seed);
        runtime.log().setQuiet(true);
        scenes::startGame(runtime);
        rules::DiceRandom dice(runtime.random().state());
        // The order of the results matters: each match takes up the dice where the one before left
        // them.
        for (const autoplay::MatchResult& r : results) {
            rules::MatchState s = rules::newMatch(so.mode == "computer", so.seats, dice);
            // The cap on turns ends the loop even if a match never finishes; the comparisons below
            // would then show the difference.
            while (!s.over && s.turns < 100000) {
                ASSERT_TRUE(rules::prepareTurn(s));
                // The turn has to be prepared before a choice is asked for. A negative choice
                // means no piece moves; the turn is still played, with an empty move, and moveOf
                // is not asked about a piece that does not exist.
                const int piece = rules::computerChoice(s);
                rules::play(s, piece < 0 ? rules::Move{} : rules::moveOf(s, piece));
            }
            // Hands the generator on as this match left it. Without this, the replay of the second
            // match would not follow on from the first and its totals would drift from the
            // simulator's.
            dice = s.random;
            EXPECT_EQ(r.turns, s.turns) << c.mode << " " << c.seats;
            EXPECT_EQ(r.moves, s.moves) << c.mode << " " << c.seats;
            EXPECT_EQ(r.captures, s.captures) << c.mode << " " << c.seats;
            EXPECT_EQ(r.winnerTurn, s.ranking[0]) << c.mode << " " << c.seats;
            EXPECT_EQ(int(r.finishingOrder.size()), int(s.ranked)) << c.mode << " " << c.seats;
        }
    }
}

TEST(Options, TheLargestSeedIsTaken) {
    std::string error;
    // Two to the 64th less one, the top of the range; the next number up is among the malformed
    // lines.
    auto o = parse({"--seed", "18446744073709551615"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(*o->seed, 18446744073709551615ull);
}

TEST(Options, HelpNamesEveryOption) {
    const std::string help = usageText();
    // The search includes the line break and two spaces before the name, so an option counts only
    // where it begins a line of the help, not where another option's text mentions it.
    for (const char* option : {"--mode", "--seats", "--colour", "--size", "--overlay", "--quit-after", "--headless", "--screen",
                               "--step", "--screenshot", "--tap", "--autoplay", "--session", "--levels", "--matches", "--seed", "--version", "--help"})
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
}

}  // namespace
