/*
 * Plays effects through a source that awake adds to its own object, so awake must run before a
 * sound is played or stopped.
 */
#include "audio/AudioController.h"

#include "scene/Object.h"
#include "session/GameObj.h"

void AudioController::awake() {
    _instance = this;
    audioSource = &object().add<rt::AudioSource>();
    audioSource->playOnAwake = false;
    audioSource->loop = false;
}

void AudioController::onDestroy() {
    // A newer controller may have taken over _instance; leave that one registered.
    if (_instance == this) _instance = nullptr;
}

void AudioController::play(const rt::Clip& clip) {
    if (GameObj::isVolume) return;
    audioSource->playOneShot(clip);
}

void AudioController::StopKillSound() {
    if (GameObj::isVolume) return;
    audioSource->stop();
}
