#pragma once
// One piece: where it is, how far it has walked, and its tap handler.
#include <cstdint>
#include <string>

#include "input/Focusable.h"
#include "rules/Board.h"
#include "scene/Component.h"

class GameController;

class PlayerController : public rt::Component, public rt::Focusable {
public:
    int32_t playerNumber = 0;      // seat 1..4
    int32_t boardPoint = 0;        // square it stands on
    int32_t homeAt = 0;            // its own yard square
    int32_t startAt = 0;
    int32_t finalHomeStartAt = 0;
    int32_t finalHomeAt = 0;
    int32_t score = 0;             // 0 on the start square .. 56 in the final box
    int32_t playerTotalmoves = 0;  // kept for screen content; unused
    int32_t pieceNumber = 0;       // 0..3 within its seat
    bool activated = false;
    bool isComputerPlayer = false;
    bool atFinalHome = false;
    bool isAtFinalPath = false;
    int32_t playerTotalMoves = 0;  // piece 0 only: the seat's roll counter for the forced six
    std::string color;
    GameController* gameController = nullptr;

    // The path rule: the square this piece stands on at `score` once out of
    // its yard (0..50 the track from its start square, 51..55 its home
    // column, 56 its final box).
    int squareAtScore(int s) const { return rules::squareAtScore(playerNumber, s); }
    // Where the path rule puts this piece now: its yard square until it is out.
    int expectedSquare() const { return activated ? squareAtScore(score) : homeAt; }

    // Pieces take no taps until they are marked as movable.
    void start() override { setEnabled(false); }
    // Only a movable piece's picture takes taps, so a piece standing on top of
    // it on a shared square does not swallow the finger meant for it.
    void onEnable() override { takeTaps(true); }
    void onDisable() override { takeTaps(false); }
    void setGameController(GameController* controller) { gameController = controller; }
    bool onTap(const rt::Tap& tap) override;

    // From the keyboard: a marked piece, while nothing is open over the board,
    // ranks above the buttons, so the keys choose between pieces; its label
    // is its number within its seat (1..4), as its name has it.
    bool focusable() const override;
    int focusRank() const override { return 1; }
    rt::Rect focusRect() const override;
    float focusRoundness() const override { return 0.5f; }
    std::string focusLabel() const override { return std::to_string(pieceNumber + 1); }
    // What a tap on its picture does.
    void press() override;

private:
    void takeTaps(bool on);
};
