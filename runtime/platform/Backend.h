#pragma once
// A back end: where input comes from, where frames and sound go, where
// settings live, and the wall clock that paces real-time play. Chosen once at
// start (headless or SDL); the runtime itself never sees which.
#include "core/Runtime.h"

namespace rt {

class Backend {
public:
    virtual ~Backend() = default;
    // The services the runtime is built with.
    virtual Services services() = 0;
    // Queues input that arrived since the last call; may send app-pause notices.
    virtual void pollEvents(Runtime&) {}
    // Draws the runtime's tree and shows it.
    virtual void present(Runtime&) {}
    // Monotonic seconds, for pacing only.
    virtual double now() = 0;
    // Sleeps until input arrives or `seconds` have passed.
    virtual void waitForEvents(double /*seconds*/) {}
    // The picture must be drawn again although the game changed nothing (the window was resized or uncovered).
    virtual bool wantsRedraw() { return false; }
    // The user closed the window.
    virtual bool closeRequested() const { return false; }
};

// Per-frame timings kept by the main loop for the performance overlay.
struct FrameStats {
    double updateMs = 0, drawMs = 0, fps = 0;
};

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
