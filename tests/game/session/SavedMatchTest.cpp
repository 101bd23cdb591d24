// The match in play kept beside the settings: what the store reads back, what
// it refuses, and a match left in one run taken up in the next where it stood.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LudoTesting.h"
#include "MatchFixture.h"
#include "StatisticsPrint.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "rules/MatchText.h"
#include "rules/Rules.h"
#include "scene/Image.h"
#include "screens/GameSelectionController.h"
#include "session/GameObj.h"
#include "session/SavedMatch.h"
#include "session/Statistics.h"

namespace {

struct FirstPiece : rules::Chooser {
    int choose(const rules::MatchState&, const rules::Candidates& c) override { return c.piece[0]; }
};

int warnings(const rt::LogCapture& logs) {
    int n = 0;
    for (const rt::LogLine& l : logs.lines()) n += l.level == rt::LogLevel::Warning;
    return n;
}

// --- The store alone ---------------------------------------------------------------

class SavedMatchStore : public ::testing::Test {
protected:
    rt::MemoryStore store;
    rt::Log log;
    rt::LogCapture logs{log};

    // A match some turns in, with names and colours of the players' own choosing.
    static SavedMatch aMatch(bool computer, int seats) {
        SavedMatch m;
        m.mode = computer ? "ComputerMode" : "LocalMode";
        m.colour = "GREEN";
        m.players = {{"Mina", "RED"}, {"Player 2", "YELLOW"}, {"Jo", "BLUE"}, {"Player 4", "GREEN"}};
        m.state = rules::newMatch(computer, seats, rules::DiceRandom({11, 22, 33, 44}));
        FirstPiece people;
        for (int t = 0; t < 60; ++t) EXPECT_TRUE(rules::playTurn(m.state, people));
        EXPECT_FALSE(m.state.over);
        EXPECT_GT(m.state.moves, 0);
        return m;
    }
};

TEST_F(SavedMatchStore, AWrittenMatchReadsBackAsItWas) {
    struct Case {
        bool computer;
        int seats;
        const char* described;
    };
    for (const Case& c : {Case{false, 4, "With friends, 4 players"}, Case{true, 3, "Against the computer, 3 players"},
                          Case{false, 2, "With friends, 2 players"}}) {
        SCOPED_TRACE(c.described);
        store.deleteAll();
        const SavedMatch m = aMatch(c.computer, c.seats);
        ASSERT_FALSE(SavedMatch::kept(store));
        EXPECT_FALSE(SavedMatch::read(store, log).has_value());
        m.write(store);
        EXPECT_TRUE(SavedMatch::kept(store));
        const std::optional<SavedMatch> back = SavedMatch::read(store, log);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->mode, m.mode);
        EXPECT_EQ(back->colour, m.colour);
        EXPECT_EQ(back->players, m.players);
        EXPECT_TRUE(back->state == m.state) << rules::toText(back->state) << "\n" << rules::toText(m.state);
        EXPECT_EQ(back->describe(), c.described);
        EXPECT_TRUE(SavedMatch::kept(store));  // reading keeps it: a run that ends again can still go on
    }
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SavedMatchStore, AKeptMatchThatDoesNotReadIsForgottenWithOneWarning) {
    struct Case {
        const char* name;
        bool computer;
        std::function<void(SavedMatch&)> before;   // changes the match before it is written
        std::function<void(rt::SettingsStore&)> after;  // changes what the store holds
    };
    auto none = [](auto&) {};
    const Case cases[] = {
        {"a match text cut short", false, none, [](auto& s) { s.setString("match", "1 0 4 0 3"); }},
        {"a match text that is no match", false, none, [](auto& s) { s.setString("match", "a match"); }},
        {"a number where the match text belongs", false, none, [](auto& s) { s.setInt("match", 1); }},
        {"a mode of no kind", false, none, [](auto& s) { s.setString("mode", "OnlineMode"); }},
        {"a local match kept as against the computer", false, none, [](auto& s) { s.setString("mode", "ComputerMode"); }},
        {"a match against the computer kept as local", true, none, [](auto& s) { s.setString("mode", "LocalMode"); }},
        {"two players of one colour", false, none, [](auto& s) { s.setString("colour3", "RED"); }},
        {"a player of no colour", false, none, [](auto& s) { s.setString("colour2", "PURPLE"); }},
        {"the player's colour against the computer no colour", true, [](SavedMatch& m) { m.colour = "PINK"; }, none},
        {"a name with a blank at its end", false, none, [](auto& s) { s.setString("name1", "Mina "); }},
        {"a name longer than a name field takes", false, none, [](auto& s) { s.setString("name2", "Abcdefghijklmnop"); }},
        {"an empty name", false, none, [](auto& s) { s.setString("name4", ""); }},
        {"a player's name missing", false, none, [](auto& s) { s.deleteKey("name3"); }},
        {"a match that is over", false, [](SavedMatch& m) { m.state.over = true; }, none},
        {"a match between a step back and the next seat", false, [](SavedMatch& m) { m.state.turn = -1; }, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.deleteAll();
        logs.clear();
        SavedMatch m = aMatch(c.computer, 4);
        c.before(m);
        m.write(store);
        c.after(store);
        EXPECT_FALSE(SavedMatch::read(store, log).has_value());
        ASSERT_EQ(warnings(logs), 1);
        EXPECT_EQ(logs.lines().size(), 1u);
        EXPECT_EQ(logs.lines()[0].text.rfind("saved match: ", 0), 0u) << logs.lines()[0].text;
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(SavedMatch::read(store, log).has_value());
        EXPECT_EQ(logs.lines().size(), 1u);  // forgotten: the next reading has nothing to say
    }
}

// --- Through the game --------------------------------------------------------------

// Counts what the match screen does, for the moments between.
struct Watch : MatchObserver {
    int prepared = 0, closed = 0, lastPrepared = -1;
    void onTurnPrepared(int turn) override {
        ++prepared;
        lastPrepared = turn;
    }
    void onMoveClosed() override { ++closed; }
};

// A piece as the board shows it.
struct Shown {
    int score;
    bool activated;
    int boardPoint;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << "{score " << s.score << ", out " << s.activated << ", square " << s.boardPoint << "}";
}

// Each run of the game is a TestGame of its own over the one resume store.
class ResumeTest : public ::testing::Test {
protected:
    rt::MemoryStore resume;
    std::optional<ludo::testing::TestGame> game;
    Watch watch;

    void SetUp() override { newRun(5); }
    void TearDown() override {
        if (GameController::_instance) GameController::_instance->observer = nullptr;
    }
    void newRun(uint64_t seed) {
        game.reset();
        game.emplace(ludo::testing::Options{.seed = seed, .resumeStore = &resume});
    }
    GameController& gc() { return *GameController::_instance; }

    // The session as the selection screen leaves it, and the match laid out.
    void startMatch(const std::string& mode, int seats, const std::string& colour = "BLUE") {
        ludo::testing::setUpSession(mode, seats, colour);
        ASSERT_TRUE(game->loadScreen("LudoBoard"));
        game->stepSeconds(0.1);
        ASSERT_FALSE(gc().playerColor.empty());
        gc().observer = &watch;
    }
    std::optional<SavedMatch> kept() { return SavedMatch::read(resume, game->runtime().log()); }

    PlayerController& piece(const std::string& colour, int n) { return *gc().getPlayer(n, colour); }
    // Puts a piece out at a score, keeping the square lists right.
    void place(PlayerController& p, int score) { ludo::testing::placePiece(gc(), p, score); }
    bool marked(PlayerController& p) { return p.enabled() && p.object().child("Indicator")->activeSelf(); }

    // Rolls `v` for the seat to move once its turn is prepared, and taps
    // piece `pick` of its colour when the board asks for a choice.
    void roll(int v, int pick = -1) {
        ASSERT_TRUE(game->runUntil([&] { return !gc().turnBusy() && watch.prepared > 0; }, 5));
        watch.prepared = 0;
        const std::string colour = gc().playerColor[size_t(gc().currentTurn)];
        gc().diceNum = v;
        const int seat = GameController::seatOfColour(colour);
        ASSERT_TRUE(game->tap(*gc().dices[size_t(seat - 1)]->get<DiceController>()->animController));
        ASSERT_TRUE(game->runUntil([&] { return gc().turnHandedOver(); }, 2));
        if (pick >= 0) {
            ASSERT_TRUE(game->runUntil([&] { return marked(piece(colour, pick)); }, 2));
            ASSERT_TRUE(game->tap(*piece(colour, pick).object().child("Player")));
        }
    }
    // A roll whose move closes: returns at the hand-over, before the next turn is prepared.
    void move(int v, int pick = -1) {
        const int closedBefore = watch.closed;
        ASSERT_NO_FATAL_FAILURE(roll(v, pick));
        ASSERT_TRUE(game->runUntil([&] { return watch.closed > closedBefore; }, 10));
    }
    // The board at a hand-over is what the store keeps.
    void expectKeptAsShown(const char* when) {
        SCOPED_TRACE(when);
        const rules::MatchState shown = gc().matchState();
        const std::optional<SavedMatch> k = kept();
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->mode, gc().isComputer ? "ComputerMode" : "LocalMode");
        EXPECT_EQ(k->colour, GameObj::SelectedColor);
        EXPECT_EQ(k->players, GameObj::playerData);
        EXPECT_TRUE(k->state == shown) << "kept  " << rules::toText(k->state) << "\nshown " << rules::toText(shown);
    }
    std::vector<Shown> pieces() {
        std::vector<Shown> out;
        for (const std::string& colour : GameObj::COLORS)
            for (int n = 0; n < 4; ++n) {
                const PlayerController& p = piece(colour, n);
                out.push_back({p.score, p.activated, p.boardPoint});
            }
        return out;
    }
    // Takes seat k out through the seat list and its prompt, then closes the list.
    void removeSeat(int k) {
        ASSERT_TRUE(game->tap("RemovePlayerButton"));
        game->stepSeconds(0.6);
        ASSERT_TRUE(game->tap("RemovePlayerScreen/RemovePlayer" + std::to_string(k)));
        game->stepSeconds(0.6);
        ASSERT_TRUE(game->tap("RemovePlayerPopup/YesButton"));
        game->stepSeconds(0.6);
        game->pressKey(rt::Key::Back);
        game->stepFrames(1);
        game->releaseKey(rt::Key::Back);
        game->stepSeconds(0.6);
    }
    rt::Object& resumeButton() { return game->get("ModeButtons/ResumeButton"); }

    // Lets this run prepare the turn after its last hand-over, then starts the
    // next run and resumes from its selection screen: the board, the counters
    // and the dice drawn must be the very ones this run has.
    void resumeInTheNextRun(const std::string& caption) {
        const rules::MatchState atHandOver = gc().matchState();
        ASSERT_TRUE(game->runUntil([&] { return watch.prepared > 0; }, 5));
        const rules::MatchState prepared = gc().matchState();
        const std::vector<Shown> board = pieces();
        const int dice = gc().diceNum, turn = gc().currentTurn;
        const std::vector<GameObj::player> finishers = gc().winnerList;
        std::vector<bool> seatShown;
        for (rt::Object* hub : gc().bgHubs) seatShown.push_back(hub->activeSelf());
        const std::vector<std::string> colours = gc().playerColor;

        newRun(77);  // another seed: the dice to come must be the kept ones
        ASSERT_TRUE(game->loadScreen("GameSelection"));
        game->stepSeconds(0.1);
        ASSERT_TRUE(resumeButton().activeInHierarchy());
        const rt::Text* shownCaption = game->get("ModeButtons/ResumeButton/Caption").get<rt::Text>();
        ASSERT_NE(shownCaption, nullptr);
        EXPECT_EQ(shownCaption->text, caption);
        ASSERT_TRUE(game->click("ModeButtons/ResumeButton"));
        ASSERT_TRUE(game->runUntil([&] { return GameController::_instance && !gc().playerColor.empty(); }, 2));
        game->stepFrames(1);

        EXPECT_EQ(gc().playerColor, colours);
        EXPECT_EQ(pieces(), board);
        EXPECT_EQ(gc().currentTurn, turn);
        EXPECT_EQ(gc().diceNum, dice);
        EXPECT_EQ(gc().winnerList, finishers);
        for (size_t k = 0; k < seatShown.size(); ++k) EXPECT_EQ(gc().bgHubs[k]->activeSelf(), seatShown[k]) << "seat " << k + 1;
        const rules::MatchState resumed = gc().matchState();
        for (int seat = 1; seat <= 4; ++seat)
            EXPECT_EQ(resumed.seatOf(seat).rolls, prepared.seatOf(seat).rolls) << "seat " << seat;
        EXPECT_TRUE(resumed == prepared) << "first run  " << rules::toText(prepared) << "\nsecond run " << rules::toText(resumed);
        // The second run keeps the match as the first left it, before its own turn.
        const std::optional<SavedMatch> k = kept();
        ASSERT_TRUE(k.has_value());
        EXPECT_TRUE(k->state == atHandOver) << rules::toText(k->state) << "\n" << rules::toText(atHandOver);
        EXPECT_EQ(warnings(game->logs()), 0);
    }
};

