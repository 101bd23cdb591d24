/*
 * Runs the mode selection: a choice changes the session held in GameObj, and the panels are then
 * redrawn from that session. GameObj::screenName names the panel in front, and the count, back,
 * room and play paths branch on it, so the mode handlers set it before they draw. start() loads
 * the saved choices, and StartMatch() ends the visit by loading the board. Room requests go
 * through OnlineSession, which update() polls while a room is held. The colour panel and the sound
 * buttons do not change screenName, so flags of their own track them.
 */
#include "screens/GameSelectionController.h"

#include "screens/ButtonNames.h"
#include "screens/RoomCode.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "screens/SettingPanel.h"
#include "services/ads/AdsController.h"
#include "session/GameObj.h"
#include "session/OnlineSession.h"
#include "session/SavedMatch.h"

using content_edits::pick;
using content_edits::setPicture;

namespace {

rt::Object* at(rt::Object* root, const std::string& path) { return root ? root->find(path) : nullptr; }

void show(rt::Object* o, bool on) {
    if (o) o->setActive(on);
}

void save(rt::Runtime& rt) { SaveData::SaveLocalData(rt.store(), rt.log()); }

// A colour button that cannot be chosen is shown faded, so the player sees which are free.
void setChoosable(rt::Object* b, bool on) {
    if (!b) return;
    if (auto* btn = b->get<rt::Button>()) btn->interactable = on;
    if (rt::Image* img = b->image()) img->color.a = on ? 1.f : 0.35f;
}

}  // namespace

void GameSelectionController::awake() {
    registerCall("ShowBanner", [this] { ShowBanner(); });
    requestUpdates();
}

void GameSelectionController::start() {
    show(computerMode, false);
    show(localMode, false);
    GameObj::screenName = "GameSelection";
    GameObj::setPlayerData();
    SaveData::LoadSavedData(runtime().store(), runtime().log());
    save(runtime());
    // A match a run left in play is offered first; one that cannot be read is set aside.
    const std::optional<SavedMatch> kept = SavedMatch::read(runtime().resumeStore(), runtime().log());
    show(resumeBtn, kept.has_value());
    if (kept) content_edits::setText(resumeBtn, "Caption", kept->describe());
    _instance = this;
    invoke("ShowBanner", 0.1);
}

void GameSelectionController::onDestroy() {
    // If another instance's start() has already run, the pointer belongs to that one and must
    // stay.
    if (_instance == this) _instance = nullptr;
}

void GameSelectionController::ShowBanner() {
    Services::AdsServices::Controllers::AdsController::Instance(runtime()).Show(Services::AdsServices::Enums::AdsType::BANNER);
}

int GameSelectionController::getColorIndex(const std::string& name) { return GameObj::GetColorIndex(name); }

std::string GameSelectionController::getColorName(int index) {
    // Only used to visit all four colours, so its order shows nowhere.
    static const char* const kNames[] = {"RED", "GREEN", "BLUE", "YELLOW"};
    return index >= 0 && index < 4 ? kNames[index] : std::string();
}

void GameSelectionController::setModeAnimation(rt::Object* mode) {
    closeSoundSettings();  // a panel opens where the sound buttons were a drop-down over the cards
    show(modeBtn, false);
    if (!mode) return;
    mode->setActive(true);
    mode->localScale = {0, 0, 0};
    runtime().tweens().scale(*mode, 1.f, 0.5).ease(rt::Ease::OutBack);
}

// The whole range is cleared before the chosen mark is shown, so it does not matter which was lit
// before. With "ComP", 1, 3 and chosen 2, ComP1 to ComP3 lose their marks and ComP2 gets its own
// back.
void GameSelectionController::showMarks(rt::Object* parent, const std::string& prefix, int from, int to, int chosen) {
    for (int n = from; n <= to; ++n) show(at(parent, prefix + std::to_string(n) + "/Image"), false);
    show(at(parent, prefix + std::to_string(chosen) + "/Image"), true);
}

// A login on the online or challenge panel sets the session online, and an
// online match has no play here: choosing a mode with play leaves it again.
void GameSelectionController::leaveOnline() { GameObj::isOnline = false; }

