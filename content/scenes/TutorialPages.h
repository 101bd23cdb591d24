#pragma once
// The ten pages of the tutorial, "Page1" to "Page10", each a picture made of
// the game's own pieces and dice, a title and a few lines of rules.
#include "scene/Object.h"

namespace scenes {

void buildTutorialPages(rt::Object& pages);

}  // namespace scenes
