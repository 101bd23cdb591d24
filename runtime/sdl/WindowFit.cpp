/*
 * Turns a saved place, a requested size and the displays' usable areas into one window rectangle,
 * and gathers warnings for what could not be honoured. The size comes first, because the search
 * for the saved window's display needs it; that display then bounds the size, and the final size
 * bounds the position. The steps in decide() therefore depend on their order. Warnings about the
 * place come last, when the result can be compared with what was saved.
 */
#include "WindowFit.h"

#include <algorithm>

#include "core/Math.h"

namespace rt::sdl {

namespace {

std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }
std::string pointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Both spans must be positive before they are multiplied: boxes apart in both directions give two
// negative spans, whose product would look like a real area.
long overlap(const WindowFit::Box& a, const WindowFit::Box& b) {
    const long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowFit WindowFit::decide(const WindowPlace& saved, int askedW, int askedH, const std::vector<Box>& usable,
                            const Frame& frame) {
    constexpr int kMinW = WindowPlace::kMinWidth, kMinH = WindowPlace::kMinHeight;
    WindowFit fit;
    const std::vector<Box> displays = usable.empty() ? std::vector<Box>{{0, 0, 720, 1280}} : usable;

    int w = 0, h = 0;
    std::string asked;  // what was asked for, as the warning names it; empty for the size the game picks
    bool commandLine = false;
    if (askedW > 0 && askedH > 0) {
        if (askedW < kMinW || askedH < kMinH)
            fit.warnings.push_back("--size " + sizeText(askedW, askedH) + " is not WxH of at least " + sizeText(kMinW, kMinH) +
                                   "; ignored");
        else {
            w = askedW;
            h = askedH;
            asked = "--size " + sizeText(w, h);
            commandLine = true;
        }
    }
    if (w == 0 && saved.width > 0 && saved.height > 0) {
        w = saved.width;
        h = saved.height;
        asked = "the saved window " + sizeText(w, h);
    }

    // The display under the saved window's centre, else the one that holds most of it.
    const Box* on = nullptr;
    if (saved.hasPosition) {
        // The saved position is that of the window's inside, so the frame is added outward to get
        // the whole window. A size still at 0 counts as 1, which leaves a box that can overlap a
        // display.
        const Box outer{saved.x - frame.left, saved.y - frame.top, std::max(w, 1) + frame.left + frame.right,
                        std::max(h, 1) + frame.top + frame.bottom};
        const Box centre{outer.x + outer.w / 2, outer.y + outer.h / 2, 1, 1};
        long most = 0;
        // The centre wins at once, even over a larger overlap found earlier. Without it, the
        // strict comparison lets the earlier display win a tie.
        for (const Box& d : displays)
            if (overlap(centre, d) > 0) {
                on = &d;
                break;
            } else if (long o = overlap(outer, d); o > most) {
                most = o;
                on = &d;
            }
    }
    const Box& display = on ? *on : displays.front();
    // Where the inside may lie with its frame still on the display: an area of 1920x1040 at 0,0
    // with a title bar of 30 gives 1920x1010 at 0,30.
    const Box inside{display.x + frame.left, display.y + frame.top, std::max(1, display.w - frame.left - frame.right),
                     std::max(1, display.h - frame.top - frame.bottom)};
    fit.minWidth = std::min(kMinW, inside.w);
    fit.minHeight = std::min(kMinH, inside.h);

    if (w == 0) {
        // A phone-shaped window that fits the display.
        h = int(inside.h * 0.9f);
        w = int(h * kReferenceSize.x / kReferenceSize.y);
    }
    // The cross products below find the tighter side without dividing. For 1000x2000 in 1920x1010
    // it is the height, so the window becomes 505x1010.
    const bool shrunk = w > inside.w || h > inside.h;
    if (shrunk) {
        // The screens fit a window of any shape, but the player chose this one.
        if (long(inside.w) * h <= long(inside.h) * w) {
            h = std::max(1, int(long(h) * inside.w / w));
            w = inside.w;
        } else {
            w = std::max(1, int(long(w) * inside.h / h));
            h = inside.h;
        }
    }
    // Shrinking can push a side below the minimum: 2000x480 in 1000x900 becomes 1000x240, and the
    // height goes back to 480 at the cost of the shape. It still fits, as the minimums were capped
    // to the inside.
    w = std::max(w, fit.minWidth);
    h = std::max(h, fit.minHeight);

    int x, y;
    if (on) {
        // The clamp needs a range that is not reversed, which holds because the size is by now no
        // larger than the inside.
        x = std::clamp(saved.x, inside.x, inside.x + inside.w - w);
        y = std::clamp(saved.y, inside.y, inside.y + inside.h - h);
    } else {
        x = inside.x + (inside.w - w) / 2;
        y = inside.y + (inside.h - h) / 2;
    }
    fit.window = {x, y, w, h};

    const bool lost = saved.hasPosition && !on;
    const bool moved = on && (x != saved.x || y != saved.y);
    // A size the game picked itself may shrink without a warning; only a size someone asked for is
    // reported.
    if ((shrunk && !asked.empty()) || moved || lost) {
        std::string what = asked.empty() ? "the saved window" : asked;
        if (saved.hasPosition) what += (commandLine ? " at the saved place " : " at ") + pointText(saved.x, saved.y);
        const std::string why = lost ? "is on no display"
                                     : "does not fit the display's usable area " + sizeText(display.w, display.h) + " at " +
                                           pointText(display.x, display.y);
        fit.warnings.push_back("window: " + what + " " + why + "; it opens as " + sizeText(w, h) + " at " + pointText(x, y));
    }
    return fit;
}

}  // namespace rt::sdl
