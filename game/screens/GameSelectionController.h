#pragma once
// The selection screen "GameSelection": the four mode panels, the seat
// counts, the colour panel, the local players' names and colours, and the
// private-room panels. Everything chosen goes into the session and is saved.
#include <string>
#include <vector>

#include "draw/Picture.h"
#include "scene/Component.h"

namespace rt {
class Object;
class Runtime;
}

class GameSelectionController : public rt::Component {
public:
    static inline GameSelectionController* _instance = nullptr;

    rt::Object* modeBtn = nullptr;
    rt::Object* SettingPanel = nullptr;
    rt::Object* computerMode = nullptr;
    rt::Object* localMode = nullptr;
    rt::Object* onlineMode = nullptr;
    rt::Object* challengeMode = nullptr;
    rt::Object* backBtn = nullptr;
    rt::Object* resumeBtn = nullptr;  // shown while a match that a run left in play is kept
    rt::Object* createRoomScreen = nullptr;
    rt::Object* joinRoomScreen = nullptr;
    rt::Object* colorScheme = nullptr;
    std::vector<rt::Picture> colorSprite;   // by colour index
    std::vector<rt::Picture> playerSprite;  // by colour index
    int32_t selectedPlayer = 1;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowBanner();
    void onComputerModeSelected();
    void onLocalModeSelected();
    void OnOnlineModeSelected();
    void OnChallengeModeSelected();
    // A count button's number, as text.
    void ModeSelected(const std::string& numPlayer);
    void SetLocalPlayerDetails();
    // The computer seats' level (0 Normal, 1 Expert): taken, ticked on the panel and saved.
    void ComputerLevelSelected(int level);
    void ShowSelectedColorScheme();
    void HideSelectedColorScheme();
    void OnColorHidden();
    void CompColorSelected(const std::string& name);
    // Shows the chosen colour on the colour panel and the mode panels' colour buttons.
    void SelectedColor();
    // A name field was selected: the colours of the local players not in play become choosable.
    void SetColorForPlayers();
    void DisableColorForPlayers();
    // Local colour button "pColor" + c: the selected player takes colour c - 1, swapping with its holder.
    void PlayerColorSelected(int _selectedColor);
    void OnCreateAndJoinRoomSelected(const std::string& btnName);
    void ShowCreateJoinRoomAnim(rt::Object* screen);
    // False when the join panel's code is empty or not a whole number.
    bool CheckForJoinedRoomCode();
    void HideCreateJoinRoomScreen();
    // The create panel's line: the server's code once it came, or why none did.
    void showRoomCode();
    // Follows the room being made while a room panel is open.
    void update() override;
    void setModeAnimation(rt::Object* mode);
    void SetBackToNormal();
    void OnAnimCompleted(rt::Object* mode);
    void PlayGame();
    // Opens the kept match where it stood; a new match of its kind when it cannot be read.
    void ResumeMatch();
    // Loads the match set up on `panel` (the screenName of a mode panel) and
    // saves the session: against the computer, the player's seat and the
    // chosen opponents. The play buttons and the lesson before a match start here.
    static void StartMatch(rt::Runtime& rt, const std::string& panel);
    void ShowSoundSettting();
    // Closes the sound buttons if they are open.
    void closeSoundSettings();
    bool soundSettingsOpen() const { return isOpen; }
    // The colour panel has been opened and not closed since.
    bool colourPanelOpen() const { return colourPanelOpen_; }
    // The panel with a dim in front: the colour panel, else an open room panel; none otherwise.
    rt::Object* frontOverlay() const;
    // Closes the colour panel, or else the sound buttons when no panel with a
    // dim stands over them; false when neither is open.
    bool closeFrontOverlay();
    // A tap on an online mode's card while offline: the card stays shut, and
    // its caption says why and pulses.
    void ShowNotAvailable(rt::Object* card);
    static constexpr const char* kOfflineCaption = "Needs a connection to the game server";

    static int getColorIndex(const std::string& name);
    static std::string getColorName(int index);
    // The name-and-colour panel for the current count of local players.
    rt::Object* currentNamePanel() const;

private:
    void showMarks(rt::Object* parent, const std::string& prefix, int from, int to, int chosen);
    void showLevelMark();
    void setColourButtons(bool interactable);
    static void leaveOnline();
    bool isOpen = false;
    bool isRunning = false;
    bool colourPanelOpen_ = false;
};
