// The rhythm of a match: marking the seat to move, drawing its value, the
// roll, and handing the value to the move logic.
#include "core/Runtime.h"
#include "match/BGHudController.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Rules.h"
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
        if (rules::sitsOut(matchState(), currentTurn)) {  // removed, or all its pieces home
            if (++skipsInARow_ > numOfPlayer) {
                // Every seat is out of play; no turn can begin.
                runtime().log().warning("match: no seat left to take a turn");
                return;
            }
            rules::MatchState next = turnState();
            rules::nextSeat(next);
            currentTurn = next.turn;
            if (GameObj::isOnline && currentTurn == 0) GameObj::isLocal = true;
            setDice();
            return;
        }
        skipsInARow_ = 0;
        markSeat(n);
        die.object().setActive(true);
        die.setIdleAnimation(diceNum - 1);
    }
    ++turnsPrepared_;
    if (observer) observer->onTurnPrepared(currentTurn);
    // An online match's values are the server's alone: none is drawn here,
    // not even for the player's own seat.
    if (GameObj::isOnline) return;

    // The draw is the rules' (the exclusion, the generator, the forced six):
    // the board takes the value, the seat's counter and the generator back.
    rules::MatchState state = matchState();
    rules::DieValues considered;
    diceNum = rules::drawValue(state, isTestMode, &considered);
    diceArray.assign(considered.value.begin(), considered.value.begin() + considered.count);
    seatPieces(playerColor[size_t(currentTurn)])[0]->playerTotalMoves = state.seatOf(n).rolls;
    runtime().random().setState(state.random.state());
}

std::vector<PlayerController*>& GameController::sortArray(std::vector<PlayerController*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j]->score < list[i]->score) std::swap(list[i], list[j]);
    return list;
}

void GameController::checkForRandomDiceNumber(int curr_turn) {
    rules::DieValues allowed = rules::DieValues::all();
    rules::removeOwnLandings(matchState(), curr_turn, allowed);
    std::erase_if(diceArray, [&](int v) { return !allowed.has(v); });
}

bool GameController::checkPlayerToMove() {
    const std::vector<PlayerController*>& pieces = seatPieces(playerColor[size_t(currentTurn)]);
    rules::MatchState state = matchState();
    rules::SeatState& seat = state.seatOf(seatOfColour(playerColor[size_t(currentTurn)]));
    const bool forced = rules::countRoll(seat);
    pieces[0]->playerTotalMoves = seat.rolls;
    return forced;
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
    tallyRoll(currentTurn, diceNum);
    turn();
}

void GameController::turn() {
    if (currentTurn < 0 || currentTurn >= numOfPlayer) currentTurn = 0;
    rules::MatchState who = turnState();
    who.computerMatch = isComputer;
    if (!rules::computerToMove(who)) {
        movePlayerViaPlayer();
        return;
    }
    const std::string colour = playerColor[size_t(currentTurn)];
    int p = SelectPieceViaGA(colour);
    movePlayerViaComputer(p, diceNum, colour);
}

void GameController::changePlayer() {
    rules::MatchState state = turnState();
    rules::nextSeat(state);
    currentTurn = state.turn;
    invoke("setDice", 1.0);
}
