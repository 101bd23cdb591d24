/*
 * Plays an object's sounds through a channel of the runtime's sound output; channel number 0 means
 * that none is open yet.
 */
#include "scene/AudioSource.h"

#include "core/Runtime.h"

namespace rt {

void AudioSource::awake() {
    channel_ = runtime().sound().openChannel();
    if (playOnAwake) play();
}

void AudioSource::onDestroy() {
    if (channel_) runtime().sound().closeChannel(channel_);
}

void AudioSource::play() {
    if (!channel_) awake();
    if (clip.valid()) runtime().sound().play(channel_, clip, loop, volume);
}

void AudioSource::stop() {
    if (channel_) runtime().sound().stop(channel_);
}

void AudioSource::playOneShot(const Clip& c) {
    // Opens the channel without going through awake(), so an early one-shot does not set off
    // playOnAwake.
    if (!channel_) channel_ = runtime().sound().openChannel();
    if (c.valid()) runtime().sound().playOneShot(channel_, c, volume);
}

bool AudioSource::isPlaying() const { return channel_ && runtime().sound().isPlaying(channel_); }

}  // namespace rt
