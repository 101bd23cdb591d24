// The board checker that autoplay relies on catches each kind of broken board.
#include "MatchFixture.h"
#include "match/Invariants.h"

namespace {

using ludo::testing::MatchFixture;

// checkBoardInvariants() returns an empty string for a sound board and otherwise a text naming the
// broken rule. With two seats, BLUE and GREEN are in play.
class InvariantsTest : public MatchFixture {
protected:
    void SetUp() override { startMatch("local", 2); }
};

TEST_F(InvariantsTest, AFreshAndAPlayedBoardAreSound) {
    EXPECT_EQ(checkBoardInvariants(gc()), "");
    // The three scores cover the track (20), the home column (53) and the final home (56).
    place(piece("BLUE", 0), 20);
    place(piece("GREEN", 1), 53);
    place(piece("GREEN", 2), 56);
    EXPECT_EQ(checkBoardInvariants(gc()), "");
}

TEST_F(InvariantsTest, EachBrokenRuleIsNamed) {
    struct Case {
        const char* what;
        std::function<void(PlayerController&)> breakIt;
        const char* expected;
    };
    // Each case breaks one thing on a piece at score 20. BLUE starts on square 0, so that is
    // square 20, and a boardPoint of 21 no longer agrees with the score.
    const std::vector<Case> cases = {
        {"listed twice", [&](PlayerController& p) { tile(p.boardPoint).listOfPlayer.push_back(&p); }, "listed 2 times"},
        {"listed nowhere", [&](PlayerController& p) { tile(p.boardPoint).listOfPlayer.clear(); }, "listed 0 times"},
        {"square off its score", [&](PlayerController& p) { p.boardPoint = 21; }, "does not lead"},
        {"score past home", [&](PlayerController& p) { p.score = 57; }, "out of range"},
        {"home flag without the score", [&](PlayerController& p) { p.atFinalHome = true; }, "final-home flag"},
        {"listed on the wrong square",
         [&](PlayerController& p) {
             // Taken off its own square first, so the piece is still listed exactly once and only
             // the place is wrong.
             std::erase(tile(p.boardPoint).listOfPlayer, &p);
             tile(3).listOfPlayer.push_back(&p);
         },
         "listed on square 3"},
    };
    for (const Case& c : cases) {
        PlayerController& p = piece("BLUE", 1);
        place(p, 20);
        // The board must be sound before the break, or the message could come from an earlier
        // case.
        ASSERT_EQ(checkBoardInvariants(gc()), "");
        c.breakIt(p);
        std::string broken = checkBoardInvariants(gc());
        EXPECT_NE(broken.find(c.expected), std::string::npos) << c.what << ": " << broken;
        p.atFinalHome = false;  // put it right for the next case (place() mends the lists)
        place(p, 20);
    }
}

TEST_F(InvariantsTest, ASeatOutOfPlayMustStayOffTheBoard) {
    PlayerController& red = piece("RED", 0);  // two seats: RED is not in play
    // Pieces of unused seats still exist, so listing one on a square is enough to break the rule.
    tile(red.homeAt).listOfPlayer.push_back(&red);
    EXPECT_NE(checkBoardInvariants(gc()).find("not in play"), std::string::npos);
}

}  // namespace
