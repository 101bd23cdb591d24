// What changed between two drawing passes, and how far a repaint must reach.
#include <gtest/gtest.h>

#include "draw/DrawList.h"

namespace {

rt::DrawList pass(float glowAlpha, bool extra = false) {
    rt::DrawList l;
    l.drawPicture({"bg"}, {0, 0, 1080, 1920}, 0, {1, 1, 1, 1});
    l.drawPicture({"board"}, {0.3f, 420.7f, 1080, 1080}, 0, {1, 1, 1, 1});
    l.drawPicture({"glow"}, {100, 1500, 300, 200}, 0, {1, 1, 1, glowAlpha});
    l.drawText("YOU", {120, 1560, 200, 60}, {});
    if (extra) l.fillRect({0, 0, 10, 10}, {0, 0, 0, 1}, 0);
    return l;
}

TEST(DrawListTest, OnlyWhatDrawsDifferentlyIsChanged) {
    auto same = pass(0.5f).changedAreas(pass(0.5f));
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->empty());
    auto areas = pass(0.5f).changedAreas(pass(0.7f));
    ASSERT_TRUE(areas);
    EXPECT_EQ(*areas, (std::vector<rt::Rect>{{100, 1500, 300, 200}}));
    EXPECT_FALSE(pass(0.5f).changedAreas(pass(0.5f, true)));  // something added: no command-by-command answer
}

TEST(DrawListTest, ARepaintGrowsOverWhatItWouldCutUnlessCuttingIsClean) {
    const rt::DrawList l = pass(0.5f);
    const rt::Rect glow{100, 1500, 300, 200};
    // Every cut clean: the area stays, as long as the text it holds fits in it.
    rt::Rect clean = l.closeOver(glow, [](const rt::Rect&) { return true; });
    EXPECT_EQ(clean.x, 100);
    EXPECT_EQ(clean.w, 300);
    // Cutting the board is not clean: the area takes all of it (and ends).
    rt::Rect grown = l.closeOver(glow, [](const rt::Rect& b) { return b.w != 1080 || b.h != 1080; });
    EXPECT_LE(grown.x, 0.3f);
    EXPECT_GE(grown.y + grown.h, 1700);
    EXPECT_LE(grown.y, 420.7f);
    // Nothing clean: it ends holding everything it touches, the background too.
    rt::Rect all = l.closeOver(glow, [](const rt::Rect&) { return false; });
    EXPECT_EQ(all.x, 0);
    EXPECT_EQ(all.y, 0);
    EXPECT_NEAR(all.w, 1080.3f, 1e-3);  // the board reaches a little past the background
    EXPECT_EQ(all.h, 1920);
}

// A backdrop reaches all the pass shows: when it changes (the window took
// another shape), all of that is changed; when it is replayed, it goes to the
// painter whole, with the rectangle its art is laid over.
TEST(DrawListTest, ABackdropCoversAllThePassShows) {
    struct Seen : rt::Painter {
        rt::Rect frame, dst;
        void drawBackdrop(const rt::Picture&, const rt::Rect& f, const rt::Rect& d, rt::Color) override {
            frame = f;
            dst = d;
        }
    };
    auto wide = [](float width) {
        rt::DrawList l;
        l.setVisibleArea({540 - width / 2, 0, width, 1920});
        l.drawBackdrop({"bg"}, {0, 0, 1080, 1920}, l.visibleArea(), {1, 1, 1, 1});
        l.drawPicture({"board"}, {0, 420, 1080, 1080}, 0, {1, 1, 1, 1});
        return l;
    };
    EXPECT_EQ(rt::DrawList().visibleArea(), (rt::Rect{0, 0, 1080, 1920}));  // the reference frame, unless told
    auto areas = wide(3413).changedAreas(wide(3840));
    ASSERT_TRUE(areas);
    EXPECT_EQ(*areas, (std::vector<rt::Rect>{{540 - 1920, 0, 3840, 1920}}));
    Seen seen;
    wide(3413).replay(seen);
    EXPECT_EQ(seen.frame, (rt::Rect{0, 0, 1080, 1920}));
    EXPECT_EQ(seen.dst, (rt::Rect{540 - 3413 / 2.f, 0, 3413, 1920}));
}

}  // namespace
