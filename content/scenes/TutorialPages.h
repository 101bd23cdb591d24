#pragma once
// The ten pages of the tutorial, "Page1" to "Page10", each a title, the
// page's board positions as the build pictured them, and a few lines of rules.
#include "data/Lessons.h"
#include "scene/Object.h"

namespace scenes {

void buildTutorialPages(rt::Object& pages, const lessons::Lessons& positions);

}  // namespace scenes
