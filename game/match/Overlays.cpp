// The overlays over the board: pause, the removal of a seat with its
// confirmation prompt, restarting, and leaving for the menu.
#include <cstdlib>
#include <utility>

#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "rules/Rules.h"
#include "scene/Button.h"
#include "scene/FrameAnimator.h"
#include "session/GameSpeed.h"

using content_edits::pick;
using content_edits::setPicture;
using content_edits::setText;

namespace {

void setPressable(rt::Object* row, bool on) {
    if (!row) return;
    if (auto* b = row->get<rt::Button>()) b->interactable = on;
}

bool pressable(rt::Object* row) {
    auto* b = row ? row->get<rt::Button>() : nullptr;
    return b && b->interactable;
}

// Row "RemovePlayer" + k of the seat list: k, read after the row name's twelve letters.
int rowNumber(const rt::Object* row) { return row && row->name().size() > 12 ? std::atoi(row->name().substr(12).c_str()) : 0; }

}  // namespace

// Shown, then scaled from 0 to 1 with an overshoot.
rt::Tween& GameController::popIn(rt::Object& overlay, double seconds) {
    overlay.setActive(true);
    rt::startPopIn(overlay);
    return runtime().tweens().scale(overlay, 1.f, seconds).ease(rt::Ease::OutBack).unscaled();
}

rt::Tween& GameController::popOut(rt::Object& overlay, double seconds, rt::Ease ease) {
    return runtime().tweens().scale(overlay, 0.f, seconds).ease(ease).unscaled();
}

void GameController::ShowPauseScreen() {
    if (!pauseScreen) return;
    GameObj::screenName = "PauseScreen";
    popIn(*pauseScreen, 0.5).onComplete([this] { OnShowPauseCompleted(); });
}

float GameController::matchTimeScale() { return GameObj::isOnline ? 1.f : float(GameSpeed::current()); }

void GameController::showSpeed() {
    rt::Object* row = pauseScreen ? pauseScreen->child("SpeedButtons") : nullptr;
    if (!row) return;
    for (int32_t speed : GameObj::kGameSpeeds)
        if (rt::Object* b = row->child("Speed" + std::to_string(speed)))
            if (rt::Object* mark = b->child("Chosen")) mark->setActive(speed == GameSpeed::current());
}

void GameController::speedChosen() {
    showSpeed();
    // While the pause is wanted the match stays frozen (or about to be);
    // its end sets the new speed. Pressed as the panel shrinks away, the
    // match is already running again.
    rt::Clock& clock = runtime().clock();
    if (GameObj::screenName != "PauseScreen" && clock.timeScale() > 0) clock.setTimeScale(matchTimeScale());
}

void GameController::HidePauseScreen() {
    runtime().clock().setTimeScale(matchTimeScale());
    GameObj::screenName = "LudoScreen";
    if (!pauseScreen) return;
    popOut(*pauseScreen, 0.5, rt::Ease::InBack).onComplete([this] { OnHidePauseCompleted(); });
}

void GameController::OnShowPauseCompleted() {
    // Only a pause still wanted freezes the match: a resume pressed during the pop-in wins.
    if (GameObj::screenName == "PauseScreen") runtime().clock().setTimeScale(0);
}

void GameController::OnHidePauseCompleted() {
    if (pauseScreen && GameObj::screenName != "PauseScreen") pauseScreen->setActive(false);
}

void GameController::OnPauseScreenButtonClick(rt::Object* btnObj) {
    const std::string name = btnObj ? btnObj->name() : std::string();
    // Leaving for the menu runs the menu at its own pace; a restart's new
    // match sets the speed again, and a resume does as it closes the pause.
    runtime().clock().setTimeScale(name == "Resume" ? matchTimeScale() : 1);
    if (name == "Resume") {
        HidePauseScreen();
    } else if (name == "Restart") {
        RestartGame();
    } else if (name == "Menu") {
        countLeft();
        forgetMatch();  // left for the menu: nothing to resume
        runtime().tweens().killAll();
        runtime().loadScreen("GameSelection");
    }
}

void GameController::OnGameOverScreenButtonClick(rt::Object*) {
    runtime().clock().setTimeScale(1);
    RestartGame();
}

void GameController::RestartGame() {
    countLeft();  // nothing after a game over: that match is counted already
    forgetMatch();  // the new match is kept from its own first turn
    runtime().tweens().killAll();
    runtime().loadScreen("LudoBoard");
}

