#pragma once
#include "platform/Backend.h"

namespace rt {

// Real-time play: fixed 60 Hz logic with clamped catch-up, one draw per
// pass, sleeping while nothing moves. A pass at a time, for hosts that call
// back once a frame (a browser) instead of letting a loop run.
class MainLoop {
public:
    MainLoop(Runtime& rt, Backend& backend, FrameStats* stats = nullptr);
    // One pass: input, the steps due, a picture when one is due, then a wait.
    // False once the app has quit (and been told so); passes after that do nothing.
    bool step();

private:
    Runtime& rt_;
    Backend& backend_;
    FrameStats* stats_;
    double last_, acc_, fpsWindowStart_, lastPresent_ = -1;
    int fpsFrames_ = 0;
    bool drawn_ = false, dirty_ = true;
    bool moved_ = true;  // something other than a pulse changed since the last picture
    bool done_ = false;
};

// Runs real-time play until the app quits.
void runMainLoop(Runtime& rt, Backend& backend, FrameStats* stats = nullptr);

}  // namespace rt
