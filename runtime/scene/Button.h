#pragma once
// A pressable object: a tap on its image (or a child's) calls the click
// listeners while it is interactable. The clicked object's name is readable
// through Input::selectedName(), which routers use to tell buttons apart.
#include <functional>
#include <vector>

#include "core/Math.h"
#include "input/Focusable.h"
#include "scene/Component.h"

namespace rt {

class Button : public Component, public Focusable {
public:
    bool interactable = true;
    // Adds a listener called on every click.
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    // Calls the listeners as a tap would.
    void click();
    bool onTap(const Tap&) override;
    bool wantsStart() const override { return false; }
    // The keyboard reaches a button a tap at its centre would reach; an
    // overlay's dim, a catcher of every tap, is not one to aim at.
    bool focusable() const override;
    Rect focusRect() const override;
    // The game's square and short buttons are round icons and pills; the others, rounded cards.
    float focusRoundness() const override;
    // A tap at its centre, from a key.
    void press() override;

private:
    std::vector<std::function<void()>> listeners_;
};

// A one-line editable text. A tap selects it with its whole text marked, so
// that typing replaces the text; a tap on it while it is edited puts the caret
// after the text instead, keeping it. Enter or a tap elsewhere ends the edit.
// While edited, the label shows a blinking caret, `editMark` is shown and
// `counter` says how many of the `maxLength` characters are used.
class Text;
class TextField : public Component, public Focusable {
public:
    TextField();
    Text* label = nullptr;       // shows the text
    Object* editMark = nullptr;  // shown only while the text is edited
    Text* counter = nullptr;     // "used/limit", shown only while the text is edited
    Color counterFullColor{0.7f, 0.15f, 0.12f, 1};  // the counter's colour once no character more fits
    size_t maxLength = 16;       // in characters, not bytes
    bool interactable = true;
    std::function<void()> onSelect;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text, cut after `maxLength` whole characters.
    void setText(std::string t);
    bool editing() const { return editing_; }
    // True while the whole text is marked, so that typing replaces it.
    bool allSelected() const { return selected_; }
    void beginEdit();
    void endEdit();
    bool onTap(const Tap&) override;
    bool wantsStart() const override { return false; }
    // From the keyboard: Enter on it starts the edit, as a tap does.
    bool focusable() const override;
    Rect focusRect() const override;
    void press() override;
    // Runtime side: applies typed text and Backspace/Enter.
    void applyTyping(const std::string& typed, bool backspace, bool enter);

private:
    // The label's caret and selection, the edit mark and the counter, as the edit stands.
    void showEditing();
    void blink();
    std::string text_;
    bool editing_ = false;
    bool selected_ = false;
    bool caretOn_ = false;
    bool counterColourKept_ = false;
    Color counterColour_;
};

}  // namespace rt
