#pragma once
// The match's own keys, beside the focus ring's (Tab, the arrows, Enter on
// what is focused, a piece's digit): Space or Enter rolls the die of the
// seat to move when it is the player's and waits for its tap; P pauses, and
// P again resumes. Each does what the tap it stands for does, only where
// that tap could reach.
#include "scene/Component.h"

namespace rt {
class Button;
}
class GameController;

class MatchKeys : public rt::Component {
public:
    GameController* gameController = nullptr;

    void awake() override { requestUpdates(); }
    void update() override;
    bool wantsStart() const override { return false; }

    // The roll control that Space presses now: the die of the seat to move,
    // when that seat is the player's (its own seat online) and the die waits
    // for a tap that could reach it; null otherwise.
    rt::Button* rollToPress() const;

private:
    // The pause button on the bare board, or the pause screen's Resume; null for neither.
    rt::Button* pauseToPress() const;
};
