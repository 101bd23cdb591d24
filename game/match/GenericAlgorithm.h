#pragma once
// The computer's choice of piece: a fixed score per candidate that looks a
// few squares ahead of and behind its landing square.
#include <vector>

#include "scene/Component.h"

class GameController;
class PlayerController;

class GenericAlgorithm : public rt::Component {
public:
    std::vector<PlayerController*> activePlayers;
    GameController* gameController = nullptr;
    bool isKilling = false;
    bool isWin = false;

    void setGameControllerReference(GameController* controller) { gameController = controller; }
    // Starts a selection over `ActivePlayer`, clearing the flags.
    void initGenericAlgorithm(std::vector<PlayerController*> ActivePlayer);
    // pieceNumber of the chosen candidate.
    int getBestPlayerPieceToMove();
    // Score of one candidate; may set isKilling or isWin, after which every
    // later evaluation of the selection scores 0.
    int calculateScore(PlayerController* p);
};