void GameSelectionController::onComputerModeSelected() {
    leaveOnline();
    GameObj::screenName = "ComputerMode";
    GameObj::isComputerMode = true;
    setModeAnimation(computerMode);
    GameObj::modeSelected = "ComputerMode";
    // These marks count opponents, not seats: StartMatch() adds the player's own seat.
    showMarks(at(computerMode, "CompPlayerSelection"), "ComP", 1, 3, GameObj::numOfComPlayers);
    showLevelMark();
    SelectedColor();
}

// Level 1 ticks Expert and any other value ticks Normal, so exactly one is ticked even if the
// stored level is neither 0 nor 1.
void GameSelectionController::showLevelMark() {
    show(at(computerMode, "LevelNormal/Image"), GameObj::computerLevel != 1);
    show(at(computerMode, "LevelExpert/Image"), GameObj::computerLevel == 1);
}

void GameSelectionController::ComputerLevelSelected(int level) {
    if (level != 0 && level != 1) return;
    GameObj::computerLevel = level;
    showLevelMark();
    save(runtime());
}

void GameSelectionController::onLocalModeSelected() {
    leaveOnline();
    GameObj::screenName = "LocalMode";
    GameObj::isComputerMode = false;
    setModeAnimation(localMode);
    GameObj::modeSelected = "LocalMode";
    SetLocalPlayerDetails();
}

void GameSelectionController::OnOnlineModeSelected() {
    GameObj::screenName = "OnlineMode";
    GameObj::modeSelected = "OnlineMode";
    setModeAnimation(onlineMode);
    // PlayGame() tests this flag to choose quick match over a private room, and
    // CheckForJoinedRoomCode() asks for no code while it is set.
    GameObj::isWorldWide = true;
    showMarks(onlineMode, "OnlineP", 2, 4, GameObj::numOfPlayers);
    setPicture(at(onlineMode, "ColorButton"), pick(colorSprite, getColorIndex(GameObj::SelectedColor)));
}

void GameSelectionController::OnChallengeModeSelected() {
    GameObj::screenName = "ChallengeMode";
    GameObj::modeSelected = "ChallengeMode";
    GameObj::isWorldWide = false;
    setModeAnimation(challengeMode);
    showMarks(challengeMode, "ChallengeP", 2, 4, GameObj::numOfPlayers);
    setPicture(at(challengeMode, "ColorButton"), pick(colorSprite, getColorIndex(GameObj::SelectedColor)));
}

// The text is parsed with the widest range, 1 to 4, and the mode in front then narrows it: 1 to 3
// opponents against the computer, 2 to 4 players elsewhere. A 4 on ComputerMode or a 1 on
// LocalMode is dropped and the old count stays.
void GameSelectionController::ModeSelected(const std::string& numPlayer) {
    const std::optional<int> count = ButtonNames::numberIn(numPlayer, 1, 4);
    if (!count) return;
    const int n = *count;
    const std::string& s = GameObj::screenName;
    if (s == "ComputerMode") {
        if (n < 1 || n > 3) return;
        GameObj::numOfComPlayers = int32_t(n);
        showMarks(at(computerMode, "CompPlayerSelection"), "ComP", 1, 3, GameObj::numOfComPlayers);
    } else if (s == "LocalMode" || s == "OnlineMode" || s == "ChallengeMode") {
        if (n < 2 || n > 4) return;
        GameObj::numOfPlayers = int32_t(n);
        if (s == "LocalMode") SetLocalPlayerDetails();
        else if (s == "OnlineMode") showMarks(onlineMode, "OnlineP", 2, 4, GameObj::numOfPlayers);
        else showMarks(challengeMode, "ChallengeP", 2, 4, GameObj::numOfPlayers);
    }
}

rt::Object* GameSelectionController::currentNamePanel() const {
    return at(localMode, "LocalTxtPanel" + std::to_string(GameObj::numOfPlayers));
}

void GameSelectionController::setColourButtons(bool interactable) {
    for (int c = 1; c <= 4; ++c) setChoosable(at(currentNamePanel(), "ColorSelection/pColor" + std::to_string(c)), interactable);
}