void GameController::ShowRemoveButtonScreen() {
    if (!removePlayerScreen) return;
    GameObj::screenName = "RemovePlayerScreen";
    seatListOpen_ = true;
    popIn(*removePlayerScreen, 0.5);
    GameObj::setPlayerData();
    for (int k = 1; k <= 4; ++k) {
        rt::Object* row = removePlayerScreen->child("RemovePlayer" + std::to_string(k));
        if (!row) continue;
        showSeat(row, k);
        if (k - 1 >= numOfPlayer || seatFinished(k)) setPressable(row, false);
    }
}

bool GameController::seatFinished(int k) const {
    const rules::MatchState state = matchState();
    for (int r = 0; r < state.ranked; ++r)
        if (state.ranking[size_t(r)] == k - 1) return true;
    return false;
}

void GameController::showSeat(rt::Object* holder, int k) const {
    if (!holder || k < 1 || size_t(k) > GameObj::playerData.size()) return;
    const GameObj::player& record = GameObj::playerData[size_t(k - 1)];
    setPicture(holder->child("Player"), pick(playersImage, GameObj::GetColorIndex(record.Color)));
    setText(holder, "Text", record.Name);
}

void GameController::HideRemoveButtonScreen() {
    GameObj::screenName = "LudoScreen";
    seatListOpen_ = false;
    if (removePlayerScreen) popOut(*removePlayerScreen, 0.5, rt::Ease::InBack);
}

void GameController::ShowRemovePopup(rt::Object* removePObj) {
    if (removePObj) {
        // A row already taken out (or beyond the seat count) is not pressable; its
        // click never gets here through a tap, but a stale one must not either.
        if (!pressable(removePObj)) return;
        removePlayerObj = removePObj;
    }
    if (!removePlayerPopup) return;
    promptOpen_ = true;
    if (rt::Object* panel = removePlayerPopup->child("PopupPanel")) {
        setText(panel, "Text", GameObj::isOnline ? "Do you want to Exit?" : "Do you want to remove player?");
        // Under the question, the seat it takes out: a Yes must not surprise.
        if (rt::Object* seat = panel->child("Seat")) {
            const bool removal = !GameObj::isOnline && removePlayerObj;
            seat->setActive(removal);
            if (removal) showSeat(seat, rowNumber(removePlayerObj));
        }
    }
    popIn(*removePlayerPopup, 0.5);
}

void GameController::OnYesNoButtonClicked(rt::Object* btn) {
    const std::string name = btn ? btn->name() : std::string();
    promptOpen_ = false;
    if (name == "YesButton" && GameObj::isOnline) {
        runtime().tweens().killAll();
        runtime().loadScreen("GameSelection");
        return;
    }
    if (name == "YesButton" && removePlayerObj && pressable(removePlayerObj)) {
        setPressable(removePlayerObj, false);
        const int k = rowNumber(removePlayerObj);
        if (k >= 1 && k <= numOfPlayer && !seatFinished(k)) {
            --totalPlayers;
            // A roll or a move under way finishes first: its pieces, captures and
            // walks back stay whole, and the seat goes before the next turn.
            if (turnBusy()) pendingRemovals_.push_back(k);
            else takeSeatOff(k, true);
        }
        // The list stays open for another removal, until the back key or the last one allowed.
    }
    if (removePlayerPopup) popOut(*removePlayerPopup, 0.2, rt::Ease::OutBack);
    if (totalPlayers <= 2) {
        if (removePlayerBtn) removePlayerBtn->setActive(false);
        if (removePlayerScreen) removePlayerScreen->setActive(false);
        seatListOpen_ = false;
        if (GameObj::screenName == "RemovePlayerScreen") GameObj::screenName = "LudoScreen";
    }
    // An online match has no seats to count: declining to leave it ends nothing.
    if (!GameObj::isOnline && totalPlayers <= 1 && pendingRemovals_.empty()) endMatchByRemoval();
}

void GameController::RemovePlayer(int pNum) { takeSeatOff(pNum, true); }

