#include "match/PlayerController.h"

#include "input/Input.h"
#include "match/GameController.h"
#include "match/OnlineMatch.h"
#include "scene/Image.h"
#include "scene/Object.h"

void PlayerController::takeTaps(bool on) {
    if (rt::Object* picture = object().child("Player"))
        if (rt::Image* img = picture->image()) img->raycastTarget = on;
}

bool PlayerController::onTap(const rt::Tap& tap) {
    if (!gameController) return true;
    // The finger lands on the piece's picture; the piece is its parent.
    rt::Object* piece = tap.hit && tap.hit != &object() ? tap.hit->parent() : &object();
    if (GameObj::isOnline) {
        // Online the tap asks the server to move the piece.
        if (auto* pc = piece->get<PlayerController>(); pc && OnlineMatch::_instance) OnlineMatch::_instance->pieceTapped(*pc);
        return true;
    }
    gameController->onPlayerClicked(piece);
    return true;
}
