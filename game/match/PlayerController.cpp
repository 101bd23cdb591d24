#include "match/PlayerController.h"

#include "input/Input.h"
#include "match/GameController.h"
#include "scene/Object.h"

bool PlayerController::onTap(const rt::Tap& tap) {
    if (GameObj::isOnline || !gameController) return true;
    // The finger lands on the piece's picture; the piece is its parent.
    rt::Object* piece = tap.hit && tap.hit != &object() ? tap.hit->parent() : &object();
    gameController->onPlayerClicked(piece);
    return true;
}