// Redraws the local panel from the session: marks and name panels for 2 to 4 players are hidden,
// then those for the current count are shown and filled. The colour buttons end up faded, because
// a colour can be given only once a player is selected.
void GameSelectionController::SetLocalPlayerDetails() {
    for (int n = 2; n <= 4; ++n) {
        show(at(localMode, "LocalPlayersButton/LocalP" + std::to_string(n) + "/Image"), false);
        show(at(localMode, "LocalTxtPanel" + std::to_string(n)), false);
    }
    show(at(localMode, "LocalPlayersButton/LocalP" + std::to_string(GameObj::numOfPlayers) + "/Image"), true);
    rt::Object* panel = currentNamePanel();
    show(panel, true);
    GameObj::setPlayerData();
    for (int k = 1; k <= GameObj::numOfPlayers; ++k) {
        rt::Object* field = at(panel, "Panel/txtPlayer" + std::to_string(k));
        if (!field) continue;
        const GameObj::player& record = GameObj::playerData[size_t(k - 1)];
        if (auto* tf = field->get<rt::TextField>()) tf->setText(record.Name);
        setPicture(field->child("Player"), pick(playerSprite, getColorIndex(record.Color)));
    }
    setColourButtons(false);
}

// Records past numOfPlayers hold the colours that nobody in play has, and only their buttons
// become choosable. With 2 players, the colours of records 0 and 1 are faded and those of records
// 2 and 3 are offered. This relies on the four records having four different colours, which
// PlayerColorSelected() preserves by swapping.
void GameSelectionController::SetColorForPlayers() {
    for (size_t pos = 0; pos < GameObj::playerData.size() && pos < 4; ++pos) {
        const int c = getColorIndex(GameObj::playerData[pos].Color);
        setChoosable(at(currentNamePanel(), "ColorSelection/pColor" + std::to_string(c + 1)), int(pos) >= GameObj::numOfPlayers);
    }
}

void GameSelectionController::DisableColorForPlayers() { setColourButtons(false); }

// Swaps colours instead of just setting one, so no two records end up sharing a colour. If player
// 1 has colour A and takes B from record 2, that record gets A. Picking one's own colour changes
// nothing. An out-of-range colour or player is dropped before any record is touched.
void GameSelectionController::PlayerColorSelected(int c) {
    if (c < 1 || c > 4 || selectedPlayer < 1 || selectedPlayer > 4) return;
    GameObj::setPlayerData();
    auto& records = GameObj::playerData;
    const std::string old = records[size_t(selectedPlayer - 1)].Color;
    const std::string chosen = GameObj::COLORS[size_t(c - 1)];
    for (size_t pos = 0; pos < 4; ++pos) {
        if (records[pos].Color == chosen) records[pos].Color = old;
        setChoosable(at(currentNamePanel(), "ColorSelection/pColor" + std::to_string(pos + 1)), false);
    }
    records[size_t(selectedPlayer - 1)].Color = chosen;
    // One picture is enough: SetColorForPlayers() offers only the colours of records not in play,
    // so the other half of the swap has no field on this panel.
    setPicture(at(currentNamePanel(), "Panel/txtPlayer" + std::to_string(selectedPlayer) + "/Player"),
               pick(playerSprite, getColorIndex(chosen)));
    save(runtime());
}

void GameSelectionController::SelectedColor() {
    // Only the chosen colour carries the mark; the others show in full, free to take.
    for (const std::string& c : GameObj::COLORS) show(at(colorScheme, "Color" + c + "/Chosen"), c == GameObj::SelectedColor);
    const rt::Picture& p = pick(colorSprite, getColorIndex(GameObj::SelectedColor));
    // localMode is left out because its players take their colours one by one on the name panel.
    for (rt::Object* mode : {computerMode, onlineMode, challengeMode}) setPicture(at(mode, "ColorButton"), p);
}

void GameSelectionController::ShowSelectedColorScheme() {
    closeSoundSettings();
    colourPanelOpen_ = true;
    show(backBtn, false);
    if (colorScheme) {
        colorScheme->setActive(true);
        rt::startPopIn(*colorScheme);
        runtime().tweens().scale(*colorScheme, 1.f, 0.5).ease(rt::Ease::OutBack);
    }
    SelectedColor();
}

void GameSelectionController::HideSelectedColorScheme() {
    // Cleared when the shrink starts, not when it ends, so a second call to closeFrontOverlay() in
    // that half second does not close the same panel again.
    colourPanelOpen_ = false;
    if (!colorScheme) return;
    runtime().tweens().scale(*colorScheme, 0.f, 0.5).ease(rt::Ease::InBack).onComplete([this] { OnColorHidden(); });
}

