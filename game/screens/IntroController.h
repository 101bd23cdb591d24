#pragma once
// The title screen "IntroScreen": logo, tap prompt, play menu, the sliding
// settings panel with the sound and music switches, and the exit prompt.
#include <string>

#include "scene/Component.h"

namespace rt {
class Object;
}

class IntroController : public rt::Component {
public:
    static inline IntroController* _instance = nullptr;

    rt::Object* Logo = nullptr;
    rt::Object* Tap = nullptr;
    rt::Object* PlayScreen = nullptr;
    rt::Object* SettingPanel = nullptr;
    rt::Object* ExitPopup = nullptr;
    rt::Object* VolumeButton = nullptr;
    rt::Object* MusicButton = nullptr;
    rt::Object* NewVersion = nullptr;  // the "new version available" line, hidden until one is
    bool clearData = false;  // screen content: erase the saved data at every start

    void start() override;
    void onScreenLoaded() override;
    void onDestroy() override;

    // The opening animation has ended: the tap prompt replaces the logo.
    void ShowTapToContinue();
    // The tap prompt was tapped: the play menu.
    void ShowIntroScreen();
    void OnVolume();
    void OnMusic();
    // Both switches' off marks from the saved flags.
    void SetMusicAndVolume();
    // The settings button: slides the panel in or out, unless a slide is under way.
    void ShowSoundSettting();
    // A tap on the background slides an open panel out.
    void OnBGClicked();
    void OnSettingAnimComplete() { isRunning = false; }
    void ShowExitPopup();
    // "YesButton" quits; any answer closes the prompt.
    void OnYesAndNoButton(const std::string& btnName);
    // The remote configuration has named its version.
    void VersionHelper(const std::string& configuredVersion);
    const std::string& configuredVersion() const { return currVersion; }
    bool panelOpen() const { return isOpen; }
    bool sliding() const { return isRunning; }

private:
    void slideTo(float y, double seconds, bool in);
    bool isOpen = false;
    bool isRunning = false;
    std::string prevVersion, currVersion;
};
