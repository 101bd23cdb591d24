#pragma once
// A settings button that shows the chosen match speed on its label ("2×");
// the router steps the speed when it is pressed and has it shown again.
#include "scene/Component.h"

class SpeedButton : public rt::Component {
public:
    void start() override { show(); }
    // Writes the session's speed on the label.
    void show();
};
