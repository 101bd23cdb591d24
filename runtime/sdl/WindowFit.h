#pragma once
// Where a real window opens and how large, decided from plain values so that
// the decision is the same on every machine and testable without a display:
// a saved or requested window never opens larger than the display's usable
// area, nor with its title bar out of reach.
#include <string>
#include <vector>

#include "WindowPlace.h"

namespace rt::sdl {

struct WindowFit {
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        friend bool operator==(const Box&, const Box&) = default;
    };
    // What the window manager draws around the window's inside (title bar, edges).
    struct Frame {
        int top = 0, left = 0, bottom = 0, right = 0;
    };

    Box window;                    // the window's inside, in display coordinates
    int minWidth = WindowPlace::kMinWidth, minHeight = WindowPlace::kMinHeight;  // lower only on a tinier display
    std::vector<std::string> warnings;  // one line for each thing asked that could not be done as asked

    // The window for `saved` (the environment over the settings file) and the
    // command line's `askedW` x `askedH` (0 for none; it wins over the saved size
    // when it is at least the smallest window). `usable` holds each display's
    // usable area, the primary first (an empty list is taken as one 720x1280
    // display); `frame` is the window manager's, once known. The window keeps
    // its shape when it must shrink and is pulled onto the display under its
    // saved place; it is centred on the primary display when no place was
    // saved or the saved one is on no display.
    static WindowFit decide(const WindowPlace& saved, int askedW, int askedH, const std::vector<Box>& usable,
                            const Frame& frame);
};

}  // namespace rt::sdl
