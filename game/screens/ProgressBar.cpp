#include "screens/ProgressBar.h"

#include "core/Runtime.h"

void ProgressBar::update() { barDisplay = float(runtime().clock().time() * 0.05); }

void ProgressBar::draw(rt::Painter& painter) {
    const rt::Rect bar{pos.x, pos.y, size.x, size.y};
    painter.pushClip(bar);
    painter.drawPicture(emptyTex, bar, 0, {1, 1, 1, 1});
    // The outer clip holds a fill past 1 to the bar's width.
    painter.pushClip({pos.x, pos.y, size.x * barDisplay, size.y});
    painter.drawPicture(fullTex, bar, 0, {1, 1, 1, 1});
    painter.popClip();
    painter.popClip();
}