// Called when the shrink ends, so the back button returns only after the panel has gone from view.
// The panel is not deactivated here, just left at scale zero.
void GameSelectionController::OnColorHidden() { show(backBtn, true); }

void GameSelectionController::CompColorSelected(const std::string& name) {
    if (GameObj::GetColorIndex(name) < 0) return;
    GameObj::SelectedColor = name;
    SelectedColor();
    save(runtime());
}

// Creating asks the server for a room at once, while joining only opens the panel where the code
// is typed; that request waits for PlayGame(). The new screenName is what later tells the two
// apart.
void GameSelectionController::OnCreateAndJoinRoomSelected(const std::string& btnName) {
    show(challengeMode, false);
    if (btnName == "CreateRoom") {
        GameObj::isJoining = false;
        GameObj::screenName = "CreateRoomScreen";
        ShowCreateJoinRoomAnim(createRoomScreen);
        // The code is the server's: only it knows which codes are free.
        OnlineSession::get().create(runtime(), GameObj::numOfPlayers, GameObj::SelectedColor, GameObj::playerName);
        showRoomCode();
    } else if (btnName == "JoinRoom") {
        GameObj::isJoining = true;
        GameObj::screenName = "JoinRoomScreen";
        ShowCreateJoinRoomAnim(joinRoomScreen);
    }
}

void GameSelectionController::ShowCreateJoinRoomAnim(rt::Object* screen) {
    closeSoundSettings();
    if (!screen) return;
    screen->setActive(true);
    screen->localScale = {rt::kPopInScale, rt::kPopInScale, rt::kPopInScale};
    runtime().tweens().scale(*screen, 1.f, 0.5).ease(rt::Ease::OutBack);
}

// True when no code is needed, which is in quick match and on panels other than the join one. On
// the join panel the text must parse, and only then is it stored in roodCode for PlayGame() to
// send. A missing input field counts as empty text.
bool GameSelectionController::CheckForJoinedRoomCode() {
    if (GameObj::isWorldWide) return true;
    if (GameObj::screenName != "JoinRoomScreen") return true;
    rt::Object* field = at(joinRoomScreen, "InputField");
    auto* tf = field ? field->get<rt::TextField>() : nullptr;
    const std::string text = tf ? tf->text() : std::string();
    const std::optional<int32_t> code = RoomCode::parse(text);
    if (!code) return false;
    GameObj::roodCode = double(*code);
    return true;
}

void GameSelectionController::showRoomCode() {
    const OnlineSession& online = OnlineSession::get();
    std::string text = "Getting a room code...";
    if (online.stage() == OnlineSession::Stage::Failed) {
        text = online.problem();
    } else if (!online.code().empty()) {
        // A number loses leading zeros, 0421 becoming 421, so the text shown is built from the
        // code string and not from roodCode.
        GameObj::roodCode = double(std::strtol(online.code().c_str(), nullptr, 10));
        text = "Your room code is : " + online.code() + ".\n Invite your friends to play.";
    }
    content_edits::setText(createRoomScreen, "RoomCodeText", text);
}

void GameSelectionController::update() {
    OnlineSession& online = OnlineSession::get();
    if (online.inRoom()) online.poll(runtime());
    // Asked after poll(), so news from this poll reaches the panel in the same update.
    // takeChange() stands on the left and is therefore called whichever panel is in front.
    if (online.takeChange() && GameObj::screenName == "CreateRoomScreen") showRoomCode();
}

void GameSelectionController::HideCreateJoinRoomScreen() {
    // Going back from a room's panel gives up the room made there.
    OnlineSession::get().leave();
    GameObj::screenName = "ChallengeMode";
    show(challengeMode, true);
    show(createRoomScreen, false);
    show(joinRoomScreen, false);
}

// Shrinks the mode panel in front and leaves the rest to OnAnimCompleted(), so screenName keeps
// the mode's name until the shrink ends. When no mode panel is in front, only isWorldWide is
// cleared.
void GameSelectionController::SetBackToNormal() {
    GameObj::isWorldWide = false;
    const std::string& s = GameObj::screenName;
    rt::Object* panel = s == "ComputerMode" ? computerMode
                        : s == "LocalMode"  ? localMode
                        : s == "OnlineMode" ? onlineMode
                        : s == "ChallengeMode" ? challengeMode
                                               : nullptr;
    if (!panel) return;
    runtime().tweens().scale(*panel, 0.f, 0.5).ease(rt::Ease::InBack).onComplete([this, panel] { OnAnimCompleted(panel); });
}

