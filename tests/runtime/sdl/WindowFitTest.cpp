// Where a real window opens: never larger than the display's usable area,
// never with its title bar out of reach, and with one line saying so when
// what was saved or asked for could not be kept.
#include <gtest/gtest.h>

#include <vector>

#include "sdl/WindowFit.h"

namespace {

using Box = rt::sdl::WindowFit::Box;
using Frame = rt::sdl::WindowFit::Frame;

// The usable area starts at y 30 and ends at 1080, so a 1050-pixel-high window fits only at y 30
// exactly.
const Box kLandscape{0, 30, 1920, 1050};    // 1920x1080 under a 30-pixel top bar
const Box kPortrait{1920, 0, 1080, 1920};   // a second display to its right

// The two flags are hasPosition and fullscreen, so x and y count here.
rt::sdl::WindowPlace savedAt(int w, int h, int x, int y) { return {w, h, x, y, true, false}; }
// With hasPosition false the two zeros are fillers, not a request for the corner.
rt::sdl::WindowPlace savedSize(int w, int h) { return {w, h, 0, 0, false, false}; }

// Each row goes through decide once and is checked three ways: the exact box, the number and
// wording of warnings, and containment computed afresh from the displays, which would also catch a
// wrong expected box.
TEST(WindowFit, SavedOrAskedWindowsOpenWhollyOnADisplayWithOneWarningWhenChanged) {
    struct Case {
        const char* name;
        rt::sdl::WindowPlace saved;
        // 0,0 stands for no --size given.
        int askedW, askedH;
        std::vector<Box> displays;
        Frame frame;
        // The window's own area without its frame; the containment check below adds the frame's
        // edges to it.
        Box expected;
        const char* warning;  // a part of the one warning; nullptr for none
    };
    // The default is 90% of the usable height at 9:16: 1050 gives 945, then 531 wide, centred at
    // 694,82. Too large a window shrinks by one factor on both sides: 2400x4000 times 1050/4000 is
    // 630x1050. One that fits but hangs over an edge only moves: 1700+600 passes 1920, so x
    // becomes 1320, and 500+1000 passes 1080, so y becomes 80. A 30-pixel title bar leaves 1020 of
    // 1050, so 600 wide becomes 582 and y starts at 60.
    const Case cases[] = {
        {"nothing saved: phone-shaped, centred", {}, 0, 0, {kLandscape}, {}, {694, 82, 531, 945}, nullptr},
        {"a saved window that fits stays", savedAt(600, 1000, 100, 40), 0, 0, {kLandscape}, {}, {100, 40, 600, 1000}, nullptr},
        {"one run at 8192x8192", savedAt(8192, 8192, -3456, -3096), 0, 0, {kLandscape, kPortrait}, {},
         {0, 30, 1050, 1050}, "the saved window 8192x8192 at -3456,-3096 does not fit the display's usable area 1920x1050 at 0,30; "
                              "it opens as 1050x1050 at 0,30"},
        {"taller than the display keeps its shape and its title bar", savedAt(2400, 4000, 0, 0), 0, 0, {kLandscape}, {},
         {0, 30, 630, 1050}, "opens as 630x1050"},
        {"--size larger than the display", {}, 8192, 8192, {kLandscape}, {}, {435, 30, 1050, 1050}, "--size 8192x8192"},
        {"--size larger than the display, at a saved place", savedAt(600, 1000, 100, 40), 8192, 8192, {kLandscape}, {},
         {100, 30, 1050, 1050}, "--size 8192x8192 at the saved place 100,40 does not fit"},
        {"--size wins over the saved size", savedAt(600, 1000, 100, 40), 540, 960, {kLandscape}, {}, {100, 40, 540, 960},
         nullptr},
        {"--size below the smallest window is ignored", savedAt(600, 1000, 100, 40), 100, 100, {kLandscape}, {},
         {100, 40, 600, 1000}, "--size 100x100 is not WxH of at least 270x480; ignored"},
        {"half off the display's edge moves in", savedAt(600, 1000, 1700, 500), 0, 0, {kLandscape}, {},
         {1320, 80, 600, 1000}, "at 1700,500 does not fit"},
        {"on the second display stays there", savedAt(600, 1000, 2000, 100), 0, 0, {kLandscape, kPortrait}, {},
         {2000, 100, 600, 1000}, nullptr},
        {"on a display that is gone: centred on the first", savedAt(600, 1000, 5000, 5000), 0, 0, {kLandscape, kPortrait}, {},
         {660, 55, 600, 1000}, "at 5000,5000 is on no display"},
        {"the title bar counts", savedAt(600, 1050, 0, 30), 0, 0, {kLandscape}, {30, 0, 0, 0}, {0, 60, 582, 1020},
         "opens as 582x1020 at 0,60"},
        {"a display smaller than the smallest window", {}, 0, 0, {{0, 0, 240, 320}}, {}, {0, 0, 240, 320}, nullptr},
        {"no display reported", {}, 0, 0, {}, {}, {36, 64, 648, 1152}, nullptr},
    };
    for (const Case& c : cases) {
        const rt::sdl::WindowFit fit = rt::sdl::WindowFit::decide(c.saved, c.askedW, c.askedH, c.displays, c.frame);
        EXPECT_EQ(fit.window, c.expected) << c.name << ": " << fit.window.w << "x" << fit.window.h << " at " << fit.window.x
                                          << "," << fit.window.y;
        if (!c.warning) {
            EXPECT_TRUE(fit.warnings.empty()) << c.name << ": " << (fit.warnings.empty() ? "" : fit.warnings[0]);
        } else {
            // ASSERT, since the next line reads warnings[0]; a failure here ends the whole test,
            // later rows included.
            ASSERT_EQ(fit.warnings.size(), 1u) << c.name;
            EXPECT_NE(fit.warnings[0].find(c.warning), std::string::npos) << c.name << ": " << fit.warnings[0];
        }
        // Whatever was asked, the window and its frame lie on one display.
        bool inside = false;
        // With no display listed, decide is expected to assume 720x1280, hence 648x1152 at 36,64.
        // The conditional yields a temporary vector, which the range-for keeps alive for the loop.
        // For the title bar row the top edge is 60-30=30 and the bottom 60+1020=1080, both exactly
        // on the limits.
        for (const Box& d : c.displays.empty() ? std::vector<Box>{{0, 0, 720, 1280}} : c.displays)
            inside = inside || (fit.window.x - c.frame.left >= d.x && fit.window.y - c.frame.top >= d.y &&
                                fit.window.x + fit.window.w + c.frame.right <= d.x + d.w &&
                                fit.window.y + fit.window.h + c.frame.bottom <= d.y + d.h);
        EXPECT_TRUE(inside) << c.name;
    }
}

TEST(WindowFit, TheSmallestWindowGivesWayOnlyToATinierDisplay) {
    // Exactly the smallest size, so on a normal display the minimum stays as it is.
    rt::sdl::WindowFit fit = rt::sdl::WindowFit::decide(savedSize(270, 480), 0, 0, {kLandscape}, {});
    EXPECT_EQ(fit.minWidth, rt::sdl::WindowPlace::kMinWidth);
    EXPECT_EQ(fit.minHeight, rt::sdl::WindowPlace::kMinHeight);
    fit = rt::sdl::WindowFit::decide(savedSize(270, 480), 0, 0, {{0, 0, 240, 320}}, {});
    EXPECT_EQ(fit.minWidth, 240);
    EXPECT_EQ(fit.minHeight, 320);
    // Keeping the shape of 270x480 would give 180x320, narrower than the lowered minimum of 240,
    // so the window fills the display instead. The extra parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(fit.window, (Box{0, 0, 240, 320}));
    ASSERT_EQ(fit.warnings.size(), 1u);  // the saved 270x480 did not fit
}

}  // namespace
