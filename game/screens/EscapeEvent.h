#pragma once
// Turns the back key into the router's back operation, and the Home and Menu
// keys or the app going to the background into a pause of an offline match.
#include "scene/Component.h"

class EscapeEvent : public rt::Component {
public:
    void awake() override { requestUpdates(); }
    void update() override;
    void onAppPause(bool paused) override;
    void OnEscapeClick();

private:
    static void pauseAnOfflineMatch();
};
