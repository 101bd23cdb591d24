// Laying out the seats for each mode.
#include "MatchFixture.h"
#include "scene/Image.h"

namespace {

using ludo::testing::MatchFixture;

// Each test sets up a match, mostly through the fixture's startMatch, and then reads back what the
// screen shows. The helpers here fetch scene objects by path, and a seat is a number from 1 to 4
// in those paths. Two colours are in play throughout: the board colour, which names a seat's
// pieces and fills playerColor, and the shown colour, which fills playColor and the pictures.
// piece() takes the board colour even when the pieces look different.
class SetupTest : public MatchFixture {
protected:
    std::string picture(const std::string& path) { return game.get(path).get<rt::Image>()->picture.id; }
    std::string label(int seat) { return game.get("PlayerNames/Player" + std::to_string(seat) + "Text").get<rt::Text>()->text; }
    // Takes the board colour and gives the picture shown, so the two may differ: pieceLook("BLUE")
    // is "pieces/green" once the player has chosen green. Piece 0 stands for its whole set.
    std::string pieceLook(const std::string& colour) { return piece(colour, 0).object().child("Player")->get<rt::Image>()->picture.id; }
    std::string corner(int seat) { return picture("Board/Layout/layout" + std::to_string(seat)); }
};

// With two seats the players sit opposite each other, on seats 1 and 3, so label 3 and not label 2
// names the computer. The corners keep the board's cycle blue, red, green, yellow but begin it at
// the chosen colour: green, yellow, blue, red for seats 1 to 4.
TEST_F(SetupTest, ComputerTwoSeatsTurnsTheBoardToTheChosenColour) {
    startMatch("computer", 2, "GREEN");
    EXPECT_EQ(gc().playerColor, (std::vector<std::string>{"BLUE", "GREEN"}));
    EXPECT_EQ(gc().playColor, (std::vector<std::string>{"GREEN", "BLUE"}));
    EXPECT_EQ(pieceLook("BLUE"), "pieces/green");
    EXPECT_EQ(pieceLook("GREEN"), "pieces/blue");
    EXPECT_EQ(label(1), "YOU");
    EXPECT_EQ(label(3), "COMPUTER");
    EXPECT_EQ(corner(1), "board/corner_green");
    EXPECT_EQ(corner(2), "board/corner_yellow");
    EXPECT_EQ(corner(3), "board/corner_blue");
    EXPECT_EQ(corner(4), "board/corner_red");
    // bgHubs counts from 0, so index 1 is the empty seat 2 and index 2 is the computer's seat 3.
    EXPECT_FALSE(gc().bgHubs[1]->activeSelf());
    EXPECT_TRUE(gc().bgHubs[2]->activeSelf());
}

TEST_F(SetupTest, ComputerThreeSeatsLeavesSeatFourOutButColoursItsCorner) {
    startMatch("computer", 3, "YELLOW");
    EXPECT_EQ(gc().playColor, (std::vector<std::string>{"YELLOW", "BLUE", "RED"}));
    EXPECT_EQ(label(1), "YOU");
    EXPECT_EQ(label(2), "COMPUTER 1");
    EXPECT_EQ(label(3), "COMPUTER 2");
    EXPECT_EQ(label(4), "");
    EXPECT_EQ(corner(4), "board/corner_green");
    // YELLOW here is the board colour of seat 4, which is out. The player's own pieces look yellow
    // but are still found under BLUE.
    EXPECT_FALSE(piece("YELLOW", 0).object().activeSelf());
    EXPECT_FALSE(gc().bgHubs[3]->activeSelf());
    // Hiding the piece is not enough: its yard square must not list it either, or the tile would
    // still count a piece that is not playing.
    EXPECT_TRUE(tile(piece("YELLOW", 0).homeAt).listOfPlayer.empty());
}

TEST_F(SetupTest, ComputerFourSeatsInBlueShowsTheBoardColours) {
    startMatch("computer", 4, "BLUE");
    // Blue is the board colour of seat 1, so choosing it turns nothing and both lists agree entry
    // by entry.
    EXPECT_EQ(gc().playColor, gc().playerColor);
    EXPECT_EQ(label(4), "COMPUTER 3");
    EXPECT_EQ(picture("Hud/BGHud2/Hud"), "hud/red");
}

TEST_F(SetupTest, LocalTwoSeatsShowTheChosenRecords) {
    // Only the first two records are written over. They go to the turns in order, so the second
    // record lands on seat 3, not on seat 2.
    GameObj::setPlayerData();
    GameObj::playerData[0] = {"A", "RED"};
    GameObj::playerData[1] = {"B", "YELLOW"};
    startMatch("local", 2);
    EXPECT_EQ(gc().playerColor, (std::vector<std::string>{"BLUE", "GREEN"}));
    EXPECT_EQ(gc().playColor, (std::vector<std::string>{"RED", "YELLOW"}));
    EXPECT_EQ(pieceLook("BLUE"), "pieces/red");
    EXPECT_EQ(pieceLook("GREEN"), "pieces/yellow");
    EXPECT_EQ(label(1), "A");
    EXPECT_EQ(label(3), "B");
    EXPECT_EQ(picture("Hud/BGHud1/Hud"), "hud/red");
    EXPECT_EQ(picture("Hud/BGHud3/Hud"), "hud/yellow");
    EXPECT_EQ(corner(2), "board/corner_green");  // records 3 and 4 colour the empty corners
    EXPECT_EQ(corner(4), "board/corner_yellow");
}

TEST_F(SetupTest, EveryPieceInPlayStartsInItsYardWithoutAMarker) {
    startMatch("local", 4);
    for (const std::string& c : GameObj::COLORS) {
        for (int n = 0; n < 4; ++n) {
            PlayerController& p = piece(c, n);
            EXPECT_TRUE(p.object().activeSelf());
            EXPECT_FALSE(p.object().child("Indicator")->activeSelf());
            EXPECT_FALSE(p.enabled());
            // The list must hold exactly this one piece, so two pieces sharing a yard square fail
            // here just as a missing one does.
            EXPECT_EQ(tile(p.homeAt).listOfPlayer, std::vector<PlayerController*>{&p});
        }
    }
    EXPECT_EQ(GameObj::screenName, "LudoScreen");
    EXPECT_EQ(gc().totalPlayers, 4);
}

// The server lays an online match out when it starts it; until then the board stays bare.
TEST_F(SetupTest, AnOnlineMatchWaitsForTheServersSetUp) {
    GameObj::isOnline = true;
    GameObj::modeSelected = "OnlineMode";
    // Loads the board directly instead of through startMatch, then lets two seconds pass, so that
    // a layout begun late by the screen itself would show up too.
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    game.stepSeconds(2);
    EXPECT_TRUE(gc().pauseBtn->activeSelf()) << "it offers leaving";
    EXPECT_FALSE(gc().removePlayerBtn->activeSelf());
    EXPECT_TRUE(gc().playerColor.empty());
    for (rt::Object* p : gc().Player1) EXPECT_FALSE(p->activeSelf());
    for (rt::Object* d : gc().dices) EXPECT_FALSE(d->activeSelf());
}

TEST_F(SetupTest, TheScreenStartsWithItsOverlaysClosed) {
    startMatch("computer", 2);
    // Closed means both inactive and shrunk to nothing: an overlay that is hidden but left at full
    // width fails the second check.
    for (rt::Object* o : {gc().pauseScreen, gc().gameOverScreen, gc().removePlayerScreen, gc().removePlayerPopup}) {
        EXPECT_FALSE(o->activeSelf()) << o->name();
        EXPECT_EQ(o->localScale.x, 0) << o->name();
    }
    EXPECT_TRUE(gc().pauseBtn->activeSelf());
}

// Only an edited store or a caller can ask for such a count; the board stays
// empty, no die is offered and nothing reads past the seat tables.
TEST_F(SetupTest, ASeatCountOutsideTwoToFourGivesNoTurnOrderAndAWarning) {
    for (const char* mode : {"computer", "local"}) {
        // 0 and 1 lie below the smallest count that can be laid out, and 5 is the first one above
        // the largest.
        for (int seats : {0, 1, 5}) {
            // Cleared in each round, so the warning found below must come from this load and not
            // from an earlier one.
            game.logs().clear();
            GameObj::setPlayerData();
            GameObj::numOfPlayers = seats;
            GameObj::isComputerMode = mode == std::string("computer");
            GameObj::modeSelected = GameObj::isComputerMode ? "ComputerMode" : "LocalMode";
            ASSERT_TRUE(game.loadScreen("LudoBoard"));
            // Two seconds give a delayed first turn time to show a die, which the checks below
            // would then catch.
            game.stepSeconds(2);
            EXPECT_TRUE(gc().playerColor.empty()) << mode << " " << seats;
            EXPECT_TRUE(gc().playColor.empty()) << mode << " " << seats;
            EXPECT_TRUE(game.logs().contains("cannot lay out " + std::to_string(seats) + " seats")) << mode << " " << seats;
            for (const std::string& colour : GameObj::COLORS) EXPECT_FALSE(piece(colour, 0).object().activeSelf());
            for (rt::Object* die : gc().dices) {
                EXPECT_FALSE(die->activeSelf());
                EXPECT_FALSE(die->get<DiceController>()->animController->activeSelf());
            }
        }
    }
}

}  // namespace
