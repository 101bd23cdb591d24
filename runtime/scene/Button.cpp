/*
 * Turns taps and key presses into button clicks and into edits of a one-line text field. A key
 * press is sent on as a tap at the centre of the rectangle, and focus is offered only where such a
 * tap would arrive. A field's edit runs from beginEdit() through applyTyping() to endEdit(), and
 * showEditing() copies the state to the label, mark and counter. The caret blinks by a timed call
 * that schedules its own successor while the edit lasts.
 */
#include "scene/Button.h"

#include <algorithm>
#include <cmath>

#include "core/Runtime.h"
#include "core/Utf8.h"
#include "scene/Image.h"

namespace rt {

void Button::click() {
    // Set before the listeners run, so that they can read which button was clicked.
    runtime().input().setSelected(&object());
    // A listener may load a screen or add listeners: call a copy.
    auto copy = listeners_;
    for (auto& fn : copy) fn();
}

bool Button::onTap(const Tap&) {
    if (!interactable) return true;  // a disabled button still swallows the tap
    click();
    return true;
}

namespace {
// Buttons up to this tall (in their own units) are drawn as pills.
constexpr float kPillHeight = 150;

Vec2 centreOf(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Shown, with a rectangle, and what a tap at its centre reaches.
bool reachable(const Component& c) {
    if (!c.isActiveAndEnabled()) return false;
    const Object& o = c.object();
    const Rect r = o.worldRect();
    if (r.w <= 0 || r.h <= 0) return false;
    return c.runtime().tapReaches(o, centreOf(r));
}
}  // namespace

bool Button::focusable() const {
    if (!interactable || object().fadesWithParents) return false;
    const Rect r = object().worldRect();
    // Only a rectangle covering the reference size both ways is left out; a full-width but low bar
    // can still take focus.
    if (r.w >= kReferenceSize.x && r.h >= kReferenceSize.y) return false;
    return reachable(*this);
}

Rect Button::focusRect() const { return object().worldRect(); }

float Button::focusRoundness() const {
    const Rect r = object().worldRect();
    // Dividing by the scale gives the side in the button's own units: 600 by 200 at scale 2 counts
    // as 100 tall and stays a pill. The floor avoids a division by zero.
    const float shorter = std::min(r.w, r.h) / std::max(1e-3f, object().worldScale().y);
    return std::abs(r.w - r.h) <= 0.1f * std::max(r.w, r.h) || shorter <= kPillHeight ? 0.5f : 0.25f;
}

void Button::press() { runtime().pressAt(centreOf(object().worldRect())); }

bool TextField::focusable() const { return interactable && reachable(*this); }

Rect TextField::focusRect() const { return object().worldRect(); }

void TextField::press() { runtime().pressAt(centreOf(object().worldRect())); }

namespace {
constexpr double kCaretShown = 0.55, kCaretHidden = 0.35;  // seconds of the caret's blink
}  // namespace

TextField::TextField() {
    registerCall("blink", [this] { blink(); });
}

void TextField::setText(std::string t) {
    // maxLength counts characters while resize() counts bytes, hence the conversion. Listeners of
    // onValueChanged are not told from here; applyTyping() does that.
    t.resize(utf8::prefix(t, maxLength));
    text_ = std::move(t);
    if (label) label->text = text_;
    showEditing();
}

void TextField::beginEdit() {
    if (editing_ || !interactable) return;
    editing_ = true;
    selected_ = !text_.empty();
    caretOn_ = true;
    runtime().setFocusedField(this);
    runtime().input().setSelected(&object());
    cancelInvoke("blink");
    invoke("blink", kCaretShown);
    showEditing();
    if (onSelect) onSelect();
}

void TextField::endEdit() {
    if (!editing_) return;
    // Cleared first, so a nested endEdit() returns at once and onEndEdit runs once per edit.
    editing_ = false;
    selected_ = false;
    cancelInvoke("blink");
    if (runtime().focusedField() == this) runtime().setFocusedField(nullptr);
    showEditing();
    if (onEndEdit) onEndEdit(text_);
}

bool TextField::onTap(const Tap&) {
    if (!editing_) {
        beginEdit();
    } else if (selected_) {
        // The name is kept: the caret goes after it.
        selected_ = false;
        showEditing();
    }
    return true;
}

void TextField::blink() {
    if (!editing_) return;
    caretOn_ = !caretOn_;
    // A full blink takes 0.55 + 0.35 = 0.9 seconds.
    invoke("blink", caretOn_ ? kCaretShown : kCaretHidden);
    showEditing();
}

void TextField::showEditing() {
    if (label) {
        label->style.caret = editing_ && caretOn_;
        label->style.selected = editing_ && selected_ && !text_.empty();
    }
    if (editMark) editMark->setActive(editing_);
    if (counter) {
        // The counter's own colour is saved once, before counterFullColor can overwrite it below,
        // so that it can come back when the text gets shorter.
        if (!counterColourKept_) {
            counterColour_ = counter->style.color;
            counterColourKept_ = true;
        }
        const size_t used = utf8::length(text_);
        counter->text = std::to_string(used) + "/" + std::to_string(maxLength);
        counter->style.color = used >= maxLength ? counterFullColor : counterColour_;
        counter->object().setActive(editing_);
    }
}

void TextField::applyTyping(const std::string& typed, bool backspace, bool enter) {
    std::string before = text_;
    std::string t = text_;
    if (selected_ && (backspace || !typed.empty())) {
        // Typing over the marked text replaces it; Backspace takes it away.
        t.clear();
        backspace = false;
    }
    if (backspace && !t.empty()) t.erase(utf8::previous(t, t.size()));  // one whole character
    // Control characters are dropped. The cast matters where char is signed: the bytes of a
    // multi-byte UTF-8 character would be negative and fail the first test.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) t.push_back(c);
    if (backspace || !typed.empty()) {
        selected_ = false;
        // The caret stays in sight while the player types.
        caretOn_ = true;
        // Drops the pending toggle, which could otherwise hide the caret just after a key.
        cancelInvoke("blink");
        invoke("blink", kCaretShown);
    }
    if (t != before) {
        setText(t);
        if (onValueChanged) onValueChanged(text_);
    } else {
        showEditing();
    }
    // Comes last, so that onEndEdit receives text typed in the same call as Enter.
    if (enter) endEdit();
}

}  // namespace rt
