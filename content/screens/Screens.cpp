/*
 * Makes the board screen loadable by name through its builder.
 */
#include "screens/Screens.h"

namespace screens {

void registerAll(rt::ScreenRegistry& registry) { registry.add("LudoBoard", buildLudoBoard); }

}  // namespace screens
