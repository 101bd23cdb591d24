#pragma once
// Every screen of the game, by the name it is loaded with.
#include "core/Runtime.h"

namespace scenes {

void buildLudoBoard(rt::Runtime&, rt::Object& root);

// Registers every screen of the game.
void registerAll(rt::ScreenRegistry& registry);

}  // namespace scenes
