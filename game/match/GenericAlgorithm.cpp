#include "match/GenericAlgorithm.h"

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"

void GenericAlgorithm::initGenericAlgorithm(std::vector<PlayerController*> ActivePlayer) {
    activePlayers = std::move(ActivePlayer);
    isKilling = false;
    isWin = false;
}

int GenericAlgorithm::getBestPlayerPieceToMove() {
    int best = -10;
    PlayerController* chosen = activePlayers.front();
    for (PlayerController* c : activePlayers) {
        int e = calculateScore(c);
        if (e > best) {
            chosen = c;
            best = calculateScore(c);  // evaluated again, as the rule is written: the flags make it 0
        }
    }
    return chosen->pieceNumber;
}

int GenericAlgorithm::calculateScore(PlayerController* p) {
    if (isKilling || isWin) return 0;
    if (p->atFinalHome) return -9;
    GameController& gc = *gameController;
    const int d = gc.diceNum, s = p->score, b = p->boardPoint;
    const int L = (b + d) % 52;
    auto firstOn = [&](int square) -> PlayerController* {
        auto& list = gc.tile(square).listOfPlayer;
        return list.empty() ? nullptr : list.front();
    };
    int v = 0;
    if (PlayerController* f = firstOn(L); f && !gc.tile(L).isStop && f->playerNumber != p->playerNumber && !p->isAtFinalPath) {
        v = 6;
        isKilling = true;
    }
    if (s + d > 56) return -7;
    if (s + d >= 51 && s + d <= 55 && gc.tile(L).isHomePath) {
        v += 4;
        isWin = true;
    }
    bool landsSafe = false;
    if (gc.tile(L).isStop && s > 0) {
        v += 3;
        landsSafe = true;
    }
    if (!gc.tile(b).isStop) {
        for (int i = 0; i <= 6; ++i) {
            if (s + d + i > 49) continue;
            int sq = (b + d + i) % 52;
            PlayerController* f = firstOn(sq);
            if (!gc.tile(sq).isStop && f && f->playerNumber != p->playerNumber && !landsSafe) v += 1;
        }
    }
    if (!isKilling && !isWin) {
        for (int k = 0; k <= 6; ++k) {
            if (landsSafe || s + d > 49) continue;
            int sq = ((b + d - k) % 52 + 52) % 52;
            PlayerController* f = firstOn(sq);
            if (f && f->color != p->color) v -= k;
        }
    }
    return v + (s > 0 ? 1 : 0);
}
