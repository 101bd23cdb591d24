/*
 * Keeps the first music player alive across screens; a later one destroys its own object in awake
 * and does not take over _instance.
 */
#include "audio/AudioSources.h"

#include "scene/Object.h"
#include "session/GameObj.h"

void AudioSources::awake() {
    if (_instance && _instance != this) {
        // A later screen brought its own player: the first one keeps playing.
        object().destroy();
        return;
    }
    _instance = this;
    _audioSource = object().get<rt::AudioSource>();
    object().setSurvivesScreenChange(true);
}

void AudioSources::onDestroy() {
    // A duplicate was never _instance, so its end leaves the first player registered.
    if (_instance == this) _instance = nullptr;
}

void AudioSources::PlayAndStopMusic() {
    if (!_audioSource) return;
    if (GameObj::isMusic) _audioSource->stop();
    else _audioSource->play();
}

void AudioSources::StopMusic() {
    if (_audioSource) _audioSource->stop();
}
