#pragma once
// One square of the board: its flags (screen content) and the pieces on it,
// in the order they arrived.
#include <string>
#include <vector>

#include "scene/Component.h"
#include "scene/Object.h"

class PlayerController;

class TileController : public rt::Component {
public:
    bool isStop = false;      // safe square: no capture, safe sound
    bool isHome = false;
    bool isFinalBox = false;
    bool isHomePath = false;  // read by the computer's scoring
    // Where the pieces on this square stand when it seats them apart (a final
    // box, in its seat's triangle): entry n - 1 for n pieces, each piece's
    // offset from the square in board units, and their scale. Beyond the
    // entries, pieces share the square side by side.
    struct Seating {
        float scale = 1;
        std::vector<rt::Vec2> at;
    };
    std::vector<Seating> seating;
    std::vector<PlayerController*> listOfPlayer;

    // The seating of `n` pieces, or null when they share the square side by side.
    const Seating* seatingFor(size_t n) const { return n >= 1 && n <= seating.size() ? &seating[n - 1] : nullptr; }

    void start() override { listOfPlayer.clear(); }
    std::string getTileName() const { return object().name(); }
};
