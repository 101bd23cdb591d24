/*
 * Drives the intro screen: tap prompt, play menu, sound panel, exit popup and the notice of a
 * newer version. onScreenLoaded() has to see screenName before start() overwrites it, since an
 * empty name means the run has just begun. The sound switches flip a flag in GameObj, redraw the
 * button's stick from it and save. isOpen and isRunning guard the sliding panel, so a tap during a
 * slide starts no second one.
 */
#include "screens/IntroController.h"

#include "audio/AudioController.h"
#include "audio/AudioSources.h"
#include "core/Runtime.h"
#include "scene/Image.h"
#include "services/web/JSONLoader.h"
#include "services/web/Versions.h"
#include "session/GameObj.h"

namespace {

void click() {
    if (AudioController::_instance) AudioController::_instance->PlayClickSound();
}

void applyMusicFlag() {
    if (AudioSources::_instance) AudioSources::_instance->PlayAndStopMusic();
}

void showStick(rt::Object* button, bool on) {
    if (!button) return;
    if (rt::Object* stick = button->child("stick")) stick->setActive(on);
}

}  // namespace

void IntroController::start() {
    if (clearData) SaveData::ClearAllData(runtime().store());
    _instance = this;
    if (Logo) Logo->setActive(false);
    if (Tap) Tap->setActive(false);
    GameObj::screenName = "IntroScreen";
    GameObj::setPlayerData();
    SaveData::LoadSavedData(runtime().store(), runtime().log());
    applyMusicFlag();
    // Draws the switches from the flags, so it must stay after LoadSavedData().
    SetMusicAndVolume();
    if (NewVersion) NewVersion->setActive(false);
    // The configuration may have arrived before this screen did.
    if (JSONLoader::_instance && JSONLoader::_instance->version) VersionHelper(*JSONLoader::_instance->version);
}

void IntroController::onScreenLoaded() {
    // The first screen of a run has no screen before it (screenName is still
    // empty): it keeps its logo and tap prompt. Every later arrival lands on
    // the play menu.
    if (GameObj::screenName.empty()) return;
    if (Logo) Logo->setActive(false);
    if (Tap) Tap->setActive(false);
    if (PlayScreen) PlayScreen->setActive(true);
    if (GameObj::screenName == "GameoverScreen") applyMusicFlag();
}

void IntroController::onDestroy() {
    if (_instance == this) _instance = nullptr;
}

void IntroController::ShowTapToContinue() {
    applyMusicFlag();
    if (Logo) Logo->setActive(false);
    if (Tap) Tap->setActive(true);
}

void IntroController::ShowIntroScreen() {
    click();
    if (Tap) Tap->setActive(false);
    if (PlayScreen) PlayScreen->setActive(true);
}

void IntroController::OnVolume() {
    GameObj::isVolume = !GameObj::isVolume;
    showStick(VolumeButton, GameObj::isVolume);
    click();  // silent when effects were just switched off
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void IntroController::OnMusic() {
    GameObj::isMusic = !GameObj::isMusic;
    showStick(MusicButton, GameObj::isMusic);
    applyMusicFlag();
    click();
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void IntroController::SetMusicAndVolume() {
    showStick(VolumeButton, GameObj::isVolume);
    showStick(MusicButton, GameObj::isMusic);
}

// SettingPanel is dereferenced without a test, so callers check it for null first.
void IntroController::slideTo(float y, double seconds, bool in) {
    runtime()
        .tweens()
        .moveLocalY(*SettingPanel, y, seconds)
        .ease(in ? rt::Ease::OutBack : rt::Ease::InBack)
        .onComplete([this] { OnSettingAnimComplete(); });
}

void IntroController::ShowSoundSettting() {
    if (!isRunning) click();
    if (!SettingPanel || isRunning) return;
    // Both targets are worked out from where the panel stands now. With width 100 and the panel at
    // y 25, opening slides it to -50 - 25 + 25 = -50, and closing takes it from there to -50 + 50
    // + 25 = 25. Starting from a half-finished slide would give a wrong target, hence the
    // isRunning test above.
    const float w = SettingPanel->size.x, y = SettingPanel->localPosition.y;
    isRunning = true;
    if (isOpen) {
        isOpen = false;
        slideTo(y + 0.5f * w + 0.25f * w, 0.2, false);
    } else {
        isOpen = true;
        slideTo(-0.5f * w - y + 0.25f * w, 0.2, true);
    }
}

// A background tap can close the panel but not open it.
void IntroController::OnBGClicked() {
    if (!SettingPanel || !isOpen || isRunning) return;
    const float w = SettingPanel->size.x, y = SettingPanel->localPosition.y;
    isOpen = false;
    isRunning = true;
    runtime()
        .tweens()
        .moveLocalY(*SettingPanel, y + 0.5f * w + 0.2f * w, 0.25)
        .ease(rt::Ease::InBack)
        .onComplete([this] { OnSettingAnimComplete(); });
}

void IntroController::ShowExitPopup() {
    click();
    GameObj::screenName = "ExitPopup";
    if (!ExitPopup) return;
    // The last close left the popup active at scale zero, so the starting scale is set anew each
    // time.
    ExitPopup->localScale = {rt::kPopInScale, rt::kPopInScale, rt::kPopInScale};
    ExitPopup->setActive(true);
    runtime().tweens().scale(*ExitPopup, 1.f, 0.2).ease(rt::Ease::OutBack);
}

void IntroController::OnYesAndNoButton(const std::string& btnName) {
    // There is no return after quit(), so the name is reset and the popup shrinks on Yes as well.
    // Any other button name counts as No.
    if (btnName == "YesButton") runtime().platform().quit();
    GameObj::screenName = "IntroScreen";
    if (ExitPopup) runtime().tweens().scale(*ExitPopup, 0.f, 0.2).ease(rt::Ease::InBack);
}

// currVersion is the version the configuration offers and prevVersion the one the platform reports
// for this app. Both are stored even without a notice object, and the notice is hidden again when
// the offered version is not newer.
void IntroController::VersionHelper(const std::string& configuredVersion) {
    currVersion = configuredVersion;
    prevVersion = runtime().platform().versionText();
    if (!NewVersion) return;
    const bool newer = Versions::isNewer(currVersion, prevVersion);
    NewVersion->setActive(newer);
    if (!newer) return;
    if (rt::Object* line = NewVersion->child("Text"))
        if (auto* text = line->get<rt::Text>()) text->text = "New version " + currVersion + " available";
}
