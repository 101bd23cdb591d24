#pragma once
// Taps, keys and typed text. Back ends queue what happened; the runtime
// applies the queue at the start of the next frame, so game code sees a
// stable state for a whole frame.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Math.h"

namespace rt {

class Object;

// Escape and the Android back key are both Back. BackTab is Tab pressed with
// Shift: a key of its own, so that a Shift let go in the same frame as the
// Tab cannot turn the step round. Digit1..Digit4 are the number row's (and
// the keypad's) 1 to 4.
enum class Key {
    Back, Home, Menu, W, Enter, Backspace, F3, F11,
    Space, Tab, BackTab, Up, Down, Left, Right, Digit1, Digit2, Digit3, Digit4, P,
    Count
};

// The key a name gives, as --keys and the tests write them: "Tab", "Shift+Tab",
// "Enter", "Space", "Up", "Down", "Left", "Right", "1".."4", "P", "Escape",
// "Backspace" (any case); false for other names.
bool keyNamed(std::string_view name, Key& out);

struct Tap {
    Vec2 position;           // reference-resolution coordinates
    Object* hit = nullptr;   // the image under the finger
};

class Input {
public:
    // Queues a tap at a point in reference coordinates.
    void queueTap(Vec2 p) { taps_.push_back(p); }
    void queueKey(Key k, bool down) { keys_.push_back({k, down}); }
    void queueText(std::string utf8) { text_ += utf8; }

    // Held during this frame.
    bool getKey(Key k) const { return held_[int(k)]; }
    // Went down at the start of this frame.
    bool getKeyDown(Key k) const { return down_[int(k)]; }
    bool getKeyUp(Key k) const { return up_[int(k)]; }
    // Takes this frame's press of `k`: getKeyDown(k) is false for the rest of
    // the frame, so that one press does one thing (Enter that ends an edit
    // presses no button).
    void consume(Key k) { down_[int(k)] = false; }
    // Text typed since the last frame.
    const std::string& typedText() const { return frameText_; }

    // Name of the object last clicked or selected (buttons, text fields).
    const std::string& selectedName() const { return selectedName_; }
    Object* selected() const { return selected_; }
    void setSelected(Object* o);

    bool hasPending() const { return !taps_.empty() || !keys_.empty() || !text_.empty(); }

    // Runtime side: moves the queue into this frame's state; returns the taps.
    std::vector<Vec2> beginFrame();
    // Forgets an object that is going away.
    void forget(const Object* o) { if (selected_ == o) selected_ = nullptr; }

private:
    struct KeyEvent { Key key; bool down; };
    std::vector<Vec2> taps_;
    std::vector<KeyEvent> keys_;
    std::string text_, frameText_;
    bool held_[int(Key::Count)] = {};
    bool down_[int(Key::Count)] = {};
    bool up_[int(Key::Count)] = {};
    std::string selectedName_;
    Object* selected_ = nullptr;
};

}  // namespace rt
