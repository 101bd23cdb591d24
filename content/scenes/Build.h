#pragma once
// Small helpers for writing screen content: each makes one named object
// with its picture, text or button.
#include <string>

#include "core/Runtime.h"
#include "scene/Button.h"
#include "scene/Image.h"

namespace build {

inline rt::Object& node(rt::Object& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size = {}) {
    rt::Object& o = parent.createChild(name);
    o.localPosition = {pos.x, pos.y, 0};
    o.size = size;
    return o;
}

inline rt::Image& image(rt::Object& parent, const std::string& name, const std::string& picture, rt::Vec2 pos, rt::Vec2 size,
                        bool takesTaps = false) {
    rt::Object& o = node(parent, name, pos, size);
    return o.add<rt::Image>(rt::Picture{picture}, takesTaps);
}

inline rt::Text& text(rt::Object& parent, const std::string& name, const std::string& value, rt::Vec2 pos, rt::Vec2 size,
                      float fontSize, rt::Color color, bool bold = true) {
    rt::Object& o = node(parent, name, pos, size);
    rt::TextStyle style;
    style.size = fontSize;
    style.bold = bold;
    style.color = color;
    return o.add<rt::Text>(value, style);
}

// A player's name (or a line that holds one): it shrinks to fit its box down
// to the smallest size of the game's texts, then is cut with an ellipsis.
inline constexpr float kNameMinSize = 44;
inline rt::Text& nameText(rt::Object& parent, const std::string& name, rt::Vec2 pos, rt::Vec2 size, float fontSize, rt::Color color,
                          bool bold = true) {
    rt::Text& t = text(parent, name, "", pos, size, fontSize, color, bold);
    t.style.minSize = kNameMinSize;
    return t;
}

// A button with a picture and, optionally, a label child named "Label".
inline rt::Button& button(rt::Object& parent, const std::string& name, const std::string& picture, rt::Vec2 pos, rt::Vec2 size,
                          const std::string& label = {}, float fontSize = 52, rt::Color labelColor = {1, 1, 1, 1}) {
    rt::Image& img = image(parent, name, picture, pos, size, true);
    if (!label.empty()) text(img.object(), "Label", label, {0, -4}, size, fontSize, labelColor);
    return img.object().add<rt::Button>();
}

// A full-screen layer that swallows taps so nothing under an overlay reacts.
// It covers the screen from the first frame the overlay pops in and fades in
// and out with it, instead of growing and shrinking with the panel. Its tap
// area reaches far past the reference frame, into the margins of a window of
// any shape (the dim itself is drawn over the whole window).
inline rt::Object& blocker(rt::Object& parent, const std::string& name, rt::Color dim) {
    rt::Object& o = node(parent, name, {0, 0}, rt::kReferenceSize * 8);
    o.fadesWithParents = true;
    o.add<rt::Panel>(dim, 0).backdrop = true;  // dims the window's margins too
    o.add<rt::Image>(rt::Picture{}, true);
    return o;
}

}  // namespace build
