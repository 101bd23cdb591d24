#pragma once
// No display, no audio device: silent sound, settings in memory, and time
// that moves only when stepped. Simulations and CI use it; tests use
// ludo::testing, which records the sound instead.
#include "audio/SoundOutput.h"
#include "platform/Backend.h"
#include "store/SettingsStore.h"

namespace rt {

class HeadlessBackend : public Backend {
public:
    Services services() override { return {&sound_, &store_, &platform_}; }
    double now() override { return virtualTime_; }
    void waitForEvents(double seconds) override { virtualTime_ += seconds; }
    SoundOutput& sound() { return sound_; }
    MemoryStore& store() { return store_; }

    // Steps `rt` by one frame of `dt` and ends it (no drawing).
    static void step(Runtime& rt, double dt = Clock::kStep) {
        rt.frame(dt);
        rt.endFrame();
    }

private:
    SoundOutput sound_;  // silent; recording every sound of a long simulation would only grow
    MemoryStore store_;
    Platform platform_;
    double virtualTime_ = 0;
};

}  // namespace rt
