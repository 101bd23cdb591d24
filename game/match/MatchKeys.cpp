#include "match/MatchKeys.h"

#include "core/Runtime.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "rules/Rules.h"
#include "scene/Button.h"
#include "scene/FrameAnimator.h"
#include "session/GameObj.h"

void MatchKeys::update() {
    rt::Input& in = runtime().input();
    // Enter is here only when the focus ring left it: nothing is focused, or
    // what is focused could not take it.
    const bool space = in.getKeyDown(rt::Key::Space), enter = in.getKeyDown(rt::Key::Enter);
    if (space || enter) {
        if (rt::Button* roll = rollToPress()) {
            in.consume(rt::Key::Space);
            in.consume(rt::Key::Enter);
            roll->press();
        } else if (GameObj::screenName == "LudoScreen") {
            // On the bare board Enter is the die's key even while the die
            // cannot take it (a computer's turn, the tumble): left to the
            // focus ring, it would put the ring on the pause button, and the
            // player's next Enter would pause instead of rolling.
            in.consume(rt::Key::Enter);
        }
    }
    if (in.getKeyDown(rt::Key::P)) {
        if (rt::Button* b = pauseToPress()) {
            in.consume(rt::Key::P);
            b->press();
        }
    }
}

rt::Button* MatchKeys::rollToPress() const {
    const GameController* gc = gameController;
    if (!gc || gc->gameOver() || gc->turnHandedOver() || gc->playerColor.empty()) return nullptr;
    if (gc->currentTurn < 0 || size_t(gc->currentTurn) >= gc->playerColor.size()) return nullptr;
    if (GameObj::isOnline) {
        if (!GameObj::isLocal) return nullptr;
    } else {
        rules::MatchState who;
        who.seats = int8_t(gc->numOfPlayer);
        who.turn = int8_t(gc->currentTurn);
        who.computerMatch = gc->isComputer;
        if (rules::computerToMove(who)) return nullptr;
    }
    const int seat = GameController::seatOfColour(gc->playerColor[size_t(gc->currentTurn)]);
    if (seat < 1 || size_t(seat) > gc->dices.size()) return nullptr;
    const auto* die = gc->dices[size_t(seat - 1)]->get<DiceController>();
    rt::Object* control = die ? die->animController : nullptr;
    if (!control) return nullptr;
    // A die already tumbling has had its tap.
    if (const auto* anim = control->get<rt::FrameAnimator>(); anim && anim->isPlaying()) return nullptr;
    auto* button = control->get<rt::Button>();
    return button && button->focusable() ? button : nullptr;
}

rt::Button* MatchKeys::pauseToPress() const {
    const GameController* gc = gameController;
    if (!gc) return nullptr;
    rt::Object* target = nullptr;
    if (GameObj::screenName == "LudoScreen") target = gc->pauseBtn;
    else if (GameObj::screenName == "PauseScreen" && gc->pauseScreen) target = gc->pauseScreen->child("Resume");
    auto* button = target ? target->get<rt::Button>() : nullptr;
    return button && button->focusable() ? button : nullptr;
}
