// The rhythm of a match: marking the seat to move, drawing its value, the
// roll, and handing the value to the move logic.
#include <cstdlib>

#include "core/Runtime.h"
#include "match/BGHudController.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "scene/Image.h"

DiceController& GameController::diceOf(int seat) const { return *dices[size_t(seat - 1)]->get<DiceController>(); }

void GameController::markSeat(int n) {
    if (!cached_) cacheComponents();
    auto& tw = runtime().tweens();
    if (rt::Image* img = cornerGlow_[size_t(n - 1)]) tw.fade(*img, 0.5f, 0.5).loops(-1, rt::LoopType::Yoyo);
    if (rt::Image* img = hubGlow_[size_t(n - 1)]) tw.fade(*img, 1.f, 0.5).loops(-1, rt::LoopType::Yoyo);
}

void GameController::setDice() {
    stopBoardTweens();
    turnHandedOver_ = false;
    if (!cached_) cacheComponents();
    for (int p = 1; p <= 4; ++p) {
        if (rt::Image* img = cornerGlow_[size_t(p - 1)]) img->color.a = 0;
        if (rt::Image* img = hubGlow_[size_t(p - 1)]) img->color.a = 0;
        DiceController& die = diceOf(p);
        die.object().setActive(false);
        if (die.animController) die.animController->setActive(false);
    }
    const int n = seatOfColour(playerColor[size_t(currentTurn)]);
    DiceController& die = diceOf(n);
    if (isComputer) {
        skipsInARow_ = 0;
        markSeat(n);
        die.object().setActive(true);
        if (currentTurn != 0) {
            die.setDiceFace();
            invoke("DiceAnimation", 0.1);
        } else {
            die.setIdleAnimation(diceNum - 1);
        }
    } else {
        bool allHome = true;
        for (PlayerController* p : seatPieces(playerColor[size_t(currentTurn)])) allHome = allHome && p->atFinalHome;
        if (!bgHubs[size_t(n - 1)]->activeSelf() || allHome) {
            if (++skipsInARow_ > numOfPlayer) {
                // Every seat is out of play; no turn can begin.
                runtime().log().warning("match: no seat left to take a turn");
                return;
            }
            currentTurn = (currentTurn + 1) % numOfPlayer;
            if (GameObj::isOnline && currentTurn == 0) GameObj::isLocal = true;
            setDice();
            return;
        }
        skipsInARow_ = 0;
        markSeat(n);
        die.object().setActive(true);
        die.setIdleAnimation(diceNum - 1);
    }
    if (observer) observer->onTurnPrepared(currentTurn);
    if (GameObj::isOnline && !GameObj::isLocal) return;

    diceArray = {1, 2, 3, 4, 5, 6};
    checkForRandomDiceNumber(currentTurn);
    if (diceArray.empty()) diceArray = {1, 2, 3, 4, 5, 6};  // never leave the draw without a value
    if (!isTestMode) diceNum = diceArray[size_t(runtime().random().range(0, int(diceArray.size())))];
    if (checkPlayerToMove()) diceNum = 6;
}

std::vector<PlayerController*>& GameController::sortArray(std::vector<PlayerController*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j]->score < list[i]->score) std::swap(list[i], list[j]);
    return list;
}

void GameController::checkForRandomDiceNumber(int curr_turn) {
    std::vector<PlayerController*> out;
    for (PlayerController* p : seatPieces(playerColor[size_t(curr_turn)]))
        if (p->activated) out.push_back(p);
    sortArray(out);
    for (size_t i = 0; i < out.size(); ++i) {
        for (size_t j = i + 1; j < out.size(); ++j) {
            int si = out[i]->score, sj = out[j]->score;
            int diff = std::abs(si - sj);
            if (diff > 6 || si > 50 || sj > 50) continue;
            if (tile(out[j]->boardPoint).isStop) continue;
            std::erase(diceArray, diff);
        }
    }
}

bool GameController::checkPlayerToMove() {
    const std::vector<PlayerController*>& pieces = seatPieces(playerColor[size_t(currentTurn)]);
    int& c = pieces[0]->playerTotalMoves;
    bool anyOut = false;
    for (PlayerController* p : pieces) anyOut = anyOut || p->activated;
    if (anyOut || c < 7) {
        ++c;
        return false;
    }
    c = 0;
    return true;
}

void GameController::DiceAnimation() {
    DiceController& die = diceOf(seatOfColour(playerColor[size_t(currentTurn)]));
    die.setIdleAnimation(diceNum - 1);
    if (die.animController)
        if (auto* anim = die.animController->get<AnimationController>()) anim->onDiceClicked();
}

void GameController::playDiceAnim(bool isLocal) {
    DiceController& die = diceOf(seatOfColour(playerColor[size_t(currentTurn)]));
    if (die.animController)
        if (auto* anim = die.animController->get<AnimationController>()) anim->playDiceAnimation(isLocal);
}

void GameController::onDiceClicked() {
    diceOf(seatOfColour(playerColor[size_t(currentTurn)])).setDiceFace();
    // The face can be turned back into the roll control (a tap on it, or W);
    // a second roll shows the value again but must not move a second time.
    if (turnHandedOver_) return;
    turnHandedOver_ = true;
    moveClosed_ = false;
    turn();
}

void GameController::turn() {
    if (currentTurn < 0 || currentTurn >= numOfPlayer) currentTurn = 0;
    if (!isComputer || currentTurn == 0) {
        movePlayerViaPlayer();
        return;
    }
    const std::string colour = playerColor[size_t(currentTurn)];
    int p = SelectPieceViaGA(colour);
    movePlayerViaComputer(p, diceNum, colour);
}

void GameController::changePlayer() {
    currentTurn = (currentTurn + 1) % numOfPlayer;
    invoke("setDice", 1.0);
}
