// A computer seat's move: which piece, then the move itself. The rules choose;
// this file walks the answer.
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"
#include "rules/Rules.h"

int GameController::SelectPieceViaGA(const std::string& color) {
    const int turn = rules::turnOfSeat(numOfPlayer, seatOfColour(color));
    const rules::Candidates candidates = rules::computerCandidates(matchState(), turn, diceNum);
    if (candidates.count == 0) return 0;
    if (candidates.count == 1) return candidates.piece[0];
    std::vector<PlayerController*> pieces;
    for (int i = 0; i < candidates.count; ++i) pieces.push_back(seatPieces(color)[size_t(candidates.piece[size_t(i)])]);
    genericAlgo->initGenericAlgorithm(pieces);
    return genericAlgo->getBestPlayerPieceToMove();
}

bool GameController::movePlayerViaComputer(int pieceNum, int number, const std::string& color) {
    const int turn = rules::turnOfSeat(numOfPlayer, seatOfColour(color));
    const rules::Move move = rules::computerMove(matchState(), turn, pieceNum, number);
    PlayerController* piece = move.kind == rules::MoveKind::Pass ? nullptr : seatPieces(color)[size_t(move.piece)];
    if (!piece) {
        playerAnimationCompleted(nullptr);
        return true;
    }
    ++movesStarted_;
    if (observer) observer->onMoveStarted(*piece);
    if (move.kind == rules::MoveKind::Enter) setPlayerToOrigin(piece);
    else calculatePlayerScore(piece, 1);
    return true;
}
