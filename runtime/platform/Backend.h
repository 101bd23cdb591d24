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

}  // namespace rt
