#include "scene/Button.h"

#include "core/Runtime.h"
#include "scene/Image.h"

namespace rt {

void Button::click() {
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

void TextField::setText(std::string t) {
    if (t.size() > maxLength) t.resize(maxLength);
    text_ = std::move(t);
    if (label) label->text = text_;
}

void TextField::beginEdit() {
    if (editing_ || !interactable) return;
    editing_ = true;
    runtime().setFocusedField(this);
    runtime().input().setSelected(&object());
    if (onSelect) onSelect();
}

void TextField::endEdit() {
    if (!editing_) return;
    editing_ = false;
    if (runtime().focusedField() == this) runtime().setFocusedField(nullptr);
    if (onEndEdit) onEndEdit(text_);
}

bool TextField::onTap(const Tap&) {
    beginEdit();
    return true;
}

void TextField::applyTyping(const std::string& typed, bool backspace, bool enter) {
    std::string before = text_;
    std::string t = text_;
    if (backspace && !t.empty()) {
        // Drop one whole UTF-8 character.
        size_t i = t.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
        t.erase(i);
    }
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80)) t.push_back(c);
    if (t.size() > maxLength) {
        size_t n = maxLength;
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
        t.resize(n);
    }
    if (t != before) {
        setText(t);
        if (onValueChanged) onValueChanged(text_);
    }
    if (enter) endEdit();
}

}  // namespace rt