void GameSelectionController::OnAnimCompleted(rt::Object* mode) {
    GameObj::screenName = "GameSelection";
    show(modeBtn, true);
    if (!mode) return;
    mode->setActive(false);
    mode->localScale = {0, 0, 0};
}

void GameSelectionController::PlayGame() {
    if (GameObj::isOnline) {
        // The room is the server's: quick match on the online panel, the typed
        // code on the join panel, and the room made here (or a new one) otherwise.
        OnlineSession& online = OnlineSession::get();
        // isWorldWide is tested first and wins over the screen name. A room made on the create
        // panel already has inRoom() true, so no second one is requested.
        if (GameObj::isWorldWide) online.quick(runtime(), GameObj::numOfPlayers, GameObj::SelectedColor, GameObj::playerName);
        else if (GameObj::screenName == "JoinRoomScreen") online.join(runtime(), int(GameObj::roodCode), GameObj::playerName);
        else if (!online.inRoom()) online.create(runtime(), GameObj::numOfPlayers, GameObj::SelectedColor, GameObj::playerName);
    }
    StartMatch(runtime(), GameObj::screenName);
}

// Reads the saved match again instead of relying on what start() saw. restoreSession() has to come
// before StartMatch(), which takes the seat counts from the session and then saves it.
void GameSelectionController::ResumeMatch() {
    const std::optional<SavedMatch> kept = SavedMatch::read(runtime().resumeStore(), runtime().log());
    show(resumeBtn, false);
    if (!kept) return;
    kept->restoreSession();
    GameObj::isResuming = true;
    StartMatch(runtime(), kept->mode);
}

void GameSelectionController::StartMatch(rt::Runtime& rt, const std::string& panel) {
    // Three opponents make a match of four, the extra seat being the player's. An online match
    // keeps numOfPlayers whatever the panel.
    if (!GameObj::isOnline && panel == "ComputerMode") GameObj::numOfPlayers = GameObj::numOfComPlayers + 1;
    rt.loadScreen("LudoBoard");
    save(rt);
}

void GameSelectionController::ShowSoundSettting() {
    if (!isRunning) {
        if (AudioController::_instance) AudioController::_instance->PlayClickSound();
    }
    if (isOpen) {
        closeSoundSettings();
        return;
    }
    isRunning = true;
    isOpen = true;
    // The leading :: names the class; inside this class plain SettingPanel is the member pointer.
    if (auto* panel = SettingPanel ? SettingPanel->get<::SettingPanel>() : nullptr) panel->ShowButtons();
}

void GameSelectionController::closeSoundSettings() {
    if (!isOpen) return;
    isOpen = false;
    isRunning = true;
    if (auto* panel = SettingPanel ? SettingPanel->get<::SettingPanel>() : nullptr) panel->HideButtons();
}

// The colour panel is tested first because it opens over a mode panel without changing screenName,
// so the name alone would not reveal it.
rt::Object* GameSelectionController::frontOverlay() const {
    if (colourPanelOpen_) return colorScheme;
    if (GameObj::screenName == "CreateRoomScreen") return createRoomScreen;
    if (GameObj::screenName == "JoinRoomScreen") return joinRoomScreen;
    return nullptr;
}

// An open room panel is not closed here: it makes this return false even while the sound buttons
// are open, and leaves the step back to the caller.
bool GameSelectionController::closeFrontOverlay() {
    if (colourPanelOpen_) {
        HideSelectedColorScheme();
        return true;
    }
    if (!isOpen || frontOverlay()) return false;
    closeSoundSettings();
    return true;
}

void GameSelectionController::ShowNotAvailable(rt::Object* card) {
    rt::Object* caption = card ? card->child("Caption") : nullptr;
    if (!caption) return;
    content_edits::setText(card, "Caption", kOfflineCaption);
    // Quick repeated taps would otherwise pulse from a half-grown caption. Dropping the old tween
    // and resetting the scale lets each pulse run from 1 to 1.12 and back, 0.12 seconds each way.
    runtime().tweens().killTweensOf(caption);
    caption->localScale = {1, 1, 1};
    runtime().tweens().scale(*caption, 1.12f, 0.12).loops(2, rt::LoopType::Yoyo).cosmetic();
}
