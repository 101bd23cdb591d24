#pragma once
// A pressable object: a tap on its image (or a child's) calls the click
// listeners while it is interactable. The clicked object's name is readable
// through Input::selectedName(), which routers use to tell buttons apart.
#include <functional>
#include <vector>

#include "scene/Component.h"

namespace rt {

class Button : public Component {
public:
    bool interactable = true;
    // Adds a listener called on every click.
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    // Calls the listeners as a tap would.
    void click();
    bool onTap(const Tap&) override;
    bool wantsStart() const override { return false; }

private:
    std::vector<std::function<void()>> listeners_;
};

// A one-line editable text. A tap selects it; typed text edits it; Enter or a
// tap elsewhere ends the edit.
class Text;
class TextField : public Component {
public:
    Text* label = nullptr;        // shows the text
    size_t maxLength = 16;
    bool interactable = true;
    std::function<void()> onSelect;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(std::string t);
    bool editing() const { return editing_; }
    void beginEdit();
    void endEdit();
    bool onTap(const Tap&) override;
    bool wantsStart() const override { return false; }
    // Runtime side: applies typed text and Backspace/Enter.
    void applyTyping(const std::string& typed, bool backspace, bool enter);

private:
    std::string text_;
    bool editing_ = false;
};

}  // namespace rt
