/*
 * Ties each screen name to the function that builds it; a screen left out here cannot be found by
 * name.
 */
#include "scenes/Screens.h"

namespace scenes {

void registerAll(rt::ScreenRegistry& registry) {
    registry.add(kFirstScreen, buildSplash);
    registry.add("IntroScreen", buildIntro);
    registry.add("GameSelection", buildGameSelection);
    registry.add("InfoScreen", buildInfo);
    registry.add("LudoBoard", buildLudoBoard);
}

}  // namespace scenes
