#include "input/Input.h"

#include "scene/Object.h"

namespace rt {

void Input::setSelected(Object* o) {
    selected_ = o;
    selectedName_ = o ? o->name() : std::string();
}

std::vector<Vec2> Input::beginFrame() {
    for (int i = 0; i < int(Key::Count); ++i) down_[i] = up_[i] = false;
    for (auto& e : keys_) {
        int i = int(e.key);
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
