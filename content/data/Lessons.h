#pragma once
// The tutorial's board positions (data/lessons.json): for each lesson, a
// match laid out as the page's text tells it, which the build pictures with
// the game's own renderer and the tutorial shows.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"

namespace lessons {

// The room a tutorial page gives its pictures (reference units); those of
// one page stand side by side, kGap apart.
inline constexpr rt::Vec2 kPictureArea{880, 660};
inline constexpr float kGap = 20;

inline constexpr int kYard = -1;  // a piece's place in its yard, among the scores 0..56

struct PieceRef {
    int seat = 0;   // 1..4
    int piece = 0;  // 0..3
};

struct Lesson {
    std::string name;         // its picture is "lessons/" + name
    int page = 0;             // the tutorial page it stands on, 1..10
    bool computer = true;     // against the computer, else with friends
    int seats = 4;            // 2..4, in play as a match of that count seats them
    // Per seat (index seat - 1) and piece: kYard or the score walked, 0..56.
    std::array<std::array<int, 4>, 4> scores{{{kYard, kYard, kYard, kYard},
                                              {kYard, kYard, kYard, kYard},
                                              {kYard, kYard, kYard, kYard},
                                              {kYard, kYard, kYard, kYard}}};
    int marked = 1;               // the seat whose turn it is: its glow and its die
    int die = 1;                  // the value its die shows
    std::vector<int> movable;     // the marked seat's pieces ringed for the player's choice
    std::optional<PieceRef> captured;  // taken where it stands, under the capture's burst
    std::vector<int> finished;    // with friends: the seats home, in finishing order
    std::vector<std::string> names;  // with friends: the players' names in turn order
    rt::Rect view;                // the part of the match screen pictured (reference units)
    rt::Vec2 size;                // the picture's size on the page (reference units), and its pixels
};

struct Lessons {
    std::vector<Lesson> all;
    // One line per lesson left out (or for the file), saying why.
    std::vector<std::string> problems;
};

// Reads and checks the lessons: a lesson that is not a position of a match
// the game can reach, or whose picture does not fit its page, is left out
// with a problem naming it.
Lessons parse(const std::string& json);
Lessons load(const std::filesystem::path& file);

// The lessons of tutorial page `page` (1..10), in the file's order.
std::vector<const Lesson*> ofPage(const Lessons& lessons, int page);

}  // namespace lessons
