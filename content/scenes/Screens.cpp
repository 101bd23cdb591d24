#include "scenes/Screens.h"

namespace scenes {

void registerAll(rt::ScreenRegistry& registry) { registry.add("LudoBoard", buildLudoBoard); }

}  // namespace scenes
