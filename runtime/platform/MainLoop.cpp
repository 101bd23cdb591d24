#include <algorithm>

#include "platform/Backend.h"

namespace rt {

void runMainLoop(Runtime& rt, Backend& backend, FrameStats* stats) {
    constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than spiral
    constexpr int kMaxSteps = 5;
    double last = backend.now();
    double acc = Clock::kStep;  // draw the first frame at once
    double fpsWindowStart = last;
    int fpsFrames = 0;
    bool drawn = false;
    while (!rt.platform().quitRequested() && !backend.closeRequested()) {
        backend.pollEvents(rt);
        double now = backend.now();
        acc += std::min(now - last, kMaxCatchUp);
        last = now;

        int steps = 0;
        while (acc >= Clock::kStep && steps < kMaxSteps) {
            acc -= Clock::kStep;
            ++steps;
            double t0 = backend.now();
            rt.frame(Clock::kStep);
            double t1 = backend.now();
            bool lastStep = acc < Clock::kStep || steps == kMaxSteps;
            if (lastStep) {
                backend.present(rt);
                drawn = true;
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
            // Until the next step is due; far longer when nothing moves on screen.
            double wait = Clock::kStep - acc;
            if (!moving) wait = std::clamp(rt.nextEventIn(), wait, 0.2);
            if (backend.needsFrameCap() || !moving) backend.waitForEvents(wait);
        }
    }
    rt.sendAppQuit();
}

}  // namespace rt
