// A computer seat's move: which piece, then the move itself.
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"

int GameController::SelectPieceViaGA(const std::string& color) {
    std::vector<PlayerController*> candidates;
    for (PlayerController* p : seatPieces(color))
        if (p->activated && !p->atFinalHome && p->score + diceNum <= 56) candidates.push_back(p);
    if (candidates.empty()) return 0;
    if (candidates.size() == 1) return candidates[0]->pieceNumber;
    genericAlgo->initGenericAlgorithm(candidates);
    return genericAlgo->getBestPlayerPieceToMove();
}

bool GameController::movePlayerViaComputer(int pieceNum, int number, const std::string& color) {
    const std::vector<PlayerController*>& pieces = seatPieces(color);
    if (number == 6) {
        for (PlayerController* p : pieces) {
            if (!p->activated) {
                // A six always brings out the first piece still in the yard.
                if (observer) observer->onMoveStarted(*p);
                setPlayerToOrigin(p);
                return true;
            }
        }
    }
    bool anyOut = false, anyCanMove = false;
    for (PlayerController* p : pieces) {
        anyOut = anyOut || p->activated;
        anyCanMove = anyCanMove || (p->activated && p->score + number <= 56);
    }
    if (!anyOut || (number != 6 && !anyCanMove)) {
        playerAnimationCompleted(nullptr);
        return true;
    }
    PlayerController* chosen = pieceNum >= 0 && size_t(pieceNum) < pieces.size() ? pieces[size_t(pieceNum)] : nullptr;
    if (chosen && chosen->activated && chosen->score + number <= 56) {
        if (observer) observer->onMoveStarted(*chosen);
        calculatePlayerScore(chosen, 1);
    } else {
        playerAnimationCompleted(nullptr);
    }
    return true;
}
