#include "platform/MainLoop.h"

#include <algorithm>

namespace rt {

namespace {
constexpr double kMaxCatchUp = 0.25;  // after a stall, drop time rather than spiral
constexpr int kMaxSteps = 5;
constexpr double kAmbientInterval = 1.0 / 24;  // a slow pulse is as smooth at film rate
}  // namespace

MainLoop::MainLoop(Runtime& rt, Backend& backend, FrameStats* stats)
    : rt_(rt), backend_(backend), stats_(stats), last_(backend.now()), acc_(Clock::kStep) /* draw the first frame at once */,
      fpsWindowStart_(last_) {}

bool MainLoop::step() {
    if (done_) return false;
    if (rt_.platform().quitRequested() || backend_.closeRequested()) {
        done_ = true;
        rt_.sendAppQuit();
        return false;
    }
    backend_.pollEvents(rt_);
    double now = backend_.now();
    acc_ += std::min(now - last_, kMaxCatchUp);
    last_ = now;

    int steps = 0;
    while (acc_ + 1e-9 >= Clock::kStep && steps < kMaxSteps) {
        acc_ -= Clock::kStep;
        ++steps;
        double t0 = backend_.now();
        rt_.frame(Clock::kStep);
        double t1 = backend_.now();
        if (!rt_.lastFrameQuiet()) {
            dirty_ = true;
            if (!rt_.lastFrameAmbient()) moved_ = true;
        }
        bool lastStep = acc_ + 1e-9 < Clock::kStep || steps == kMaxSteps;
        // A still screen is drawn once, not sixty times a second; a screen
        // on which only a pulse or a blink moves, twenty-four times a second.
        const bool due = moved_ || t1 - lastPresent_ + 1e-6 >= kAmbientInterval;
        if (lastStep && ((dirty_ && due) || !drawn_ || backend_.wantsRedraw())) {
            backend_.present(rt_);
            lastPresent_ = t1;
            moved_ = false;
            drawn_ = true;
            dirty_ = false;
            ++fpsFrames_;
            if (stats_) stats_->drawMs = (backend_.now() - t1) * 1000;
        }
        if (stats_) stats_->updateMs = (t1 - t0) * 1000;
        rt_.endFrame();
    }
    if (steps == kMaxSteps) acc_ = 0;
    if (stats_ && now - fpsWindowStart_ >= 0.5) {
        stats_->fps = fpsFrames_ / (now - fpsWindowStart_);
        fpsWindowStart_ = now;
        fpsFrames_ = 0;
    }

    bool moving = rt_.tweens().activeCount() > 0 || rt_.nextEventIn() < Clock::kStep;
    if (steps == 0 || !drawn_) {
        // Sleep until the next step is due, or far longer when nothing moves
        // on screen. Vsync is not trusted to pace the loop: some drivers
        // claim it and return at once.
        // An idle sleep stays within what one loop can catch up, so
        // sleeping never costs game time (and delayed calls stay on time).
        double wait = std::max(Clock::kStep - acc_, 0.001);
        if (!moving) wait = std::clamp(rt_.nextEventIn(), wait, kMaxSteps * Clock::kStep);
        // While only a pulse moves, the steps in between can be caught up
        // at the next picture: waking for each of them draws nothing.
        else if (drawn_ && !dirty_ && !moved_ && rt_.lastFrameAmbient() && rt_.nextEventIn() >= kAmbientInterval)
            wait = std::clamp(lastPresent_ + kAmbientInterval - backend_.now(), wait, kMaxSteps * Clock::kStep - acc_);
        backend_.waitForEvents(wait);
    }
    return true;
}

void runMainLoop(Runtime& rt, Backend& backend, FrameStats* stats) {
    MainLoop loop(rt, backend, stats);
    while (loop.step()) {
    }
}

}  // namespace rt
