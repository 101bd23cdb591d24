#include <algorithm>

#include "platform/Backend.h"

namespace rt {

void runMainLoop(Runtime& rt, Backend& backend, FrameStats* stats) {
    constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than spiral
    constexpr int kMaxSteps = 5;
    constexpr double kAmbientInterval = 1.0 / 24;  // a slow pulse is as smooth at film rate
    double last = backend.now();
    double acc = Clock::kStep;  // draw the first frame at once
    double fpsWindowStart = last;
    int fpsFrames = 0;
    bool drawn = false, dirty = true;
    bool moved = true;       // something other than a pulse changed since the last picture
    double lastPresent = -1;
    while (!rt.platform().quitRequested() && !backend.closeRequested()) {
        backend.pollEvents(rt);
        double now = backend.now();
        acc += std::min(now - last, kMaxCatchUp);
        last = now;

        int steps = 0;
        while (acc + 1e-9 >= Clock::kStep && steps < kMaxSteps) {
            acc -= Clock::kStep;
            ++steps;
            double t0 = backend.now();
            rt.frame(Clock::kStep);
            double t1 = backend.now();
            if (!rt.lastFrameQuiet()) {
                dirty = true;
                if (!rt.lastFrameAmbient()) moved = true;
            }
            bool lastStep = acc + 1e-9 < Clock::kStep || steps == kMaxSteps;
            // A still screen is drawn once, not sixty times a second; a screen
            // on which only a pulse or a blink moves, twenty-four times a second.
            const bool due = moved || t1 - lastPresent + 1e-6 >= kAmbientInterval;
            if (lastStep && ((dirty && due) || !drawn || backend.wantsRedraw())) {
                backend.present(rt);
                lastPresent = t1;
                moved = false;
                drawn = true;
                dirty = false;
                ++fpsFrames;
                if (stats) stats->drawMs = (backend.now() - t1) * 1000;
            }
            if (stats) stats->updateMs = (t1 - t0) * 1000;
            rt.endFrame();
        }
        if (steps == kMaxSteps) acc = 0;
        if (stats && now - fpsWindowStart >= 0.5) {
            stats->fps = fpsFrames / (now - fpsWindowStart);
            fpsWindowStart = now;
            fpsFrames = 0;
        }

        bool moving = rt.tweens().activeCount() > 0 || rt.nextEventIn() < Clock::kStep;
        if (steps == 0 || !drawn) {
            // Sleep until the next step is due, or far longer when nothing moves
            // on screen. Vsync is not trusted to pace the loop: some drivers
            // claim it and return at once.
            // An idle sleep stays within what one loop can catch up, so
            // sleeping never costs game time (and delayed calls stay on time).
            double wait = std::max(Clock::kStep - acc, 0.001);
            if (!moving) wait = std::clamp(rt.nextEventIn(), wait, kMaxSteps * Clock::kStep);
            // While only a pulse moves, the steps in between can be caught up
            // at the next picture: waking for each of them draws nothing.
            else if (drawn && !dirty && !moved && rt.lastFrameAmbient() && rt.nextEventIn() >= kAmbientInterval)
                wait = std::clamp(lastPresent + kAmbientInterval - backend.now(), wait, kMaxSteps * Clock::kStep - acc);
            backend.waitForEvents(wait);
        }
    }
    rt.sendAppQuit();
}

}  // namespace rt
