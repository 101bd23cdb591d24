/*
 * Two objects take turns on screen as one die: the face, and the roll control that is tapped. A
 * tap on the control plays the tumble for the seat to move, or online only passes the request on
 * to OnlineMatch. When the clip ends, the control's animationCompleted calls the face's, which
 * swaps the objects back and lets the match go on. Pictures and clips are both chosen by the
 * match's currentTurn and playColor, so these must be set before a die is shown.
 */
#include "match/DiceController.h"

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/GameController.h"
#include "match/OnlineMatch.h"

void DiceController::awake() {
    object().setActive(false);
    diceSprite = object().get<rt::Image>();
    // Gives the control its way back to this die. Without it playDiceAnimation would find no match
    // to take the colour from, and the end of a roll would reach nobody.
    if (animController)
        if (auto* anim = animController->get<AnimationController>()) anim->setGameController(this);
    requestUpdates();
}

void DiceController::update() {
    if (runtime().input().getKey(rt::Key::W)) setDice();
}

bool DiceController::onTap(const rt::Tap& tap) {
    if (tap.hit && tap.hit->name() == "Dice") setDice();
    return true;
}

void DiceController::setDice() {
    object().setActive(false);
    if (!animController) return;
    animController->setActive(true);
    // The control still shows the last tumbling frame of its roll: it takes
    // over the face's picture, so the die keeps showing the value in play.
    if (auto* anim = animController->get<AnimationController>())
        if (diceSprite) anim->SetIdleImage(diceSprite->picture);
}

void DiceController::setIdleAnimation(int index) {
    if (animController) {
        animController->setActive(true);
        if (auto* anim = animController->get<AnimationController>()) anim->SetIdleImage(getDiceSprite(index));
    }
    object().setActive(false);
}

rt::Picture DiceController::getDiceSprite(int value) const {
    if (!gameController) return {};
    const auto& colours = gameController->playColor;
    int t = gameController->currentTurn;
    if (t < 0 || size_t(t) >= colours.size()) return {};
    // In colour-index order, as every per-colour list.
    const std::vector<rt::Picture>* byColour[] = {&blueDiceImages, &redDiceImages, &greenDiceImages, &yellowDiceImages};
    const int c = GameObj::GetColorIndex(colours[size_t(t)]);
    // A negative index stands for no list and gives an empty picture; any other must be 0 to 3,
    // the entries of byColour.
    const std::vector<rt::Picture>* list = c < 0 ? nullptr : byColour[c];
    if (!list || value < 0 || size_t(value) >= list->size()) return {};
    return (*list)[size_t(value)];
}

void DiceController::setDiceFace() {
    // Values count from 1 and pictures from 0, so a roll of 6 takes entry 5.
    if (diceSprite && gameController) diceSprite->picture = getDiceSprite(gameController->diceNum - 1);
}

void DiceController::animationCompleted() {
    // The objects are swapped before the match hears of the roll, so whatever onDiceClicked does
    // to the dice is not undone here.
    if (animController) animController->setActive(false);
    object().setActive(true);
    if (gameController) gameController->onDiceClicked();
}

void AnimationController::awake() {
    object().setActive(false);
    if (button) button->addListener([this] { onDiceClicked(); });
    if (animator) animator->onFinished = [this](const std::string&) { animationCompleted(); };
}

void AnimationController::SetIdleImage(const rt::Picture& sprite) {
    if (!idleImage || !sprite.valid()) return;
    // A roll still running is stopped first, so that it does not carry on over the still picture.
    if (animator) animator->stop();
    idleImage->picture = sprite;
}

void AnimationController::onDiceClicked() {
    if (animator) animator->setEnabled(true);
    if (GameObj::isOnline) {
        // The server rolls; its value starts the tumble when it comes.
        if (OnlineMatch::_instance) OnlineMatch::_instance->rollTapped();
        return;
    }
    playDiceAnimation(false);
}

void AnimationController::playDiceAnimation(bool) {
    if (AudioController::_instance) AudioController::_instance->PlayDiceSound();
    GameController* gc = diceController ? diceController->gameController : nullptr;
    if (!animator || !gc || gc->currentTurn < 0 || size_t(gc->currentTurn) >= gc->playColor.size()) return;
    // The clip's end comes back through onFinished, set in awake; that call is what hands the roll
    // to the match.
    animator->play(gc->playColor[size_t(gc->currentTurn)]);
}

void AnimationController::animationCompleted() {
    if (diceController) diceController->animationCompleted();
}
