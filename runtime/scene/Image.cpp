#include "scene/Image.h"

namespace rt {

void Image::draw(Painter& p) {
    if (!picture.valid() || color.a <= 0) return;
    p.drawPicture(picture, object().worldRect(), object().rotation.z, color);
}

void Text::draw(Painter& p) {
    if (text.empty()) return;
    TextStyle s = style;
    float scale = object().worldScale().y;
    s.size *= scale;
    if (s.size < 1) return;
    p.drawText(text, object().worldRect(), s);
}

void Panel::draw(Painter& p) {
    if (color.a <= 0) return;
    float scale = object().worldScale().x;
    p.fillRect(object().worldRect(), color, radius * scale);
}

}  // namespace rt
