/*
 * Turns each tap on a button into a call on the controller of the screen concerned, or into the
 * loading of another screen. The handlers take no arguments: they ask the runtime's input for the
 * tapped object or its name, so a button's name is what tells apart the choices that share a
 * handler. Screen controllers are reached through their `_instance` pointers and tested for null
 * first, so a tap whose controller is absent has no effect on it. Going back closes the overlay in
 * front before anything else, and only then follows `GameObj::screenName`, which the screens share
 * as the record of where the player is.
 */
#include "screens/ButtonController.h"

#include "screens/ButtonNames.h"

#include <cstdlib>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/GameController.h"
#include "match/OnlineMatch.h"
#include "scene/Button.h"
#include "scene/Object.h"
#include "screens/GameSelectionController.h"
#include "screens/InfoController.h"
#include "screens/IntroController.h"
#include "screens/StatisticsPanel.h"
#include "services/ServiceSettings.h"
#include "services/net/InternetChecker.h"
#include "services/share/ShareAppService.h"
#include "screens/SpeedButton.h"
#include "session/GameObj.h"
#include "session/GameSpeed.h"

namespace {
// Reads the flag that InternetChecker holds instead of probing the network, so a tap is answered
// at once, with an answer as fresh as the flag's last update.
bool connected() { return InternetChecker::internetConnectBool; }
}  // namespace

void ButtonController::onDestroy() {
    // When the next screen's controller wakes before this one is destroyed, `awake` has already
    // pointed `_instance` at the newcomer; clearing it without this test would cut that one off.
    if (_instance == this) _instance = nullptr;
}

void ButtonController::click() {
    if (AudioController::_instance) AudioController::_instance->PlayClickSound();
}

// May be null when nothing is selected, so a caller that looks inside the object has to test it
// first.
rt::Object* ButtonController::clicked() const { return runtime().input().selected(); }

std::string ButtonController::clickedName() const { return runtime().input().selectedName(); }

std::string ButtonController::countFromName(const std::string& screenName, const std::string& buttonName) {
    return ButtonNames::countFromName(screenName, buttonName);
}

// Intro screen

void ButtonController::OnTapButtonClicked() {
    // The prompt takes one tap: a second one does nothing.
    if (rt::Object* o = clicked())
        if (auto* b = o->get<rt::Button>()) b->interactable = false;
    // Reached even when the tapped object is missing or carries no Button: the intro opens all the
    // same, and just the lock against a second tap is skipped.
    if (IntroController::_instance) IntroController::_instance->ShowIntroScreen();
}

void ButtonController::OnPlayButtonClicked() {
    click();
    runtime().loadScreen("GameSelection");
}

void ButtonController::OnVolumeButtonClicked() {
    if (IntroController::_instance) IntroController::_instance->OnVolume();
}

void ButtonController::OnMusicButtonClicked() {
    if (IntroController::_instance) IntroController::_instance->OnMusic();
}

void ButtonController::OnBackgroundClicked() {
    if (IntroController::_instance) IntroController::_instance->OnBGClicked();
}

void ButtonController::OnExitYesNoButtonClicked() {
    click();
    // The name carries the answer. The back key takes the same path by passing "NoButton" itself.
    if (IntroController::_instance) IntroController::_instance->OnYesAndNoButton(clickedName());
}

void ButtonController::OnInfoButtonClick() {
    click();
    runtime().loadScreen("InfoScreen");
}

// Tutorial

void ButtonController::OnNextPrevButtonClicked() {
    click();
    // Both directions share this handler; the name passed on tells them apart.
    if (InfoController::_instance) InfoController::_instance->OnScreenHandler(clickedName());
}

void ButtonController::OnInfoOKClicked() {
    click();
    // With no tutorial controller the pointer is null and the second branch runs, as it does when
    // the tutorial was not opened as a lesson.
    const InfoController* info = InfoController::_instance;
    // A lesson leads into the match of the panel it was opened from, seated as that panel's Play would seat it.
    if (info && info->isTutorial) GameSelectionController::StartMatch(runtime(), info->openedFrom());
    else runtime().loadScreen("IntroScreen");
}

// Skipping ends the tutorial exactly as OK does, its click included, so none is played here.
void ButtonController::OnSkipClicked() { OnInfoOKClicked(); }

