#pragma once
// No display, no audio device: a recording sound output, settings in memory,
// and time that moves only when stepped. Tests, simulations and CI use it.
#include "audio/RecordingSound.h"
#include "platform/Backend.h"
#include "store/SettingsStore.h"

namespace rt {

class HeadlessBackend : public Backend {
public:
    Services services() override { return {&sound_, &store_, &platform_}; }
    double now() override { return virtualTime_; }
    void waitForEvents(double seconds) override { virtualTime_ += seconds; }
    RecordingSound& sound() { return sound_; }
    MemoryStore& store() { return store_; }

    // Steps `rt` by one frame of `dt` and ends it (no drawing).
    static void step(Runtime& rt, double dt = Clock::kStep) {
        rt.frame(dt);
        rt.endFrame();
    }

private:
    RecordingSound sound_;
    MemoryStore store_;
    Platform platform_;
    double virtualTime_ = 0;
};

}  // namespace rt
