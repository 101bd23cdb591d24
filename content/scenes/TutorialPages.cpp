/*
 * Turns a fixed table of titles and rule texts into one card object per entry under a given
 * parent. An entry's place in the table, counted from 1, names its page and also picks its board
 * positions from the lessons data, so text and pictures meet only through that number. Pages with
 * positions show them as a centred row above the text.
 */
#include "scenes/TutorialPages.h"

#include "data/Palette.h"
#include "scenes/Build.h"

namespace scenes {

namespace {

using build::image;
using build::node;
using build::text;

struct Page {
    const char* title;
    const char* body;  // lines broken by hand
};

// Order matters: inserting or moving an entry renumbers the pages after it and pairs them with
// other pictures. Some texts speak of their picture, such as "this 3" or "These two are 4 apart",
// and would then be wrong.
const Page kPages[] = {
    {"The race",
     "Everyone races four pieces out of the yard,\nonce round the board and up their own\ncoloured column to the centre."},
    {"Your turn",
     "When your seat glows, tap your die to roll.\nIf just one piece can move, off it goes; if more\ncan, they wear a ring: tap the one you like."},
    {"A six to come out",
     "Your pieces wait in the yard for a six.\nThen one steps out onto your start square,\nthe one with your coloured arrow."},
    {"Home by the exact count",
     "Your column has five squares, then the centre,\nand only the exact count takes you in. With\nthis 3, the front piece has to wait for a 2."},
    {"Captures",
     "Land right on another player's piece and\nit goes back to its yard to wait for a six.\nWatch out: they can do the same to you!"},
    {"Safe squares",
     "Stars and start squares are safe: nobody\nis captured there, and pieces of different\ncolours happily share them."},
    {"Rolling again",
     "Roll a six, capture a piece or bring one\nhome, and you roll again. If nothing can\nmove, the turn passes on."},
    {"The die plays fair with you",
     "The die is on your side: it never rolls a number\nthat would land a piece on another of yours\n(safe squares aside). These two are 4 apart: no 4!"},
    {"A six is on its way",
     "All your pieces still in the yard? The die\nmakes sure you get a six by your eighth\nroll at the latest."},
    {"Two ways to play",
     "Against the computer (left), the first to bring\nall four pieces home wins. With friends (right),\nplay goes on until one is left, and all are ranked."},
    {"Playing with keys",
     "Space or Enter rolls your die.\n\nThe arrows or Tab go from one marked piece\nto the next, and Enter moves it. 1 to 4 move\nthe marked piece with that number.\n\n"
     "P pauses, and P again resumes.\nEsc goes back, or closes a panel.\n\nTab and Enter reach every button too."},
};

constexpr float kFrame = 8;  // the ink edge round each picture

}  // namespace

void buildTutorialPages(rt::Object& pages, const lessons::Lessons& positions) {
    int n = 0;
    for (const Page& page : kPages) {
        ++n;
        rt::Object& p = node(pages, "Page" + std::to_string(n), {0, 0});
        image(p, "Card", "ui/panel", {0, -20}, {960, 1240});
        text(p, "Title", page.title, {0, -560}, {860, 110}, 72, palette::kInk);
        // The page's board positions side by side, each in its frame, in the room above the text.
        rt::Object& pictures = node(p, "Picture", {0, -490 + lessons::kPictureArea.y / 2});
        const std::vector<const lessons::Lesson*> shown = lessons::ofPage(positions, n);
        float width = 0;
        // The gap is added only before the second and later boards, so the row has no loose gap at
        // its end. Two boards 400 wide with a gap of 20 would give 820; x then starts at -410 and
        // the centres fall at -210 and 210.
        for (const lessons::Lesson* l : shown) width += (width > 0 ? lessons::kGap : 0) + l->size.x;
        float x = -width / 2;
        int k = 0;
        for (const lessons::Lesson* l : shown) {
            const rt::Vec2 at{x + l->size.x / 2, 0};
            const std::string number = std::to_string(++k);
            // The frame is larger by kFrame on both sides, 16 units in each direction, and is made
            // before its board so that the picture lies over it. Neighbouring frames stay apart
            // only while kGap is above 16.
            node(pictures, "Frame" + number, at, l->size + rt::Vec2{2 * kFrame, 2 * kFrame}).add<rt::Panel>(palette::kInk, 18);
            image(pictures, "Board" + number, "lessons/" + l->name, at, l->size);
            x += l->size.x + lessons::kGap;
        }
        // A page without a picture gives its text the whole card.
        if (shown.empty()) text(p, "Text", page.body, {0, -20}, {880, 1000}, 46, palette::kInk, false);
        else text(p, "Text", page.body, {0, 380}, {880, 300}, 46, palette::kInk, false);
        // Pages share one place, so each is left inactive until it is chosen to be shown.
        p.setActive(false);
    }
}

}  // namespace scenes