TEST_F(ResumeTest, AMatchLeftInPlayGoesOnInTheNextRunWhereItStood) {
    ASSERT_NO_FATAL_FAILURE(startMatch("local", 4));
    watch.prepared = 1;  // the first turn was prepared as the seats were laid out
    ASSERT_EQ(gc().currentTurn, 0);

    removeSeat(3);  // green goes while blue is to roll: the kept hand-over gains the removal
    std::optional<SavedMatch> k = kept();
    ASSERT_TRUE(k.has_value());
    EXPECT_TRUE(k->state.seatOf(3).removed);
    EXPECT_EQ(k->state.playing, 3);
    EXPECT_EQ(k->state.turn, 0);

    // Blue's last piece runs home: blue finishes first.
    for (int n = 0; n < 3; ++n) place(piece("BLUE", n), 56);
    place(piece("BLUE", 3), 50);
    ASSERT_NO_FATAL_FAILURE(move(6));
    ASSERT_EQ(gc().winnerList.size(), 1u);
    expectKeptAsShown("blue home");
    ASSERT_NO_FATAL_FAILURE(move(6, 1));  // red brings out a piece and rolls again
    expectKeptAsShown("red out");
    ASSERT_NO_FATAL_FAILURE(move(4));
    expectKeptAsShown("red walks");
    ASSERT_EQ(gc().currentTurn, 2);  // handed to green, whose turn the next preparation passes over
    ASSERT_NO_FATAL_FAILURE(move(6, 2));  // yellow, past green
    expectKeptAsShown("yellow out");
    ASSERT_NO_FATAL_FAILURE(move(5));
    expectKeptAsShown("yellow walks");
    ASSERT_EQ(gc().matchState().ranked, 1);
    resumeInTheNextRun("With friends, 4 players");
    EXPECT_EQ(gc().totalPlayers, 2);
}

