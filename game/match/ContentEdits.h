#pragma once
// Small edits the match makes to its screen content: a picture, a text, a
// transparency, each on an object that content may or may not provide.
#include <string>
#include <vector>

#include "draw/Picture.h"
#include "scene/Image.h"
#include "scene/Object.h"

namespace content_edits {

inline void setPicture(rt::Object* o, const rt::Picture& p) {
    if (!o) return;
    if (auto* img = o->get<rt::Image>()) img->picture = p;
}

inline void makeTransparent(rt::Object* o) {
    if (!o) return;
    if (auto* img = o->get<rt::Image>()) img->color.a = 0;
}

// Sets the text of `parent`'s child called `child`.
inline void setText(rt::Object* parent, const std::string& child, const std::string& text) {
    if (!parent) return;
    if (rt::Object* o = parent->child(child))
        if (auto* t = o->get<rt::Text>()) t->text = text;
}

// Entry `index` of a picture list; no picture when out of range.
inline const rt::Picture& pick(const std::vector<rt::Picture>& list, int index) {
    static const rt::Picture none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

}  // namespace content_edits
