#include "scene/Image.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace rt {

void Image::draw(Painter& p) {
    Color tint = color;
    tint.a *= object().parentFade();
    if (!picture.valid() || tint.a <= 0) return;
    Rect r = object().worldRect();
    if (backdrop) {
        p.drawBackdrop(picture, r, p.visibleArea(), color);
        return;
    }
    if (object().rotation.y != 0) {
        // A turn about the vertical axis, seen from the front: the picture narrows about its centre.
        const float w = r.w * std::abs(std::cos(object().rotation.y * 3.14159265f / 180.f));
        r.x += (r.w - w) / 2;
        r.w = w;
    }
    p.drawPicture(picture, r, object().rotation.z, tint);
}

void Text::draw(Painter& p) {
    if (text.empty() && !style.caret) return;  // an empty field being edited still shows its caret
    TextStyle s = style;
    Vec3 world;
    const Rect box = object().worldRect(world);
    s.size *= world.y;
    if (s.size < 1) return;
    if (text.find('\n') == std::string::npos) {
        p.drawText(text, box, s);
        return;
    }
    // Lines broken by hand share the box, one band each, top to bottom.
    std::vector<std::string_view> lines;
    std::string_view all = text;
    for (size_t at; (at = all.find('\n')) != std::string_view::npos; all.remove_prefix(at + 1)) lines.push_back(all.substr(0, at));
    lines.push_back(all);
    const float band = std::min(box.h / float(lines.size()), s.size * 1.35f);
    const float top = box.y + (box.h - band * float(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); ++i) p.drawText(lines[i], {box.x, top + band * float(i), box.w, band}, s);
}

void Panel::draw(Painter& p) {
    Color fill = color;
    fill.a *= object().parentFade();
    if (fill.a <= 0) return;
    if (backdrop) {
        // A layer scaled away to nothing (a closed overlay) fills nothing.
        if (object().worldScale().x > 0) p.fillBackdrop(p.visibleArea(), fill);
        return;
    }
    Vec3 world;
    const Rect box = object().worldRect(world);
    p.fillRect(box, fill, radius * world.x);
}

}  // namespace rt
