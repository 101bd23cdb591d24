#pragma once
// No display, no audio device: silent sound, settings in memory, and time
// that moves only when stepped. Simulations and CI use it; tests use
// ludo::testing, which records the sound instead.
#include <chrono>
#include <thread>

#include "audio/SoundOutput.h"
#include "headless/HeadlessPlatform.h"
#include "platform/Backend.h"
#include "store/SettingsStore.h"

namespace rt {

class HeadlessBackend : public Backend {
public:
    // `realTime`: time is the wall clock's and waiting sleeps.
    explicit HeadlessBackend(bool realTime = false) : realTime_(realTime) {}
    Services services() override { return {&sound_, &store_, &platform_}; }
    double now() override {
        if (!realTime_) return virtualTime_;
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void waitForEvents(double seconds) override {
        if (!realTime_) virtualTime_ += seconds;
        else std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    Platform& platform() { return platform_; }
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
    HeadlessPlatform platform_;
    double virtualTime_ = 0;
    bool realTime_ = false;
};

}  // namespace rt
