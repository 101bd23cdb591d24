#pragma once
// Game time. The runtime hands each frame's step in; nothing here reads a
// wall clock, so a headless run is exactly reproducible.
#include <algorithm>
#include <cstdint>

namespace rt {

class Clock {
public:
    // Frame length of the fixed logic step.
    static constexpr double kStep = 1.0 / 60.0;

    // Advances by one frame of `unscaledDt` seconds of real time.
    void advance(double unscaledDt) {
        unscaledDelta_ = unscaledDt;
        delta_ = unscaledDt * timeScale_;
        unscaled_ += unscaledDelta_;
        time_ += delta_;
        ++frames_;
    }
    // Scaled seconds since start; stands still while the time scale is 0.
    double time() const { return time_; }
    double unscaledTime() const { return unscaled_; }
    // Scaled length of the current frame.
    double deltaTime() const { return delta_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }
    int64_t frameCount() const { return frames_; }
    float timeScale() const { return timeScale_; }
    // 0 freezes tweens, delayed calls and scaled routines; taps still arrive.
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // Scaled seconds by which the event being handled (a delayed call, the
    // end of a tween or of a frame animation) fell due before the frame's
    // time; 0 outside of one. What it starts counts from its due time: at a
    // time scale above 1 an event falls inside a frame, and a chain of short
    // waits must not lose the rest of a frame at every link. Lateness below a
    // microsecond is rounding and counts as none, so an event that falls due
    // on a frame's boundary (every wait of whole frames at a scale of 1)
    // starts everything as before.
    double lateBy() const { return late_; }
    // The scaled time at which the event being handled fell due.
    double eventTime() const { return time_ - late_; }
    // Runtime side: the handling of an event `late` scaled seconds past due
    // begins; returns what to hand back to endEvent when it ends. No event
    // is later than the frame's own length.
    double beginEvent(double late) {
        const double before = late_;
        late_ = late > kNoLateness ? std::min(late, delta_) : 0;
        lastEvent_ = time_ - late_;
        return before;
    }
    // When the latest event handled fell due (scaled): since then the game
    // has been waiting, e.g. for a tap. Minus infinity before the first one.
    double lastEventTime() const { return lastEvent_; }
    void endEvent(double before) { late_ = before; }

private:
    static constexpr double kNoLateness = 1e-6;
    double time_ = 0, unscaled_ = 0, delta_ = 0, unscaledDelta_ = 0, late_ = 0, lastEvent_ = -1e300;
    int64_t frames_ = 0;
    float timeScale_ = 1;
};

}  // namespace rt
