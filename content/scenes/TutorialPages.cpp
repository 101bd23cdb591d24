#include "scenes/TutorialPages.h"

#include <vector>

#include "data/Palette.h"
#include "scenes/Build.h"

namespace scenes {

namespace {

using build::image;
using build::node;
using build::text;

struct Sprite {
    const char* picture;
    rt::Vec2 at, size;
    float turn = 0;
};

struct Page {
    const char* title;
    std::vector<Sprite> picture;
    const char* body;  // lines broken by hand
};

const rt::Vec2 kPiece{88, 112}, kDie{150, 150};

const Page kPages[] = {
    {"The race",
     {{"board/board", {0, 0}, {560, 560}},
      {"board/corner_blue", {-112, 112}, {336, 336}, 0},
      {"board/corner_red", {-112, -112}, {336, 336}, 90},
      {"board/corner_green", {112, -112}, {336, 336}, 180},
      {"board/corner_yellow", {112, 112}, {336, 336}, 270}},
     "Two to four players race their four pieces\nfrom the yard, once round the board\nand up their own column to the centre."},
    {"Your turn",
     {{"dice/blue_3", {-150, 0}, kDie}, {"pieces/ring_blue", {130, 10}, {140, 140}}, {"pieces/blue", {130, 0}, kPiece}},
     "Tap your die to roll it. If one piece can move\nit moves at once; if several can, they are\nmarked with a ring: tap the one you want."},
    {"A six to come out",
     {{"dice/blue_6", {-150, 0}, kDie}, {"pieces/blue", {80, 0}, kPiece}, {"pieces/blue", {200, 0}, kPiece}},
     "A piece leaves its yard only with a six,\nand starts on your coloured start square."},
    {"Home by the exact count",
     {{"dice/green_2", {-150, 0}, kDie}, {"pieces/green", {130, 0}, kPiece}},
     "Your column has five squares before the centre.\nThe centre takes only the exact count: a piece\nthat would go past it cannot move this turn."},
    {"Captures",
     {{"pieces/red", {-80, 0}, kPiece}, {"pieces/blue", {60, -20}, kPiece}, {"dice/blue_4", {220, 40}, {110, 110}}},
     "End your move on a square where another\nplayer's piece stands, and it walks back\nto its yard, to start again with a six."},
    {"Safe squares",
     {{"ui/stat_win", {-120, 0}, {220, 220}}, {"pieces/red", {90, 0}, kPiece}, {"pieces/yellow", {190, 0}, kPiece}},
     "Start squares and star squares are safe:\nnobody is captured there, and pieces\nof different players share them."},
    {"Rolling again",
     {{"dice/yellow_6", {-200, 0}, kDie}, {"dice/yellow_6", {0, 0}, kDie, 12}, {"trophy/rank1", {200, 0}, {150, 150}}},
     "A six that moves a piece, a capture, and a piece\nreaching the centre each give one more roll.\nA turn in which nothing can move passes on."},
    {"The die plays fair with you",
     {{"pieces/blue", {-160, 0}, kPiece}, {"pieces/blue", {160, 0}, kPiece}, {"dice/blue_5", {0, 0}, {120, 120}}},
     "This die helps you. It never rolls a number that\nwould land one of your pieces exactly on another\nof yours, unless that square is a safe one."},
    {"A six is on its way",
     {{"dice/red_1", {-180, 0}, {120, 120}}, {"dice/red_4", {-40, 0}, {120, 120}}, {"dice/red_6", {120, 0}, kDie}},
     "With no piece out of your yard, you get a six\nby your eighth roll at the latest.\nIt is how this die is made, and you should know."},
    {"Two ways to play",
     {{"hud/blue", {-170, -40}, {300, 130}}, {"hud/green", {170, 40}, {300, 130}}},
     "Against the computer, the match ends when anyone\nbrings all four pieces home. With friends, play goes\non until one is left, and everyone is ranked."},
};

}  // namespace

void buildTutorialPages(rt::Object& pages) {
    int n = 0;
    for (const Page& page : kPages) {
        rt::Object& p = node(pages, "Page" + std::to_string(++n), {0, 0});
        image(p, "Card", "ui/panel", {0, -20}, {960, 1240});
        text(p, "Title", page.title, {0, -540}, {860, 110}, 72, palette::kInk);
        rt::Object& picture = node(p, "Picture", {0, -180});
        for (const Sprite& s : page.picture) image(picture, "Part", s.picture, s.at, s.size).object().rotation.z = s.turn;
        text(p, "Text", page.body, {0, 300}, {880, 330}, 46, palette::kInk, false);
        p.setActive(false);
    }
}

}  // namespace scenes