// Selection screen

void ButtonController::OnSettingButtonClicked() {
    if (GameSelectionController::_instance) GameSelectionController::_instance->ShowSoundSettting();
}

void ButtonController::OnComputerModeClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->onComputerModeSelected();
}

void ButtonController::OnResumeMatchClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->ResumeMatch();
}

void ButtonController::OnLocalModeClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->onLocalModeSelected();
}

// Online play needs the network: offline, the card stays shut and its
// caption says why, rather than open a panel whose buttons cannot reach the server.
void ButtonController::openOnlineCard(void (GameSelectionController::*open)()) {
    GameSelectionController* gs = GameSelectionController::_instance;
    // Both outcomes, the panel and the caption, belong to the selection controller, so without one
    // there is nothing to do. The connection is tested before the click, which leaves a refused
    // tap without the sound.
    if (!gs) return;
    if (!connected()) return gs->ShowNotAvailable(clicked());
    click();
    (gs->*open)();
}

void ButtonController::OnOnlineModeClicked() { openOnlineCard(&GameSelectionController::OnOnlineModeSelected); }
void ButtonController::OnChallengeModeClicked() { openOnlineCard(&GameSelectionController::OnChallengeModeSelected); }

void ButtonController::OnCreateAndJoinRoomClicked() {
    // Tested again although the card was opened online, because the connection can drop while its
    // panel is up; the tap then does nothing at all.
    if (!connected()) return;
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->OnCreateAndJoinRoomSelected(clickedName());
}

void ButtonController::OnNumPlayerButtonClicked() {
    // The button's name is read according to the panel in front, so the screen name must already
    // be that panel's. On a screen without count buttons the result is empty, and it is handed to
    // ModeSelected as it is.
    const std::string count = countFromName(GameObj::screenName, clickedName());
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->ModeSelected(count);
}

void ButtonController::OnComputerLevelClicked() {
    const std::string name = clickedName();
    click();
    if (!GameSelectionController::_instance) return;
    // The names map to level 0 and level 1; any other name leaves the level as it was.
    if (name == "LevelNormal") GameSelectionController::_instance->ComputerLevelSelected(0);
    else if (name == "LevelExpert") GameSelectionController::_instance->ComputerLevelSelected(1);
}

void ButtonController::OnColorChoiceClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->ShowSelectedColorScheme();
}

void ButtonController::OnColorClicked() {
    click();
    const std::string name = clickedName();
    // The first five characters are a prefix and the rest is the colour: a name of eight
    // characters passes on its last three. A name of five or fewer has nothing after the prefix
    // and is ignored.
    if (GameSelectionController::_instance && name.size() > 5)
        GameSelectionController::_instance->CompColorSelected(name.substr(5));
}

void ButtonController::OnColorOkButtonClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->HideSelectedColorScheme();
}

void ButtonController::OnPlayerColorSelected() {
    click();
    const std::string name = clickedName();
    const int c = ButtonNames::colourNumber(name);
    if (GameSelectionController::_instance) GameSelectionController::_instance->PlayerColorSelected(c);
}

void ButtonController::OnLetsPlayClicked() {
    click();
    if (GameSelectionController::_instance) GameSelectionController::_instance->PlayGame();
}

void ButtonController::login(bool guest) {
    // Both flags are set before the room code is checked, so they are in place for the check and
    // for the match that may follow. If the check fails, no match starts here and the flags keep
    // their new values.
    GameObj::isOnline = true;
    GameObj::isGuest = guest;
    click();
    GameSelectionController* gs = GameSelectionController::_instance;
    if (gs && gs->CheckForJoinedRoomCode()) gs->PlayGame();
}

void ButtonController::OnStatsButtonClicked() {
    click();
    if (StatisticsPanel::_instance) StatisticsPanel::_instance->Show();
}

void ButtonController::OnStatsTabClicked() {
    click();
    if (StatisticsPanel::_instance) StatisticsPanel::_instance->SelectTab(clickedName());
}

void ButtonController::OnStatsResetClicked() {
    click();
    if (StatisticsPanel::_instance) StatisticsPanel::_instance->AskReset();
}

