#pragma once
// The command line of the ludo program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    bool simulate = false;    // whole matches on the rules alone
    bool resume = false;      // autoplay: go on from the match kept in play
    double pace = 0;          // autoplay: at most this many times real time (0: as fast as it goes)
    int speed = 0;            // a match's speed, 1, 2 or 4 (0: the saved one)
    std::string online;       // play one online match headless: "create", "quick" or a room's code
    std::string dataFolder;   // where settings and the match in play are kept
    bool session = false;     // autoplay from the splash screen, through the menus
    bool chaos = false;       // session autoplay with an impatient player besides
    std::string mode = "computer";  // "computer" or "local"
    int seats = 4;
    std::string colour;       // the human's colour against the computer; empty: the saved one
    int matches = 1;
    // --levels: each seat's computer level in turn order, the player's seat
    // first (0 Normal, 1 Expert), for --simulate and --autoplay; empty: as the game plays.
    std::vector<int> levels;
    std::optional<uint64_t> seed;
    std::string screen;       // start screen; the match when empty
    double step = 0;          // game seconds to run before a screenshot
    std::string screenshot;   // PNG to write
    std::string texts;        // with a headless screenshot: JSON of every text drawn
    std::vector<std::string> taps;  // objects to tap, in order, after --step (for pictures of overlays)
    std::vector<std::string> keys;  // keys to press, in order, after the taps (for pictures of the focus ring)
    std::string lesson;       // with a headless screenshot: the tutorial lesson whose board position to picture
    std::vector<std::string> names;  // local players 1, 2, ... in order, kept as a name field keeps them
    int width = 0, height = 0;
    double quitAfter = 0;     // window: close after this many seconds (0: when the player does)
    bool overlay = false;     // show the performance overlay from the start
    bool realtime = false;    // headless: game time follows the wall clock, and the web and the probe are real
    bool help = false;
    bool version = false;
    bool matchAsked = false;  // --mode, --seats or --colour given: open a match directly
};

// Parses argv; on a line that is malformed or asks for what cannot be done,
// returns nothing and sets `error` to a one-line reason that says what can.
// Mode and colour names are taken in any case.
std::optional<AppOptions> parseOptions(int argc, char** argv, std::string& error);
// What --help prints: a line for each option.
const std::string& usageText();
