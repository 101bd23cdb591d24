/*
 * Chooses a computer seat's piece by giving the rules the match as it stands, the candidates and
 * the rolled value. initGenericAlgorithm has to run before each selection: it sets the candidates
 * and clears the two flags, which both scoring methods pass to the rules and store again, so one
 * evaluation affects the next.
 */
#include "match/GenericAlgorithm.h"

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "rules/Rules.h"

namespace {

rules::PieceId idOf(const PlayerController& p) { return {int8_t(p.playerNumber), int8_t(p.pieceNumber)}; }

}  // namespace

void GenericAlgorithm::initGenericAlgorithm(std::vector<PlayerController*> ActivePlayer) {
    activePlayers = std::move(ActivePlayer);
    isKilling = false;
    isWin = false;
}

int GenericAlgorithm::getBestPlayerPieceToMove() {
    // The list must not be empty, and its pieces must share one seat, since the first one decides
    // whose turn index is scored.
    const PlayerController& first = *activePlayers.front();
    rules::Candidates candidates;
    for (PlayerController* c : activePlayers)
        if (candidates.count < rules::kPiecesPerSeat) candidates.piece[size_t(candidates.count++)] = int8_t(c->pieceNumber);
    rules::ScoreFlags flags{isKilling, isWin};
    const rules::MatchState state = gameController->matchState();
    const int piece = rules::bestCandidate(state, rules::turnOfSeat(state.seats, first.playerNumber), candidates,
                                           gameController->diceNum, flags);
    isKilling = flags.killing;
    isWin = flags.win;
    return piece;
}

int GenericAlgorithm::calculateScore(PlayerController* p) {
    rules::ScoreFlags flags{isKilling, isWin};
    const int score = rules::candidateScore(gameController->matchState(), idOf(*p), gameController->diceNum, flags);
    isKilling = flags.killing;
    isWin = flags.win;
    return score;
}
