#pragma once
// A silent output that remembers what it was asked to do, for tests and
// headless runs.
#include <set>
#include <string>
#include <vector>

#include "audio/SoundOutput.h"

namespace rt {

struct SoundEvent {
    enum Kind { OneShot, Play, Stop } kind;
    int channel;
    std::string clip;  // empty for Stop
    bool loop = false;
};

class RecordingSound : public SoundOutput {
public:
    void playOneShot(int channel, const Clip& c, float) override { events_.push_back({SoundEvent::OneShot, channel, c.id}); }
    void play(int channel, const Clip& c, bool loop, float) override {
        events_.push_back({SoundEvent::Play, channel, c.id, loop});
        playing_.insert(channel);
    }
    void stop(int channel) override {
        events_.push_back({SoundEvent::Stop, channel, {}});
        playing_.erase(channel);
    }
    bool isPlaying(int channel) const override { return playing_.count(channel) > 0; }

    const std::vector<SoundEvent>& events() const { return events_; }
    // The clips started (one-shots and main voices), in order.
    std::vector<std::string> clips() const {
        std::vector<std::string> out;
        for (auto& e : events_)
            if (e.kind != SoundEvent::Stop) out.push_back(e.clip);
        return out;
    }
    void clear() { events_.clear(); }

private:
    std::vector<SoundEvent> events_;
    std::set<int> playing_;
};

}  // namespace rt
