#pragma once
// The sound device as the runtime sees it: numbered channels, each with a
// main voice (played, restarted, stopped) and any number of overlapping
// one-shots. Stopping a channel silences both.
#include <string>

namespace rt {

struct Clip {
    std::string id;  // path below content/sounds without the extension
    bool valid() const { return !id.empty(); }
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // A fresh channel number.
    virtual int openChannel() { return nextChannel_++; }
    // Plays `clip` once on top of whatever the channel is sounding.
    virtual void playOneShot(int /*channel*/, const Clip&, float /*volume*/) {}
    // (Re)starts the channel's main voice from the beginning.
    virtual void play(int /*channel*/, const Clip&, bool /*loop*/, float /*volume*/) {}
    // Silences the channel: main voice and one-shots.
    virtual void stop(int /*channel*/) {}
    virtual bool isPlaying(int /*channel*/) const { return false; }
    // Releases the channel when its source goes away.
    virtual void closeChannel(int channel) { stop(channel); }

private:
    int nextChannel_ = 1;
};

}  // namespace rt
