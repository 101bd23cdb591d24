#pragma once
// What the keyboard can move to and press, as a finger would tap it: a
// button, a text field, a piece waiting to be chosen. KeyFocus finds these
// among the live components of the tree, in screen order.
#include <string>

#include "core/Math.h"

namespace rt {

class Focusable {
public:
    virtual ~Focusable() = default;
    // A tap could reach it now: shown, taking taps, and not under anything drawn over it.
    virtual bool focusable() const = 0;
    // While a target of a higher rank can be reached, the keys move among
    // those only: the pieces a player must choose between, over the buttons.
    virtual int focusRank() const { return 0; }
    // The rectangle the ring goes round, in reference units.
    virtual Rect focusRect() const = 0;
    // How round the ring's corners are, as a part of the rectangle's shorter
    // side: 0.5 for a round button.
    virtual float focusRoundness() const { return 0.25f; }
    // A short name drawn beside it while the keyboard is in use, and the
    // digit key that presses it ("1".."4"); empty for none.
    virtual std::string focusLabel() const { return {}; }
    // Enter: what a tap on it does.
    virtual void press() = 0;
};

}  // namespace rt
