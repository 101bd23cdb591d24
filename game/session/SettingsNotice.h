#pragma once
// Tells the player, on top of whatever screen is open, that their settings
// and counters will not outlast this run; it goes after a few seconds.
#include "scene/Component.h"

class SettingsNotice : public rt::Component {
public:
    static constexpr double kShownSeconds = 8;

    void start() override;
    // A newly loaded screen is drawn after the notice: move it back on top.
    void onScreenLoaded() override;

private:
    rt::Routine hideLater();
};
