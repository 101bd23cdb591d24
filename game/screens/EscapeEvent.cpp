/*
 * Polls the keys on each update and hands them to the button router or the match controller, doing
 * nothing when the one needed does not exist.
 */
#include "screens/EscapeEvent.h"

#include "core/Runtime.h"
#include "match/GameController.h"
#include "screens/ButtonController.h"
#include "session/GameObj.h"

void EscapeEvent::update() {
    rt::Input& in = runtime().input();
    if (in.getKeyDown(rt::Key::Back)) OnEscapeClick();
    if (in.getKey(rt::Key::Home) || in.getKey(rt::Key::Menu)) pauseAnOfflineMatch();
}

void EscapeEvent::onAppPause(bool paused) {
    // Nothing is done here on the return to the foreground, so this class does not unpause a
    // match.
    if (paused) pauseAnOfflineMatch();
}

void EscapeEvent::OnEscapeClick() {
    if (ButtonController::_instance) ButtonController::_instance->OnBackButtonClicked();
}

void EscapeEvent::pauseAnOfflineMatch() {
    // Opening the pause changes screenName, so a key held for many frames pauses once.
    if (!GameObj::isOnline && GameObj::screenName == "LudoScreen" && GameController::_instance)
        GameController::_instance->ShowPauseScreen();
}
