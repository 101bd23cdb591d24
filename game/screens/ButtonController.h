#pragma once
// The router every button of every screen is bound to: it plays the click
// where a button asks for one, reads what it needs out of the clicked
// button's name, and calls the screen's controller or loads a screen.
#include <functional>
#include <string>

#include "scene/Component.h"

namespace rt {
class Object;
}
class GameSelectionController;

class ButtonController : public rt::Component {
public:
    static inline ButtonController* _instance = nullptr;
    static constexpr const char* kPackageId = "com.tarvo.crossroute";

    void awake() override { _instance = this; }
    void onDestroy() override;

    // Intro screen
    void OnTapButtonClicked();
    void OnPlayButtonClicked();
    void OnVolumeButtonClicked();
    void OnMusicButtonClicked();
    void OnBackgroundClicked();
    void OnExitYesNoButtonClicked();
    void OnInfoButtonClick();
    // Tutorial
    void OnNextPrevButtonClicked();
    void OnInfoOKClicked();
    void OnSkipClicked();
    // Selection screen
    void OnSettingButtonClicked();
    void OnComputerModeClicked();
    // The selection screen's resume button: the match a run left in play.
    void OnResumeMatchClicked();
    void OnLocalModeClicked();
    void OnOnlineModeClicked();
    void OnChallengeModeClicked();
    void OnCreateAndJoinRoomClicked();
    void OnNumPlayerButtonClicked();
    // The computer panel's level buttons, "LevelNormal" and "LevelExpert".
    void OnComputerLevelClicked();
    void OnColorChoiceClicked();
    void OnColorClicked();
    void OnColorOkButtonClicked();
    void OnPlayerColorSelected();
    void OnLetsPlayClicked();
    void OnGuestPlayerLogin();
    void OnFacebookPlayerLogin();
    // The statistics panel: the button in the top strip, a mode or seat-count
    // tab (by its name), Reset, and the reset prompt's Yes or No.
    void OnStatsButtonClicked();
    void OnStatsTabClicked();
    void OnStatsResetClicked();
    void OnStatsResetAnswerClicked();
    // Match screen
    void OnPauseClicked();
    // The online room panel's Start (the creator) or Ready (anyone else).
    void OnOnlineStartClicked();
    // An online match's emote button.
    void OnEmoteClicked();
    void OnPauseScreenClicked();
    void OnPlayerRemoveBtnClicked();
    void OnPlayerRemoveClicked();
    void OnPlayerRemovePopupClicked();
    void OnGameOverScreenClicked();
    // The pause screen's speed buttons ("Speed1", "Speed2", "Speed4"): that
    // speed, kept, for the rest of the match once the pause ends.
    void OnSpeedClicked();
    // The settings' speed button: the next speed (1, 2, 4, 1, ...), kept and shown on it.
    void OnSpeedStepClicked();
    // Other buttons
    void OnMenuButtonClicked();
    void OnReconnectButtonClicked();
    void OnLikeGamesClicked();
    void OnMoreGamesClicked();
    void OnRoomSharedClicked();
    // A picture of the screen with an invitation and the store link.
    void OnShareGamesClicked();
    // A picture of the screen kept in the persistent folder; then `completionHandler` with its path.
    rt::Routine saveScreenshotToSDCard(std::function<void(const std::string&)> completionHandler);
    // The game's page in the store, on the web (the store address is a setting).
    std::string storeLink() const;
    void OnSendMessageClicked();
    void OnSendButtonClicked() {}
    // The back button of a screen, and the back key: closes the overlay in
    // front first, then goes by the screen name.
    void OnBackButtonClicked();
    // A tap on an overlay's dim or on its close button: closes it as the back
    // key would, when it is the overlay in front (not one already shrinking away).
    void OnCloseOverlayClicked();

    // The count cut out of a count button's name for the panel in front
    // ("ComP3" on "ComputerMode" gives "3"); empty on any other screen.
    static std::string countFromName(const std::string& screenName, const std::string& buttonName);

private:
    // An online mode's card: its panel while online; offline its caption says why.
    void openOnlineCard(void (GameSelectionController::*open)());
    void click();
    rt::Object* clicked() const;
    std::string clickedName() const;
    void login(bool guest);
    // The overlay with a dim in front on this screen, if any.
    rt::Object* frontOverlay() const;
    // Closes what stands in front of the screen name's own state (a prompt, a
    // list, a drop-down); false when nothing does.
    bool closeFrontOverlay();
};
