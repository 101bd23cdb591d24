#include "session/SettingsNotice.h"

#include "core/Runtime.h"

void SettingsNotice::start() {
    onScreenLoaded();
    startRoutine(hideLater());
}

void SettingsNotice::onScreenLoaded() {
    if (rt::Object* parent = object().parent()) object().setSiblingIndex(int(parent->childCount()) - 1);
}

rt::Routine SettingsNotice::hideLater() {
    // Real seconds: a paused match must not keep the notice up.
    co_await rt::realSeconds(kShownSeconds);
    object().setActive(false);
}
