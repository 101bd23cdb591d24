#pragma once
// Checks that the board is consistent; used after every event by autoplay
// and by tests.
#include <string>

class GameController;

// Empty when every rule holds, otherwise a description of the first broken one:
// each piece in play stands in exactly the list of its square (except while
// walking back after a capture, when it stands in none), its square follows
// from its score by the path rule, and its score is in range; and, whenever no
// piece is entering or walking, every piece is drawn at the size its square's
// crowd gives it.
std::string checkBoardInvariants(GameController& gc);