void ButtonController::OnStatsResetAnswerClicked() {
    click();
    // Only the exact name "YesButton" confirms; every other name, an empty one included, counts as
    // a no, so statistics are not wiped by an unexpected button.
    if (StatisticsPanel::_instance) StatisticsPanel::_instance->AnswerReset(clickedName() == "YesButton");
}

void ButtonController::OnGuestPlayerLogin() { login(true); }
void ButtonController::OnFacebookPlayerLogin() { login(false); }

// Match screen

void ButtonController::OnPauseClicked() {
    click();
    // A match that others play does not pause: its button offers only leaving.
    if (GameController::_instance && GameObj::isOnline) GameController::_instance->ShowRemovePopup(nullptr);
    else if (GameController::_instance) GameController::_instance->ShowPauseScreen();
}

void ButtonController::OnEmoteClicked() {
    click();
    if (OnlineMatch::_instance) OnlineMatch::_instance->emoteTapped(clickedName());
}

void ButtonController::OnOnlineStartClicked() {
    click();
    if (OnlineMatch::_instance) OnlineMatch::_instance->startTapped();
}

void ButtonController::OnPauseScreenClicked() {
    click();
    if (GameController::_instance) GameController::_instance->OnPauseScreenButtonClick(clicked());
}

void ButtonController::OnPlayerRemoveBtnClicked() {
    click();
    if (GameController::_instance) GameController::_instance->ShowRemoveButtonScreen();
}

void ButtonController::OnPlayerRemoveClicked() {
    click();
    if (GameController::_instance) GameController::_instance->ShowRemovePopup(clicked());
}

void ButtonController::OnPlayerRemovePopupClicked() {
    click();
    if (GameController::_instance) GameController::_instance->OnYesNoButtonClicked(clicked());
}

void ButtonController::OnGameOverScreenClicked() {
    // The clock belongs to the runtime, not to the match, so a scale left by the finished match
    // could carry over into the next one. It is put back to 1 before the restart.
    runtime().clock().setTimeScale(1);
    if (GameController::_instance) GameController::_instance->RestartGame();
}

void ButtonController::OnSpeedClicked() {
    click();
    const std::string name = clickedName();
    // Searching backwards from position 0 tests the start of the name alone. "Speed4" gives 4; a
    // name without the prefix, or with no digits after it, gives 0.
    const int32_t speed = name.rfind("Speed", 0) == 0 ? std::atoi(name.c_str() + 5) : 0;
    // GameSpeed decides whether the value is acceptable; when it refuses, the match is not told of
    // any change.
    if (!GameSpeed::choose(runtime(), speed)) return;
    if (GameController::_instance) GameController::_instance->speedChosen();
}

void ButtonController::OnSpeedStepClicked() {
    click();
    // The step starts from the speed in force, not from what the button shows. The label is
    // refreshed afterwards, so that it shows the new speed.
    GameSpeed::choose(runtime(), GameSpeed::next(GameSpeed::current()));
    if (rt::Object* o = clicked())
        if (auto* shown = o->get<SpeedButton>()) shown->show();
}

// Other buttons

void ButtonController::OnMenuButtonClicked() {
    runtime().clock().setTimeScale(1);  // never arrive at the menu frozen
    runtime().loadScreen("GameSelection");
}

void ButtonController::OnReconnectButtonClicked() {
    click();
    // Still offline, the player is taken to the selection screen; with the connection back nothing
    // is loaded and the present screen stays.
    if (!connected()) runtime().loadScreen("GameSelection");
}

void ButtonController::OnLikeGamesClicked() {
    click();
    // The app's own store page; a desktop without a store app gets its web address.
    if (!runtime().platform().openUrl(std::string("market://details?id=") + kPackageId)) runtime().platform().openUrl(storeLink());
}

// The package id is appended as the first query parameter, so the address in the settings has to
// come without a query of its own.
std::string ButtonController::storeLink() const { return ServiceSettings::storeUrl(runtime()) + "?id=" + kPackageId; }

void ButtonController::OnShareGamesClicked() {
    click();
    runtime().log().info("OnShareGamesClicked");
    // The routine is started on this component, whereas `saveScreenshotToSDCard` hands its routine
    // back for the caller to run.
    startRoutine(Common::Services::ShareAppService::TakeScreenShotAndShare(*this, storeLink()));
}

