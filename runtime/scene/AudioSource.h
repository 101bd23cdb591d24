#pragma once
// A sound channel on an object: a main clip (played, restarted, stopped)
// and overlapping one-shots.
#include "audio/SoundOutput.h"
#include "scene/Component.h"

namespace rt {

class AudioSource : public Component {
public:
    Clip clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void awake() override;
    void onDestroy() override;
    // (Re)starts `clip` from the beginning.
    void play();
    void stop();
    void playOneShot(const Clip& c);
    bool isPlaying() const;
    int channel() const { return channel_; }
    bool wantsStart() const override { return false; }

private:
    int channel_ = 0;
};

}  // namespace rt
