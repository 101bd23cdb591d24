#pragma once
// The background music: one player for the whole run, kept across screens.
#include "scene/AudioSource.h"
#include "scene/Component.h"

class AudioSources : public rt::Component {
public:
    static inline AudioSources* _instance = nullptr;

    void awake() override;
    void onDestroy() override;
    // Follows the music switch: stops when muted, otherwise (re)starts from the beginning.
    void PlayAndStopMusic();
    // Stops the music whatever the switch says.
    void StopMusic();

private:
    rt::AudioSource* _audioSource = nullptr;
};
