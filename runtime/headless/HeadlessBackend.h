#pragma once
// No display, no audio device: silent sound, settings in memory (or in a
// folder named at start), and time that moves only when stepped. Simulations
// and CI use it; tests use ludo::testing, which records the sound instead.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "audio/SoundOutput.h"
#include "headless/HeadlessPlatform.h"
#include "platform/Backend.h"
#include "store/FileStore.h"
#include "store/SettingsStore.h"

namespace rt {

class HeadlessBackend : public Backend {
public:
    // `realTime`: time is the wall clock's and waiting sleeps.
    explicit HeadlessBackend(bool realTime = false) : realTime_(realTime) {}
    // Settings and what is left to resume kept in files in `folder`, as a window
    // keeps them; in memory when it is empty.
    HeadlessBackend(bool realTime, const std::filesystem::path& folder) : realTime_(realTime) {
        if (folder.empty()) return;
        fileStore_ = std::make_unique<FileStore>(folder / "settings.json", log_);
        fileResume_ = std::make_unique<FileStore>(folder / "resume.json", log_);
    }
    Services services() override {
        Services s{&sound_, fileStore_ ? static_cast<SettingsStore*>(fileStore_.get()) : &store_, &platform_};
        s.resumeStore = fileResume_ ? static_cast<SettingsStore*>(fileResume_.get()) : &resume_;
        return s;
    }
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
    bool realTime_ = false;
    MemoryStore store_, resume_;
    Log log_;  // what the file stores say about their files
    std::unique_ptr<FileStore> fileStore_, fileResume_;
    HeadlessPlatform platform_;
    double virtualTime_ = 0;
};

}  // namespace rt
