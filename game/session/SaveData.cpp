#include <algorithm>

#include "core/Log.h"
#include "session/GameObj.h"
#include "store/SettingsStore.h"

namespace {

const char* const kDefaultColours[] = {"BLUE", "RED", "GREEN", "YELLOW"};

int32_t loadInt(rt::SettingsStore& store, rt::Log& log, const std::string& key, int32_t current, int32_t lo, int32_t hi) {
    if (!store.hasKey(key)) return current;
    int32_t v = store.getInt(key, current);
    int32_t fixed = std::clamp(v, lo, hi);
    if (fixed != v) log.warning("saved " + key + " " + std::to_string(v) + " is out of range; using " + std::to_string(fixed));
    return fixed;
}

std::string loadColour(rt::SettingsStore& store, rt::Log& log, const std::string& key, const std::string& fallback) {
    std::string c = store.getString(key);
    if (GameObj::GetColorIndex(c) >= 0) return c;
    log.warning("saved " + key + " '" + c + "' is not a colour; using " + fallback);
    return fallback;
}

}  // namespace

void SaveData::SaveLocalData(rt::SettingsStore& store) {
    for (size_t k = 1; k <= 4 && k <= GameObj::playerData.size(); ++k) {
        store.setString("Player" + std::to_string(k), GameObj::playerData[k - 1].Name);
        store.setString("Color" + std::to_string(k), GameObj::playerData[k - 1].Color);
    }
    store.setInt("numOfPlayers", GameObj::numOfPlayers);
    store.setInt("numOfComPlayers", GameObj::numOfComPlayers);
    store.setInt("winCount", GameObj::winCount);
    store.setInt("loseCount", GameObj::loseCount);
    store.setString("SelectedColor", GameObj::SelectedColor);
    store.setString("PlayerName", GameObj::playerName);
    store.setInt("IsVolume", GameObj::isVolume ? 1 : 0);
    store.setInt("IsMusic", GameObj::isMusic ? 1 : 0);
    store.setInt("IsFreshUser", GameObj::isFreshUser ? 1 : 0);
}

void SaveData::LoadSavedData(rt::SettingsStore& store, rt::Log& log) {
    GameObj::setPlayerData();  // the records must exist before they are filled
    for (size_t k = 1; k <= 4; ++k) {
        std::string nameKey = "Player" + std::to_string(k);
        if (!store.hasKey(nameKey)) continue;
        GameObj::playerData[k - 1].Name = store.getString(nameKey);
        GameObj::playerData[k - 1].Color = loadColour(store, log, "Color" + std::to_string(k), kDefaultColours[k - 1]);
    }
    GameObj::numOfPlayers = loadInt(store, log, "numOfPlayers", GameObj::numOfPlayers, 2, 4);
    GameObj::numOfComPlayers = loadInt(store, log, "numOfComPlayers", GameObj::numOfComPlayers, 1, 3);
    GameObj::winCount = loadInt(store, log, "winCount", GameObj::winCount, 0, INT32_MAX);
    GameObj::loseCount = loadInt(store, log, "loseCount", GameObj::loseCount, 0, INT32_MAX);
    if (store.hasKey("SelectedColor")) GameObj::SelectedColor = loadColour(store, log, "SelectedColor", "BLUE");
    if (store.hasKey("PlayerName")) GameObj::playerName = store.getString("PlayerName");
    if (store.hasKey("IsVolume")) GameObj::isVolume = store.getInt("IsVolume") != 0;
    if (store.hasKey("IsMusic")) GameObj::isMusic = store.getInt("IsMusic") != 0;
    if (store.hasKey("IsFreshUser")) GameObj::isFreshUser = store.getInt("IsFreshUser") != 0;
}

void SaveData::ClearAllData(rt::SettingsStore& store) { store.deleteAll(); }