rt::Routine ButtonController::saveScreenshotToSDCard(std::function<void(const std::string&)> completionHandler) {
    return Common::Services::ShareAppService::SaveScreenshot(*this, std::move(completionHandler));
}

void ButtonController::OnMoreGamesClicked() {
    if (connected()) click();
}

void ButtonController::OnRoomSharedClicked() { click(); }

// The game has no chat: a message button is read by nobody.
void ButtonController::OnSendMessageClicked() {}

// Back

rt::Object* ButtonController::frontOverlay() const {
    // During a match its controller settles the answer alone: even when it reports no overlay, the
    // panels below are not asked.
    if (GameController::_instance) return GameController::_instance->frontOverlay();
    // The statistics panel stands over a mode panel it was opened beside.
    if (StatisticsPanel::_instance && StatisticsPanel::_instance->frontOverlay()) return StatisticsPanel::_instance->frontOverlay();
    if (GameSelectionController::_instance) return GameSelectionController::_instance->frontOverlay();
    if (IntroController::_instance && GameObj::screenName == "ExitPopup") return IntroController::_instance->ExitPopup;
    return nullptr;
}

bool ButtonController::closeFrontOverlay() {
    // Each closer reports whether it closed something, and the first that did ends the search, so
    // one press removes one layer. Unlike in `frontOverlay`, a match with nothing to close lets
    // the search go on.
    if (GameController::_instance && GameController::_instance->closeRemovalInFront()) return true;
    if (StatisticsPanel::_instance && StatisticsPanel::_instance->closeFront()) return true;
    if (GameSelectionController::_instance && GameSelectionController::_instance->closeFrontOverlay()) return true;
    IntroController* intro = IntroController::_instance;
    // The exit prompt is left out because `OnBackButtonClicked` handles it by its screen name,
    // which has to be set back along with it.
    if (intro && intro->panelOpen() && GameObj::screenName != "ExitPopup") {
        intro->OnBGClicked();  // the settings slide, as a tap beside it
        return true;
    }
    return false;
}

void ButtonController::OnCloseOverlayClicked() {
    const rt::Object* front = frontOverlay();
    if (!front) return;
    // Climbs from the tapped object towards the root. A dim or close button inside the front
    // overlay meets it on the way; a tap belonging to another overlay runs out of parents and does
    // nothing.
    for (const rt::Object* o = clicked(); o; o = o->parent())
        if (o == front) {
            OnBackButtonClicked();
            return;
        }
}

void ButtonController::OnBackButtonClicked() {
    click();
    // What is drawn in front closes first: the removal prompt keeps the screen
    // name of the seat list beneath it, and the colour panel that of its mode panel.
    if (closeFrontOverlay()) return;
    // A reference, so it follows the assignment in the exit prompt's branch; the chain takes one
    // branch at most, so no later test sees the changed name. A screen name not listed gets no
    // more than the click.
    const std::string& s = GameObj::screenName;
    GameSelectionController* gs = GameSelectionController::_instance;
    GameController* gc = GameController::_instance;
    if (s == "GameSelection") {
        runtime().platform().quit();
    } else if (s == "ExitPopup") {
        // The name is set back first, so the intro handles the "no" under its own name and the
        // next press no longer finds the prompt.
        GameObj::screenName = "IntroScreen";
        if (IntroController::_instance) IntroController::_instance->OnYesAndNoButton("NoButton");
    } else if (s == "InfoScreen") {
        runtime().loadScreen("IntroScreen");
    } else if (s == "ComputerMode" || s == "LocalMode" || s == "OnlineMode" || s == "ChallengeMode") {
        if (gs) gs->SetBackToNormal();
    } else if (s == "LudoScreen") {
        if (GameObj::isOnline) {
            if (gc) gc->ShowRemovePopup(nullptr);
        } else {
            OnPauseClicked();
        }
    } else if (s == "PauseScreen") {
        if (gc) gc->HidePauseScreen();
    } else if (s == "RemovePlayerScreen") {
        if (gc) gc->HideRemoveButtonScreen();
    } else if (s == "CreateRoomScreen" || s == "JoinRoomScreen") {
        // Leaving the room panel gives up the joining, so the flag is cleared before the panel is
        // hidden.
        GameObj::isJoining = false;
        if (gs) gs->HideCreateJoinRoomScreen();
    }
}
