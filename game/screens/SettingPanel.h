#pragma once
// The selection screen's settings panel: a row of buttons popping in and out
// one after the other; the first two switch the sound effects and the music.
#include <vector>

#include "scene/Component.h"

namespace rt {
class Object;
}

class SettingPanel : public rt::Component {
public:
    std::vector<rt::Object*> _buttons;  // display order; 0 sound effects, 1 music

    void start() override;
    void ShowButtons();
    void HideButtons();
    void OnVolume();
    void OnMusic();
    void SetMusicAndVolume();
};
