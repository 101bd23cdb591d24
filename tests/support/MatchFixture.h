#pragma once
// A match screen laid out and ready for its first roll, with helpers to put
// pieces where a test needs them.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "session/GameObj.h"

namespace ludo::testing {

// The session as the selection screen leaves it for a match of this mode, seats and colour.
inline void setUpSession(const std::string& mode, int seats, const std::string& colour = "BLUE") {
    GameObj::setPlayerData();
    GameObj::numOfPlayers = seats;
    GameObj::numOfComPlayers = seats - 1;
    GameObj::SelectedColor = colour;
    GameObj::isComputerMode = mode == "computer";
    GameObj::modeSelected = mode == "computer" ? "ComputerMode" : "LocalMode";
}

// Puts a piece at a score (-1: back in its yard), keeping the square lists
// right, and lays the squares out as the end of a move would.
inline void placePiece(GameController& gc, PlayerController& p, int score) {
    for (size_t i = 0; i < gc.tiles.size(); ++i) std::erase(gc.piecesToChangeOn(int(i)), &p);
    p.activated = score >= 0;
    p.score = std::max(0, score);
    p.isAtFinalPath = score >= 51;
    p.atFinalHome = score == 56;
    p.boardPoint = p.expectedSquare();
    gc.piecesToChangeOn(p.boardPoint).push_back(&p);
    p.object().setPosition(gc.tiles[size_t(p.boardPoint)]->position());
    gc.CheckTilesContainsMorePlayer();
}

class MatchFixture : public ::testing::Test {
protected:
    TestGame game{{.seed = 5}};

    // Sets up the session and loads the match; the seats are laid out 0.1 s later.
    void startMatch(const std::string& mode, int seats, const std::string& colour = "BLUE") {
        setUpSession(mode, seats, colour);
        ASSERT_TRUE(game.loadScreen("LudoBoard"));
        game.stepSeconds(0.1);
        ASSERT_FALSE(gc().playerColor.empty());
    }

    GameController& gc() { return *GameController::_instance; }
    PlayerController& piece(const std::string& colour, int n) { return *gc().getPlayer(n, colour); }
    TileController& tile(int i) { return gc().tile(i); }

    // Puts a piece at a score (-1: back in its yard), as placePiece does.
    void place(PlayerController& p, int score) { placePiece(gc(), p, score); }

    // Makes the current turn's value `v` and rolls it as the seat would.
    void roll(int v) {
        gc().diceNum = v;
        DiceController& die = dieOfTurn();
        if (gc().isComputer && gc().currentTurn != 0) {
            game.runUntil([&] { return gc().turnHandedOver(); }, 2);
            return;
        }
        ASSERT_TRUE(game.tap(*die.animController));
        game.runUntil([&] { return gc().turnHandedOver(); }, 2);
    }

    DiceController& dieOfTurn() {
        int seat = GameController::seatOfColour(gc().playerColor[size_t(gc().currentTurn)]);
        return *gc().dices[size_t(seat - 1)]->get<DiceController>();
    }

    // Runs until the next turn has been prepared (its value drawn).
    void untilNextTurn(double maxSeconds = 30) {
        struct Watch : MatchObserver {
            bool seen = false;
            void onTurnPrepared(int) override { seen = true; }
        } watch;
        gc().observer = &watch;
        game.runUntil([&] { return watch.seen; }, maxSeconds);
        gc().observer = nullptr;
        ASSERT_TRUE(watch.seen);
    }
};

}  // namespace ludo::testing
