#pragma once
// Every screen of the game, by the name it is loaded with.
#include "core/Runtime.h"

namespace scenes {

// The screen a run opens on.
inline constexpr const char* kFirstScreen = "Splash";

void buildSplash(rt::Runtime&, rt::Object& root);
void buildIntro(rt::Runtime&, rt::Object& root);
void buildGameSelection(rt::Runtime&, rt::Object& root);
void buildInfo(rt::Runtime&, rt::Object& root);
void buildLudoBoard(rt::Runtime&, rt::Object& root);

// Registers every screen of the game.
void registerAll(rt::ScreenRegistry& registry);

}  // namespace scenes
