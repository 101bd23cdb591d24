#pragma once
// Game time. The runtime hands each frame's step in; nothing here reads a
// wall clock, so a headless run is exactly reproducible.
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

private:
    double time_ = 0, unscaled_ = 0, delta_ = 0, unscaledDelta_ = 0;
    int64_t frames_ = 0;
    float timeScale_ = 1;
};

}  // namespace rt
