#include "match/PlayerController.h"

#include "input/Input.h"
#include "match/GameController.h"
#include "scene/Image.h"
#include "scene/Object.h"

void PlayerController::takeTaps(bool on) {
    if (rt::Object* picture = object().child("Player"))
        if (rt::Image* img = picture->image()) img->raycastTarget = on;
}

bool PlayerController::onTap(const rt::Tap& tap) {
    if (GameObj::isOnline || !gameController) return true;
    // The finger lands on the piece's picture; the piece is its parent.
    rt::Object* piece = tap.hit && tap.hit != &object() ? tap.hit->parent() : &object();
    gameController->onPlayerClicked(piece);
    return true;
}
