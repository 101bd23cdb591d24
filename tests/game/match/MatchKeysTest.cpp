// The match from the keyboard: Space rolls the player's die, the arrows and
// Tab move between the marked pieces, a digit or Enter moves one, P pauses.
#include <algorithm>

#include "MatchFixture.h"
#include "match/MatchKeys.h"
#include "scene/FrameAnimator.h"

namespace {

using ludo::testing::MatchFixture;
using rt::Key;

class MatchKeysTest : public MatchFixture {
protected:
    rt::KeyFocus& focus() { return game.runtime().keyFocus(); }
    rt::FrameAnimator& tumble(int seat) { return *gc().dices[size_t(seat - 1)]->get<DiceController>()->animController->get<rt::FrameAnimator>(); }
    int sounds(const std::string& clip) {
        auto s = game.soundsPlayed();
        return int(std::count(s.begin(), s.end(), clip));
    }
    int dieSounds() { return sounds("dice"); }
    bool marked(PlayerController& p) { return p.enabled() && p.object().child("Indicator")->activeSelf(); }
    // The piece the ring is on, as "BLUE_3"; empty for none or for anything else.
    std::string focusedPiece() {
        rt::Component* c = focus().focused();
        return c && dynamic_cast<PlayerController*>(c) ? c->object().name() : "";
    }
    // Rolls `v` for the seat to move with Space, and waits for the value to be handed over.
    void rollByKey(int v) {
        gc().diceNum = v;
        game.hitKey(Key::Space);
        ASSERT_TRUE(game.runUntil([&] { return gc().turnHandedOver(); }, 2));
    }
};

// Whose die Space rolls: the seat to move's, when a person plays it and its
// die waits for a tap that could reach it.
TEST_F(MatchKeysTest, SpaceOrEnterRollsOnlyAPersonsWaitingDie) {
    struct Case {
        const char* what;
        const char* mode;
        Key key;
        int turn;       // the seat to move, by turn index
        bool paused;
        bool rolls;
    };
    const Case cases[] = {
        {"the player against the computer, Space", "computer", Key::Space, 0, false, true},
        {"the player against the computer, Enter", "computer", Key::Enter, 0, false, true},
        {"a computer's turn", "computer", Key::Space, 1, false, false},
        {"a local player's turn", "local", Key::Space, 2, false, true},
        {"under the pause screen", "computer", Key::Space, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startMatch(c.mode, 4);
        if (c.turn != 0) {
            gc().currentTurn = c.turn;
            gc().setDice();  // the turn prepared as it is when it comes round
        }
        if (c.paused) {
            gc().ShowPauseScreen();
            game.stepSeconds(0.5);
        }
        const int seat = GameController::seatOfColour(gc().playerColor[size_t(c.turn)]);
        // A computer's die rolls itself 0.1 s after its turn is prepared: the key goes before that.
        game.sound().clear();
        game.hitKey(c.key);
        EXPECT_EQ(tumble(seat).isPlaying(), c.rolls);
        game.stepSeconds(1);
        const int expected = c.rolls ? 1 : c.turn == 1 ? 1 : 0;  // the computer's own roll sounds once
        EXPECT_EQ(dieSounds(), expected) << "a key that rolls rolls once; one that may not roll adds no roll";
        EXPECT_EQ(gc().turnHandedOver(), c.rolls || (c.turn == 1 && !c.paused));
    }
}

TEST_F(MatchKeysTest, SpaceDuringTheTumbleOrAfterTheRollDoesNothingMore) {
    startMatch("computer", 4);
    place(piece("BLUE", 0), 10);
    place(piece("BLUE", 1), 20);
    game.sound().clear();
    gc().diceNum = 3;
    game.hitKey(Key::Space);
    ASSERT_TRUE(tumble(1).isPlaying());
    game.hitKey(Key::Space);  // mid-tumble
    ASSERT_TRUE(game.runUntil([&] { return gc().turnHandedOver(); }, 2));
    game.hitKey(Key::Space);  // the pieces are marked: the value is in play
    EXPECT_EQ(dieSounds(), 1);
    EXPECT_TRUE(marked(piece("BLUE", 0)));
    EXPECT_EQ(piece("BLUE", 0).score, 10);
    EXPECT_EQ(piece("BLUE", 1).score, 20);
}

// Enter pressed while the player's die cannot take it (a computer's turn,
// the tumble) presses nothing and leaves the ring off the buttons: the
// player's next Enter still rolls, and does not pause.
TEST_F(MatchKeysTest, AnEnterTheDieCouldNotTakeLeavesTheNextOneToRoll) {
    const char* const cases[] = {"during a computer's turn", "twice, the second during the tumble"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        startMatch("computer", 2);
        if (c == cases[0]) {
            gc().currentTurn = 1;
            gc().setDice();
            game.hitKey(Key::Enter);
        } else {
            gc().diceNum = 3;  // nothing out: a pass, and the computer's turn follows
            game.hitKey(Key::Enter);
            ASSERT_TRUE(tumble(1).isPlaying());
            game.hitKey(Key::Enter);
        }
        EXPECT_EQ(focus().focused(), nullptr) << "the ring stays off the buttons";
        ASSERT_TRUE(game.runUntil([&] { return gc().currentTurn == 1; }, 5));
        ASSERT_TRUE(game.runUntil([&] { return gc().currentTurn == 0 && !gc().turnHandedOver(); }, 30));
        game.stepSeconds(0.5);
        gc().diceNum = 2;
        game.hitKey(Key::Enter);
        EXPECT_EQ(GameObj::screenName, "LudoScreen") << "Enter did not pause";
        EXPECT_TRUE(tumble(1).isPlaying()) << "Enter rolled the player's die";
    }
}

// The marked pieces are numbered as the player sees them: 1 to 4 within the
// seat. A digit moves the marked piece with that number; a digit of a piece
// that may not move does nothing.
TEST_F(MatchKeysTest, ADigitMovesTheMarkedPieceWithThatNumber) {
    struct Case {
        std::vector<Key> keys;
        int moved;  // piece index 0..3 that moves; -1 for none
    };
    const Case cases[] = {
        {{Key::Digit2}, 1},
        {{Key::Digit4}, 3},
        {{Key::Digit1, Key::Digit3}, -1},  // in the yard, with a three: not marked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        startMatch("computer", 4);
        place(piece("BLUE", 1), 10);
        place(piece("BLUE", 3), 20);
        rollByKey(3);
        ASSERT_TRUE(marked(piece("BLUE", 1)));
        ASSERT_TRUE(marked(piece("BLUE", 3)));
        for (Key k : c.keys) game.hitKey(k);
        game.stepSeconds(1.5);
        EXPECT_EQ(piece("BLUE", 1).score, c.moved == 1 ? 13 : 10);
        EXPECT_EQ(piece("BLUE", 3).score, c.moved == 3 ? 23 : 20);
        EXPECT_FALSE(piece("BLUE", 0).activated);
        EXPECT_FALSE(piece("BLUE", 2).activated);
        EXPECT_EQ(marked(piece("BLUE", 1)), c.moved < 0) << "still waiting for the player's choice";
    }
}

TEST_F(MatchKeysTest, TheArrowsAndTabMoveBetweenTheMarkedPiecesAndEnterMovesTheFocusedOne) {
    startMatch("computer", 4);
    rollByKey(6);  // every piece in the yard: all four marked
    game.stepFrames(1);
    // The yard's pieces stand two by two: 1 and 2 above, 3 and 4 below.
    EXPECT_EQ(focusedPiece(), "BLUE_1") << "the ring goes to the pieces once they are marked";
    std::vector<std::string> seen;
    for (Key k : {Key::Right, Key::Right, Key::Down, Key::Left, Key::Tab, Key::BackTab, Key::Up}) {
        game.hitKey(k);
        seen.push_back(focusedPiece());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"BLUE_2", "BLUE_3", "BLUE_4", "BLUE_3", "BLUE_4", "BLUE_3", "BLUE_2"}));
    EXPECT_EQ(GameObj::screenName, "LudoScreen") << "the pause button is not among the pieces";
    game.hitKey(Key::Enter);
    game.stepSeconds(0.5);
    EXPECT_TRUE(piece("BLUE", 1).activated);
    for (int n : {0, 2, 3}) EXPECT_FALSE(piece("BLUE", n).activated) << n;
    EXPECT_EQ(focusedPiece(), "") << "no piece waits any more";
}

TEST_F(MatchKeysTest, PPausesAndPAgainResumes) {
    startMatch("computer", 4);
    game.hitKey(Key::P);
    game.stepSeconds(1);
    EXPECT_EQ(GameObj::screenName, "PauseScreen");
    EXPECT_EQ(game.runtime().clock().timeScale(), 0.f);
    EXPECT_EQ(sounds("click"), 1) << "the pause button's click, as a tap on it";
    game.hitKey(Key::P);
    game.stepSeconds(1);
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
    EXPECT_EQ(game.runtime().clock().timeScale(), 1.f);
    // Escape, the back key, closes it too.
    game.hitKey(Key::P);
    game.stepSeconds(1);
    ASSERT_EQ(GameObj::screenName, "PauseScreen");
    game.hitKey(Key::Back);
    game.stepSeconds(1);
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
}

}  // namespace
