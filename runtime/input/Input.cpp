/*
 * Turns the key events, text and taps queued between frames into one frame's stable state, and
 * looks up keys by name.
 */
#include "input/Input.h"

#include <cctype>

#include "scene/Object.h"

namespace rt {

void Input::setSelected(Object* o) {
    selected_ = o;
    // The name is a copy: forget() clears only the pointer, so selectedName() still answers after
    // the object is gone.
    selectedName_ = o ? o->name() : std::string();
}

bool keyNamed(std::string_view name, Key& out) {
    std::string n;
    for (char c : name) n.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    static const struct {
        const char* name;
        Key key;
    } names[] = {{"tab", Key::Tab},       {"shift+tab", Key::BackTab}, {"enter", Key::Enter},   {"space", Key::Space},
                 {"up", Key::Up},         {"down", Key::Down},         {"left", Key::Left},     {"right", Key::Right},
                 {"1", Key::Digit1},      {"2", Key::Digit2},          {"3", Key::Digit3},      {"4", Key::Digit4},
                 {"p", Key::P},           {"escape", Key::Back},       {"backspace", Key::Backspace}};
    for (const auto& e : names)
        if (n == e.name) {
            out = e.key;
            return true;
        }
    return false;
}

std::vector<Vec2> Input::beginFrame() {
    for (int i = 0; i < int(Key::Count); ++i) down_[i] = up_[i] = false;
    for (auto& e : keys_) {
        int i = int(e.key);
        // Edges are judged against held_, so a repeated down sets nothing, while a press and
        // release queued together set both down_ and up_ and leave held_ false.
        if (e.down && !held_[i]) down_[i] = true;
        if (!e.down && held_[i]) up_[i] = true;
        held_[i] = e.down;
    }
    keys_.clear();
    frameText_ = std::move(text_);
    text_.clear();
    return std::exchange(taps_, {});
}

}  // namespace rt
