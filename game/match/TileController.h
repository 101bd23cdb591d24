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
    std::vector<PlayerController*> listOfPlayer;

    void start() override { listOfPlayer.clear(); }
    std::string getTileName() const { return object().name(); }
};