void GameController::takeSeatOff(int pNum, bool passTurn) {
    bgHubs[size_t(pNum - 1)]->setActive(false);
    dices[size_t(pNum - 1)]->setActive(false);
    if (auto* die = dices[size_t(pNum - 1)]->get<DiceController>())
        if (die->animController) die->animController->setActive(false);
    setText(playerNames, "Player" + std::to_string(pNum) + "Text", "");
    PlayerToRemoveFromBoard(piecesOfSeat(pNum));
    if (!passTurn || totalPlayers <= 1) return;  // the caller hands the turn on, or the match ends
    if (rules::removalPassesTurn(matchState(), pNum - 1)) {
        // The seat to move is gone: its turn passes on at once, and the turn
        // that was waiting for it is not prepared a second time.
        cancelInvoke("setDice");
        cancelInvoke("DiceAnimation");
        deactiveAllPlayers();
        rules::MatchState state = turnState();
        rules::nextSeat(state);
        currentTurn = state.turn;
        keepMatch(matchState());  // a hand-over of its own
        setDice();
    } else {
        // The turn under way stays: the kept hand-over gains the removal.
        rules::MatchState kept = handOver_;
        rules::removeSeat(kept, pNum - 1);
        keepMatch(kept, false);
    }
}

void GameController::PlayerToRemoveFromBoard(const std::vector<rt::Object*>& pieces) {
    for (rt::Object* piece : pieces) {
        if (auto* pc = piece->get<PlayerController>()) {
            playerToRemoveFromTile(pc);
            pc->setEnabled(false);
        }
        piece->setActive(false);
    }
    // The pieces that shared a square with the removed ones stand alone, or
    // with fewer, now: they take their size and place at once.
    CheckTilesContainsMorePlayer();
}

bool GameController::removalOverlayShown() const { return overlayShown(removePlayerScreen) || overlayShown(removePlayerPopup); }

void GameController::closeRemovalOverlays() {
    promptOpen_ = seatListOpen_ = false;
    if (overlayShown(removePlayerPopup)) popOut(*removePlayerPopup, 0.2, rt::Ease::OutBack);
    if (overlayShown(removePlayerScreen)) popOut(*removePlayerScreen, 0.5, rt::Ease::InBack);
    if (GameObj::screenName == "RemovePlayerScreen") GameObj::screenName = "LudoScreen";
}

rt::Object* GameController::frontOverlay() const {
    // The prompt is drawn over everything, and the seat list over the pause.
    if (promptOpen_) return removePlayerPopup;
    if (seatListOpen_) return removePlayerScreen;
    if (GameObj::screenName == "PauseScreen") return pauseScreen;
    return nullptr;
}

bool GameController::closeRemovalInFront() {
    if (promptOpen_) {
        // The prompt keeps the screen name of the list beneath it: answer the
        // prompt, which is in front, rather than close the list under it.
        OnYesNoButtonClicked(removePlayerPopup ? removePlayerPopup->child("NoButton") : nullptr);
        return true;
    }
    if (!seatListOpen_) return false;
    HideRemoveButtonScreen();
    return true;
}

void GameController::OnRemovePanelCompleted(const std::string& btnName) {
    if (btnName == "YesButton" && GameObj::isOnline) runtime().loadScreen("GameSelection");
}

bool GameController::turnBusy() const {
    // From the hand-over of the value to the close of the move, except while
    // the marked pieces wait for the player's choice.
    if (turnHandedOver_ && !moveClosed_ && !awaitingTap_) return true;
    // A roll under way: the die of the seat to move is tumbling.
    if (playerColor.empty() || currentTurn < 0 || size_t(currentTurn) >= playerColor.size()) return false;
    const DiceController& die = diceOf(seatOfColour(playerColor[size_t(currentTurn)]));
    auto* anim = die.animController ? die.animController->get<rt::FrameAnimator>() : nullptr;
    return anim && anim->isPlaying() && die.animController->activeInHierarchy();
}

bool GameController::applyPendingRemovals() {
    if (pendingRemovals_.empty()) return false;
    for (int k : std::exchange(pendingRemovals_, {})) takeSeatOff(k, false);
    if (totalPlayers > 1) return false;
    endMatchByRemoval();
    return true;
}

void GameController::endMatchByRemoval() {
    if (gameOver_) return;
    // The last seat playing has no one to race: rank everyone as at any end
    // of a local match (finishers first, then the rest in turn order).
    completeRanking();
    cancelInvoke("setDice");
    cancelInvoke("DiceAnimation");
    ShowGameOverScreen();
}
