#pragma once
// A match screen stood still in a lesson's position, for its picture.
#include "core/Runtime.h"
#include "data/Lessons.h"

namespace scenes {

// Opens the match screen as a match of the lesson's mode and seats opens it,
// then stands it in the lesson's position: every piece where it says, the
// marked seat's glow and die, rings on the pieces it lists, the capture's
// burst, the badges of the seats home. Nothing runs on afterwards. False
// when the screen has no match to lay out.
bool showLesson(rt::Runtime& runtime, const lessons::Lesson& lesson);

}  // namespace scenes
