#include "match/PlayerController.h"

#include "core/Runtime.h"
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

bool PlayerController::focusable() const {
    const rt::Object* picture = object().child("Player");
    const rt::Image* img = picture ? picture->image() : nullptr;
    if (!isActiveAndEnabled() || !img || !img->raycastTarget) return false;
    const rt::Rect r = picture->worldRect();
    // Another piece may stand over its middle on a shared square; anything
    // else there (an overlay's dim) keeps it from the keys as from the finger.
    for (const rt::Object* o = runtime().hitTest({r.x + r.w / 2, r.y + r.h / 2}); o; o = o->parent())
        if (o->get<PlayerController>()) return true;
    return false;
}

rt::Rect PlayerController::focusRect() const {
    const rt::Object* picture = object().child("Player");
    return picture ? picture->worldRect() : object().worldRect();
}

void PlayerController::press() {
    rt::Object* picture = object().child("Player");
    const rt::Rect r = focusRect();
    // Straight to this piece: a tap at the point could land on one standing over it.
    onTap({{r.x + r.w / 2, r.y + r.h / 2}, picture ? picture : &object()});
}
