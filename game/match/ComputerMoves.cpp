// A computer seat's move: which piece, then the move itself. The rules choose;
// this file walks the answer.
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"
#include "rules/Expert.h"
#include "rules/Rules.h"

namespace {

// The level the seat of turn index `turn` plays at.
rules::Level levelOf(const GameController& gc, int turn) {
    if (turn >= 0 && size_t(turn) < gc.seatLevels.size()) return rules::Level(gc.seatLevels[size_t(turn)]);
    return GameObj::computerLevel == 1 ? rules::Level::Expert : rules::Level::Normal;
}

}  // namespace

int GameController::SelectPieceViaGA(const std::string& color) {
    const int turn = rules::turnOfSeat(numOfPlayer, seatOfColour(color));
    if (levelOf(*this, turn) == rules::Level::Expert) {
        rules::MatchState state = matchState();
        state.turn = int8_t(turn);
        state.value = int8_t(diceNum);
        return rules::expertMove(state).piece;  // -1: nothing moves
    }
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
    rules::Move move;
    if (levelOf(*this, turn) == rules::Level::Expert) {
        // The Expert's pick is its move as it stands: a six may walk a piece
        // though another waits in the yard, and a yard piece comes out.
        rules::MatchState state = matchState();
        state.turn = int8_t(turn);
        state.value = int8_t(number);
        const rules::Candidates legal = rules::movablePieces(state, turn, number);
        for (int i = 0; i < legal.count; ++i)
            if (legal.piece[size_t(i)] == pieceNum) move = rules::moveOf(state, pieceNum);
    } else {
        move = rules::computerMove(matchState(), turn, pieceNum, number);
    }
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
