#pragma once
// Playing from the keyboard: Tab and Shift+Tab (or the arrows) move a focus
// ring through the targets a tap could reach now, in screen order (top to
// bottom, then left to right); Enter presses the focused one, as a tap on it
// would; a digit presses the target labelled with it. The ring shows once
// such a key is used and until the next tap, so that a player of the mouse
// or the finger never sees it.
#include <string>
#include <vector>

#include "core/Math.h"

namespace rt {

class Component;
class Focusable;
class Painter;
class Runtime;

class KeyFocus {
public:
    // How the ring and the labels look; the game sets its own colours.
    struct Style {
        Color ring{1.f, 0.78f, 0.24f, 1};   // the ring's line
        Color edge{0.1f, 0.14f, 0.25f, 1};  // a thin edge either side of it, so that it reads on light and dark alike
        float line = 8;                     // reference units
        float edgeLine = 3;
        float gap = 6;                      // between the target and the ring
        Color labelFill{0.1f, 0.14f, 0.25f, 1};
        Color labelInk{1, 1, 1, 1};
        float labelSize = 56;               // the label's disc
        float labelTextSize = 44;           // its digit: no smaller than the game's smallest text
    };
    Style style;

    explicit KeyFocus(Runtime& rt) : rt_(rt) {}
    KeyFocus(const KeyFocus&) = delete;
    KeyFocus& operator=(const KeyFocus&) = delete;

    // A key of play has been used since the last tap: the ring and the labels show.
    bool shown() const { return shown_; }
    // The component the ring is on; null for none.
    Component* focused() const { return focused_; }
    // What the keys move among now, in screen order: the reachable targets of
    // the highest rank there is.
    std::vector<Component*> targets() const;
    // Puts the ring on `c` (one of targets()), and shows it.
    void focus(Component* c);

    // Runtime side: the frame's keys after taps and typing; then, after the
    // game's updates, Enter that nothing took, and the focus checked against
    // the screen as it now stands; a tap; a component going away; drawing.
    void takeKeys();
    void afterUpdates();
    void tapped();
    void forget(const Component* c);
    void draw(Painter& painter);

private:
    void step(int direction, const std::vector<Component*>& list);
    Runtime& rt_;
    bool shown_ = false;
    bool enterLeft_ = false;  // Enter came with nothing focused: the game may take it
    Component* focused_ = nullptr;
    std::vector<Component*> labelled_;  // targets with a label, as last checked
};

}  // namespace rt
