#include "input/KeyFocus.h"

#include <algorithm>

#include "core/Runtime.h"
#include "input/Focusable.h"
#include "scene/Button.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace rt {

namespace {

struct Target {
    Component* component;
    Focusable* focus;
    int rank;
    Vec2 centre;
};

void collect(const Object& o, std::vector<Target>& out) {
    if (!o.activeSelf()) return;
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        auto* f = dynamic_cast<Focusable*>(c.get());
        if (!f || !f->focusable()) continue;
        const Rect r = f->focusRect();
        out.push_back({c.get(), f, f->focusRank(), {r.x + r.w / 2, r.y + r.h / 2}});
    }
    for (size_t i = 0; i < o.childCount(); ++i) collect(o.childAt(i), out);
}

// Targets whose centres are this close in height are read as one row, left to right.
constexpr float kRowTolerance = 40;

Focusable* focusOf(Component* c) { return dynamic_cast<Focusable*>(c); }

bool shownIn(const std::vector<Component*>& list, const Component* c) {
    return c && std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

std::vector<Component*> KeyFocus::targets() const {
    std::vector<Target> all;
    collect(rt_.root(), all);
    if (all.empty()) return {};
    int top = all[0].rank;
    for (const Target& t : all) top = std::max(top, t.rank);
    std::erase_if(all, [top](const Target& t) { return t.rank != top; });
    // Rows from the top, each read from the left; the drawing order settles the rest.
    std::stable_sort(all.begin(), all.end(), [](const Target& a, const Target& b) { return a.centre.y < b.centre.y; });
    for (size_t begin = 0; begin < all.size();) {
        size_t end = begin + 1;
        while (end < all.size() && all[end].centre.y - all[begin].centre.y <= kRowTolerance) ++end;
        std::stable_sort(all.begin() + long(begin), all.begin() + long(end),
                         [](const Target& a, const Target& b) { return a.centre.x < b.centre.x; });
        begin = end;
    }
    std::vector<Component*> out;
    out.reserve(all.size());
    for (const Target& t : all) out.push_back(t.component);
    return out;
}

void KeyFocus::focus(Component* c) {
    focused_ = c;
    shown_ = true;
}

void KeyFocus::step(int direction, const std::vector<Component*>& list) {
    if (list.empty()) {
        focused_ = nullptr;
        return;
    }
    const auto n = long(list.size());
    auto it = std::find(list.begin(), list.end(), focused_);
    long i = it == list.end() ? (direction > 0 ? 0 : n - 1) : ((it - list.begin()) + direction + n) % n;
    focused_ = list[size_t(i)];
}

void KeyFocus::takeKeys() {
    Input& in = rt_.input();
    const bool tab = in.getKeyDown(Key::Tab), backTab = in.getKeyDown(Key::BackTab);
    // Typing reaches only the field being edited (it has taken its keys by
    // now); Tab leaves it, as a tap elsewhere would, and moves on.
    if (TextField* field = rt_.focusedField()) {
        if (!tab && !backTab) return;
        field->endEdit();
        focused_ = field;  // the step goes on from the field
    }
    const bool forward = tab || in.getKeyDown(Key::Right) || in.getKeyDown(Key::Down);
    const bool back = backTab || in.getKeyDown(Key::Left) || in.getKeyDown(Key::Up);
    const Key digits[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4};
    int digit = 0;
    for (int d = 0; d < 4; ++d)
        if (in.getKeyDown(digits[d])) digit = d + 1;
    const bool enter = in.getKeyDown(Key::Enter);
    if (!forward && !back && !digit && !enter && !in.getKeyDown(Key::Space) && !in.getKeyDown(Key::P)) return;
    shown_ = true;
    const std::vector<Component*> list = targets();
    if (forward != back) step(forward ? 1 : -1, list);
    for (Key k : {Key::Tab, Key::BackTab, Key::Right, Key::Down, Key::Left, Key::Up}) in.consume(k);
    Component* pressed = nullptr;
    if (digit) {
        const std::string name = std::to_string(digit);
        for (Component* c : list)
            if (focusOf(c)->focusLabel() == name) pressed = c;
        if (pressed) {
            focused_ = pressed;
            in.consume(digits[digit - 1]);
        }
    }
    if (!pressed && enter) {
        if (shownIn(list, focused_)) {
            pressed = focused_;
            in.consume(Key::Enter);
        } else {
            focused_ = nullptr;
            enterLeft_ = true;
        }
    }
    // Last: a press may load a screen or take its own target away.
    if (pressed) focusOf(pressed)->press();
}

void KeyFocus::afterUpdates() {
    // Enter with nothing focused, that the screen had no use for, shows where the ring starts.
    if (std::exchange(enterLeft_, false) && rt_.input().getKeyDown(Key::Enter) && !focused_) {
        const std::vector<Component*> list = targets();
        if (!list.empty()) focused_ = list[0];
    }
    if (!shown_) return;
    const std::vector<Component*> list = targets();
    labelled_.clear();
    for (Component* c : list)
        if (!focusOf(c)->focusLabel().empty()) labelled_.push_back(c);
    if (shownIn(list, focused_)) return;
    // A target gone (hidden, covered, pressed away) takes the ring with it;
    // but targets of a higher rank appearing, the pieces to choose between,
    // take it to the first of them, so that Enter moves one at once.
    focused_ = !list.empty() && focusOf(list[0])->focusRank() > 0 ? list[0] : nullptr;
}

void KeyFocus::tapped() {
    shown_ = false;
    focused_ = nullptr;
    labelled_.clear();
}

void KeyFocus::forget(const Component* c) {
    if (focused_ == c) focused_ = nullptr;
    std::erase(labelled_, c);
}

void KeyFocus::draw(Painter& p) {
    if (!shown_) return;
    // The ring first: a label stands over it where they meet.
    if (Focusable* f = focused_ ? focusOf(focused_) : nullptr) {
        const Rect r = f->focusRect();
        const float out = style.gap + style.line + 2 * style.edgeLine;
        const Rect ring{r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out};
        const float radius = std::min(r.w, r.h) * std::clamp(f->focusRoundness(), 0.f, 0.5f) + out;
        p.strokeRect(ring, style.edge, radius, style.line + 2 * style.edgeLine);
        const Rect inner{ring.x + style.edgeLine, ring.y + style.edgeLine, ring.w - 2 * style.edgeLine, ring.h - 2 * style.edgeLine};
        p.strokeRect(inner, style.ring, radius - style.edgeLine, style.line);
    }
    for (Component* c : labelled_) {
        Focusable* f = focusOf(c);
        const Rect r = f->focusRect();
        const float d = style.labelSize;
        // At the target's upper right corner, standing out of it.
        const Rect disc{r.x + r.w - d * 0.35f, r.y - d * 0.55f, d, d};
        p.fillRect(disc, style.labelFill, d / 2);
        TextStyle ts;
        ts.size = style.labelTextSize;
        ts.bold = true;
        ts.color = style.labelInk;
        // A box wider than the disc, so that the digit is never shrunk to fit it.
        p.drawText(f->focusLabel(), {disc.x - d / 2, disc.y, 2 * d, d}, ts);
    }
}

}  // namespace rt
