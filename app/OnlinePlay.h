#pragma once
// A player of online matches without a screen: joins a room on a game server
// through the game's own session, taps its die and pieces as a finger would
// through the match screen, and reports the match. Tests and the load
// benchmark play real rooms with it.
#include <cstdint>
#include <string>

#include <functional>

namespace rt {
class Runtime;
class Backend;
}  // namespace rt

namespace online_play {

struct Options {
    std::string room;    // "create", "quick", or the five digits of a room to join
    int seats = 2;       // for create and quick
    std::string colour = "BLUE";
    std::string name = "Player";
    double pace = 1;     // game time runs this many times as fast as real time
    double maxSeconds = 600;  // real seconds before giving up
    uint64_t seed = 1;   // which piece the finger picks
    // Stop after this many seconds of game time on the match screen (0: at the
    // match's end), calling `picture` first: a picture of the moment.
    double stopAfter = 0;
    std::function<bool()> picture;
};

// Plays one online match to its end; prints {"room": code} once the room is
// known and one JSON line with the result. 0 when the match ended and its
// dice verified; 1 otherwise.
int run(rt::Runtime& rt, rt::Backend& backend, const Options& options);

}  // namespace online_play
