#pragma once
// What a drawing pass can ask of a back end. Every call does nothing by
// default, which is all the headless back end needs.
#include <algorithm>
#include <string_view>

#include "core/Math.h"
#include "draw/Picture.h"

namespace rt {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    float size = 48;  // pixel height at the reference resolution
    bool bold = false;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    // A line too long for its box shrinks to fit, down to this size, and is
    // then cut with an ellipsis (see TextFit); 0 lets it shrink as far as it must.
    float minSize = 0;
    // A text being edited: a caret after its end; the whole text marked as selected.
    bool caret = false;
    bool selected = false;
    Color markColor{0.114f, 0.298f, 0.62f, 1};  // the caret's; the selection is a light wash of it
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Draws the picture stretched over `dst`, rotated about its centre.
    virtual void drawPicture(const Picture&, const Rect& /*dst*/, float /*degrees*/, Color /*tint*/) {}
    // The part of the reference plane the drawing shows: the reference frame,
    // with the margins beside it (or above and below) of a window of another shape.
    virtual Rect visibleArea() const { return {0, 0, kReferenceSize.x, kReferenceSize.y}; }
    // Draws over `dst`, which may reach past the reference frame, what lies
    // there of the picture laid over `frame`: its art goes on past its edges.
    virtual void drawBackdrop(const Picture&, const Rect& /*frame*/, const Rect& /*dst*/, Color /*tint*/) {}
    // Fills `dst`, which may reach past the reference frame.
    virtual void fillBackdrop(const Rect& /*dst*/, Color) {}
    // Draws a line of text inside `box`, vertically centred.
    virtual void drawText(std::string_view, const Rect& /*box*/, const TextStyle&) {}
    // Fills a rectangle, with rounded corners of `radius`.
    virtual void fillRect(const Rect&, Color, float /*radius*/ = 0) {}
    // Outlines a rectangle with a line `width` wide inside its edge, its
    // corners rounded by `radius`. A painter without outlines of its own
    // draws the four sides (square corners).
    virtual void strokeRect(const Rect& r, Color c, float /*radius*/, float width) {
        width = std::min({width, r.w / 2, r.h / 2});
        if (width <= 0) return;
        fillRect({r.x, r.y, r.w, width}, c);
        fillRect({r.x, r.y + r.h - width, r.w, width}, c);
        fillRect({r.x, r.y + width, width, r.h - 2 * width}, c);
        fillRect({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, c);
    }
    // Restricts drawing to the intersection with the clips already pushed.
    virtual void pushClip(const Rect&) {}
    virtual void popClip() {}
};

}  // namespace rt
