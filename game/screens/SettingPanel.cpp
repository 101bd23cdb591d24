/*
 * Keeps the sound and music switches in step with the GameObj flags. Start shrinks the row, paints
 * both marks and hooks up the first two buttons; from then on a press flips its flag, repaints its
 * mark, plays the click and saves. Every step tolerates a shorter row or a missing audio
 * controller.
 */
#include "screens/SettingPanel.h"

#include "audio/AudioController.h"
#include "audio/AudioSources.h"
#include "core/Runtime.h"
#include "scene/Button.h"
#include "session/GameObj.h"

namespace {
void showStick(rt::Object* button, bool on) {
    // A missing button or a button without a "stick" child is passed over, so the flag can change
    // without a mark to show it.
    if (!button) return;
    if (rt::Object* stick = button->child("stick")) stick->setActive(on);
}
}  // namespace

void SettingPanel::start() {
    HideButtons();
    SetMusicAndVolume();
    if (_buttons.size() > 0)
        if (auto* b = _buttons[0]->get<rt::Button>()) b->addListener([this] { OnVolume(); });
    if (_buttons.size() > 1)
        if (auto* b = _buttons[1]->get<rt::Button>()) b->addListener([this] { OnMusic(); });
    if (AudioSources::_instance) AudioSources::_instance->PlayAndStopMusic();
}

void SettingPanel::ShowButtons() {
    for (size_t i = 0; i < _buttons.size(); ++i) runtime().tweens().scale(*_buttons[i], 1.f, 0.1).delay(double(i) * 0.05);
}

void SettingPanel::HideButtons() {
    const size_t n = _buttons.size();
    // Runs from the last button to the first. With three buttons, button 2 starts at once, button
    // 1 after 0.05 s and button 0 after 0.1 s. The test comes before the decrement, so the
    // unsigned index ends cleanly at 0.
    for (size_t i = n; i-- > 0;) runtime().tweens().scale(*_buttons[i], 0.f, 0.1).delay(double(n - 1 - i) * 0.05);
}

void SettingPanel::OnVolume() {
    GameObj::isVolume = !GameObj::isVolume;
    if (!_buttons.empty()) showStick(_buttons[0], GameObj::isVolume);
    if (AudioController::_instance) AudioController::_instance->PlayClickSound();
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void SettingPanel::OnMusic() {
    GameObj::isMusic = !GameObj::isMusic;
    if (_buttons.size() > 1) showStick(_buttons[1], GameObj::isMusic);
    if (AudioSources::_instance) AudioSources::_instance->PlayAndStopMusic();
    if (AudioController::_instance) AudioController::_instance->PlayClickSound();
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void SettingPanel::SetMusicAndVolume() {
    if (!_buttons.empty()) showStick(_buttons[0], GameObj::isVolume);
    if (_buttons.size() > 1) showStick(_buttons[1], GameObj::isMusic);
}
