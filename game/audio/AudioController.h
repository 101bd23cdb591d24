#pragma once
// The ten sound effects, played as overlapping one-shots on one channel and
// silenced by the sound switch (GameObj::isVolume, true = muted).
#include "audio/SoundOutput.h"
#include "scene/AudioSource.h"
#include "scene/Component.h"

class AudioController : public rt::Component {
public:
    static inline AudioController* _instance = nullptr;

    rt::Clip _click, _intro, _jump, _kill, _safe, _actived, _dice, _win, _success, _gameover;

    void awake() override;
    void onDestroy() override;

    void PlayClickSound() { play(_click); }
    void PlayIntroSound() { play(_intro); }
    void PlayDiceSound() { play(_dice); }
    void PlayJumpSound() { play(_jump); }
    void PlaySafeSound() { play(_safe); }
    void PlayActiveSound() { play(_actived); }
    void PlayKillSound() { play(_kill); }
    // Cuts every effect still sounding on the channel.
    void StopKillSound();
    void PlaySuccessSound() { play(_success); }
    void PlayWinSound() { play(_win); }
    void PlayGameOverSound() { play(_gameover); }

private:
    void play(const rt::Clip& clip);
    rt::AudioSource* audioSource = nullptr;
};
