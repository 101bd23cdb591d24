/*
 * Holds the four colours, the default players built from them and the return of the whole session
 * to its start.
 */
#include "session/GameObj.h"

#include "core/Random.h"
#include "session/PlayerName.h"
#include "session/Statistics.h"

#ifndef LUDO_ANALYTICS_KEY
#define LUDO_ANALYTICS_KEY ""
#endif

// The order is fixed: GetColorIndex has these positions written into its switch, and setPlayerData
// deals them out by record.
const std::vector<std::string> GameObj::COLORS = {"BLUE", "RED", "GREEN", "YELLOW"};

const std::string GameObj::_flurryID = LUDO_ANALYTICS_KEY;

void GameObj::setPlayerData() {
    // Records already present stay, so a repeated call loses no names.
    if (!playerData.empty()) return;
    for (size_t k = 0; k < COLORS.size(); ++k) playerData.emplace_back(PlayerName::defaultFor(int(k) + 1), COLORS[k]);
}

int32_t GameObj::GetColorIndex(const std::string& color) {
    // The four names differ in length, so one comparison decides (this is on the match's hot path).
    int32_t i = -1;
    switch (color.size()) {
        case 4: i = 0; break;  // BLUE
        case 3: i = 1; break;  // RED
        case 5: i = 2; break;  // GREEN
        case 6: i = 3; break;  // YELLOW
        default: return -1;
    }
    // The length only picks a candidate: "PINK" picks 0, differs from "BLUE" and gives -1.
    return color == COLORS[size_t(i)] ? i : -1;
}

void GameObj::resetToStart(rt::Random& random) {
    isFreshUser = true;
    screenName.clear();
    isComputerMode = false;
    numOfPlayers = 2;
    numOfComPlayers = 1;
    computerLevel = 0;
    winCount = loseCount = 0;
    SelectedColor = COLORS[0];
    modeSelected.clear();
    playerName = "Guest" + std::to_string(random.range(1, 1000));
    playerData.clear();
    isOnline = isLocal = isGuest = isWorldWide = isJoining = isResuming = false;
    isVolume = isMusic = false;
    gameSpeed = 1;
    roodCode = 999999.0;
    Statistics::clear();
    // From here SaveLocalData refuses until a store is loaded again, so these defaults cannot
    // overwrite saved values.
    SaveData::forgetLoad();
}
