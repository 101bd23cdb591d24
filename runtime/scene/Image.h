#pragma once
// A picture drawn over the object's rectangle, tinted; the only thing taps
// land on (when raycastTarget is set).
#include "draw/Painter.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace rt {

class Image : public Component {
public:
    Image() = default;
    explicit Image(Picture p, bool takesTaps = false) : picture(std::move(p)), raycastTarget(takesTaps) {}
    Picture picture;
    Color color{1, 1, 1, 1};
    bool raycastTarget = false;
    // Drawn over all the window shows, its art going on past the object's
    // rectangle (a screen's background); taps still meet only the rectangle.
    bool backdrop = false;

    void setAlpha(float a) { color.a = a; }
    void draw(Painter& p) override;
    bool wantsStart() const override { return false; }
};

// A line of text centred in the object's rectangle.
class Text : public Component {
public:
    Text() = default;
    Text(std::string t, TextStyle s) : text(std::move(t)), style(s) {}
    std::string text;
    TextStyle style;
    void draw(Painter& p) override;
    bool wantsStart() const override { return false; }
};

// A filled, rounded rectangle: panels and backgrounds drawn without a picture.
class Panel : public Component {
public:
    Panel() = default;
    Panel(Color c, float r) : color(c), radius(r) {}
    Color color{0, 0, 0, 0.5f};
    float radius = 0;
    // Fills all the window shows (a layer dimming the screen), not only the object's rectangle.
    bool backdrop = false;
    void draw(Painter& p) override;
    bool wantsStart() const override { return false; }
};

}  // namespace rt
