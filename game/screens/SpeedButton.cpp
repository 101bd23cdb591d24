/*
 * Reads the current speed at each call, so a change needs another show().
 */
#include "screens/SpeedButton.h"

#include "match/ContentEdits.h"
#include "session/GameObj.h"
#include "session/GameSpeed.h"

void SpeedButton::show() { content_edits::setText(&object(), "Label", GameSpeed::label(GameSpeed::current())); }
