#pragma once
// The start of every run of the game: the window, headless runs, autoplay,
// benchmarks and the test harness all begin here.
#include "core/Runtime.h"

namespace scenes {

// Puts the session back to its start values, registers every screen and
// reads the saved data, so that nothing can be saved before what the store
// already holds has been read. When the platform cannot keep settings, a
// notice saying so is put on top of every screen.
void startGame(rt::Runtime& runtime);
// Lets go of what a run kept beyond its runtime (the ad services, the event
// bus, the connectivity flag); called by startGame and after a runtime has gone.
void endGame();

}  // namespace scenes