// Against the computer the board is turned to the player's colour; the computer's own moves are kept too.
TEST_F(ResumeTest, AMatchAgainstTheComputerGoesOnInTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(startMatch("computer", 3, "GREEN"));
    watch.prepared = 1;
    ASSERT_NO_FATAL_FAILURE(move(6, 2));
    expectKeptAsShown("the player's piece out");
    ASSERT_NO_FATAL_FAILURE(move(3));
    expectKeptAsShown("the player's piece walks");
    // The computers play on by themselves; stop at the hand-over back to the player.
    const int closedByThePlayer = watch.closed;
    ASSERT_TRUE(game->runUntil(
        [&] { return watch.closed > closedByThePlayer && watch.lastPrepared != 0 && gc().currentTurn == 0; }, 30));
    watch.prepared = 0;
    expectKeptAsShown("back to the player");
    resumeInTheNextRun("Against the computer, 3 players");
    EXPECT_EQ(GameObj::SelectedColor, "GREEN");
}

TEST_F(ResumeTest, LeavingOrEndingTheMatchForgetsIt) {
    struct Case {
        const char* name;
        const char* mode;
        int seats;
        std::function<void()> leave;
        bool newMatch;  // a new match is kept from its own first turn
    };
    const Case cases[] = {
        {"the last piece home against the computer", "computer", 2,
         [&] {
             for (int n = 0; n < 3; ++n) place(piece("BLUE", n), 56);
             place(piece("BLUE", 3), 50);
             roll(6);
             ASSERT_TRUE(game->runUntil([&] { return gc().gameOver(); }, 10));
         },
         false},
        {"the pause menu's Menu", "local", 3,
         [&] {
             ASSERT_TRUE(game->click("PauseButton"));
             game->stepSeconds(0.6);
             ASSERT_TRUE(game->click("PauseScreen/Menu"));
             EXPECT_FALSE(SavedMatch::kept(resume));
             game->stepSeconds(0.2);
             ASSERT_EQ(game->runtime().screenName(), "GameSelection");
             EXPECT_FALSE(resumeButton().activeSelf());
         },
         false},
        {"the pause menu's Restart", "local", 4,
         [&] {
             ASSERT_TRUE(game->click("PauseButton"));
             game->stepSeconds(0.6);
             ASSERT_TRUE(game->click("PauseScreen/Restart"));
             EXPECT_FALSE(SavedMatch::kept(resume));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resume.deleteAll();
        newRun(5);
        ASSERT_NO_FATAL_FAILURE(startMatch(c.mode, c.seats));
        watch.closed = 0;
        watch.prepared = 1;
        // A move made, so that what is kept is no longer a fresh match.
        ASSERT_NO_FATAL_FAILURE(move(6, 0));
        std::optional<SavedMatch> k = kept();
        ASSERT_TRUE(k.has_value());
        ASSERT_EQ(k->state.moves, 1);
        c.leave();
        game->stepSeconds(2);
        k = kept();
        ASSERT_EQ(k.has_value(), c.newMatch);
        if (k) {
            EXPECT_EQ(k->state.moves, 0);
            EXPECT_EQ(k->state.turns, 0);
            for (int seat = 1; seat <= 4; ++seat)
                for (const rules::PieceState& p : k->state.seatOf(seat).pieces) EXPECT_FALSE(p.out);
        }
    }
}

// The statistics of a match that a run left in play: taken up again, it goes
// on with the tally kept at its hand-over and counts once; not taken up, the
// next match started over it counts it as left.
TEST_F(ResumeTest, AKeptMatchCountsOnceResumedAndAsLeftWhenANewMatchReplacesIt) {
    struct Case {
        const char* what;
        bool resume;
        Statistics::Record expected;
    };
    const Case cases[] = {
        {"resumed and won", true, {1, 1, 0, 0, 1, 1, 0, 0, 2, 1, 1, "1"}},
        {"a new match started instead", false, {1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, "L"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resume.deleteAll();
        newRun(5);
        ASSERT_NO_FATAL_FAILURE(startMatch("computer", 2));
        watch.prepared = 1;
        ASSERT_NO_FATAL_FAILURE(move(6, 0));  // the player's six brings a piece out and rolls again
        std::optional<SavedMatch> k = kept();
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->tally, (Statistics::Tally{.rolls = 1, .sixes = 1, .made = 0, .suffered = 0}));

        newRun(77);  // the run ended in the middle of the match
        ASSERT_TRUE(game->loadScreen("GameSelection"));
        game->stepSeconds(0.1);
        if (c.resume) {
            ASSERT_TRUE(game->click("ModeButtons/ResumeButton"));
            ASSERT_TRUE(game->runUntil([&] { return GameController::_instance && !gc().playerColor.empty(); }, 2));
            gc().observer = &watch;
            EXPECT_EQ(gc().tally(), k->tally);
            for (int n = 1; n < 4; ++n) place(piece("BLUE", n), 56);
            place(piece("BLUE", 0), 50);
            watch.prepared = 1;
            ASSERT_NO_FATAL_FAILURE(roll(6));
            ASSERT_TRUE(game->runUntil([&] { return gc().gameOver(); }, 10));
        } else {
            ASSERT_NO_FATAL_FAILURE(startMatch("computer", 2));
            EXPECT_EQ(gc().tally(), Statistics::Tally{});
        }
        EXPECT_EQ(Statistics::of(Statistics::Mode::Computer, 2), c.expected);
        EXPECT_EQ(warnings(game->logs()), 0);
    }
}

TEST_F(ResumeTest, AKeptMatchThatDoesNotReadLeavesTheSelectionAsAlways) {
    resume.setString("match", "1 0 4 9");
    resume.setString("mode", "LocalMode");
    newRun(5);
    ASSERT_TRUE(game->loadScreen("GameSelection"));
    game->stepSeconds(0.2);
    ASSERT_NE(GameSelectionController::_instance, nullptr);
    EXPECT_FALSE(resumeButton().activeSelf());
    EXPECT_EQ(warnings(game->logs()), 1);
    EXPECT_TRUE(game->logs().contains("saved match: "));
    EXPECT_TRUE(resume.values().empty());
    // The modes work as ever.
    EXPECT_TRUE(game->click("ModeButtons/LocalButton"));
}

}  // namespace
