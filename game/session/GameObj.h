#pragma once
// The session state: everything that crosses from one screen to the next,
// shared by the whole run of the app.
#include <cstdint>
#include <string>
#include <vector>

namespace rt {
class Random;
class Log;
class SettingsStore;
}  // namespace rt

class GameObj {
public:
    struct player {
        std::string Name;
        std::string Color;
        player(std::string name, std::string color) : Name(std::move(name)), Color(std::move(color)) {}
        friend bool operator==(const player&, const player&) = default;
    };

    static inline bool isFreshUser = true;
    static inline std::string screenName;
    static inline bool isComputerMode = false;
    static inline int32_t numOfPlayers = 2;
    static inline int32_t numOfComPlayers = 1;
    // The level the computer seats play at: 0 Normal (the default), 1 Expert.
    static inline int32_t computerLevel = 0;
    static inline int32_t winCount = 0;
    static inline int32_t loseCount = 0;
    static inline std::string SelectedColor = "BLUE";
    static inline std::string modeSelected;
    static inline std::string playerName;
    static inline std::vector<player> playerData;
    static const std::vector<std::string> COLORS;
    static inline bool isOnline = false;
    static inline bool isLocal = false;
    static inline bool isGuest = false;
    static inline bool isWorldWide = false;
    static inline bool isJoining = false;
    static inline bool isVolume = false;
    static inline bool isMusic = false;
    // How many times as fast as usual a match on this device runs: 1, 2 or 4.
    static inline int32_t gameSpeed = 1;
    // A speed for this run alone (--speed), in place of gameSpeed until the
    // player chooses one; 0 for none. Never saved, and kept when the session
    // goes back to its start, since it belongs to the run.
    static inline int32_t runSpeed = 0;
    static constexpr int32_t kGameSpeeds[] = {1, 2, 4};
    static inline double roodCode = 999999.0;
    // The next match screen goes on from the match kept in the resume store.
    static inline bool isResuming = false;
    // Analytics application key: a build setting (LUDO_ANALYTICS_KEY), empty unless configured.
    static const std::string _flurryID;

    // True for the speeds a match can run at (kGameSpeeds).
    static bool isGameSpeed(int32_t speed) { return speed == 1 || speed == 2 || speed == 4; }
    // Gives playerData its four default records when it holds none.
    static void setPlayerData();
    // Position of `color` in COLORS (exact match), or -1.
    static int32_t GetColorIndex(const std::string& color);
    // A logging hook kept for screen content; does nothing.
    static void LogTracer(const std::string&) {}
    // Puts every field back to its value at app start; the guest name draws from `random`.
    static void resetToStart(rt::Random& random);
};

class SaveData {
public:
    // Writes every saved key; refused, with a warning, until this run has read
    // `store` (LoadSavedData), so that no save overwrites what it never read.
    // False when refused.
    static bool SaveLocalData(rt::SettingsStore& store, rt::Log& log);
    // Reads the saved keys that exist. What a hand-edited store made
    // unplayable (a value out of range, a colour that is none of the four or
    // already taken, a text where a number belongs or the other way round, a
    // name with blanks at an end or longer than a name field takes) is
    // repaired, each with a warning; the store's original is then kept aside
    // and the store given the repaired values, so the next reading is quiet.
    static void LoadSavedData(rt::SettingsStore& store, rt::Log& log);
    // Deletes every key; the session fields keep their values.
    static void ClearAllData(rt::SettingsStore& store);
    // Forgets which store this run has read (the session went back to its start).
    static void forgetLoad() { readFrom_ = nullptr; }

private:
    static inline const rt::SettingsStore* readFrom_ = nullptr;
};
