#include <algorithm>
#include <string>
#include <vector>

#include "core/Log.h"
#include "session/GameObj.h"
#include "session/PlayerName.h"
#include "session/Statistics.h"
#include "store/SettingsStore.h"

namespace {

// One reading of the store: the log, and the keys whose values had to be repaired.
struct Reading {
    rt::SettingsStore& store;
    rt::Log& log;
    std::vector<std::string> repaired;

    void repair(const std::string& key, const std::string& warning) {
        log.warning(warning);
        if (std::find(repaired.begin(), repaired.end(), key) == repaired.end()) repaired.push_back(key);
    }
};

// The key holds the wrong kind of value: say so and keep the current one.
bool wrongKind(Reading& r, const std::string& key, bool wantInt) {
    if (!r.store.hasKey(key) || (wantInt ? r.store.isInt(key) : r.store.isString(key))) return false;
    r.repair(key, "saved " + key + " holds " + (wantInt ? "a text" : "a number") + " where " + (wantInt ? "a number" : "a text") +
                      " belongs; keeping " + (wantInt ? "the current number" : "the current text"));
    return true;
}

int32_t loadInt(Reading& r, const std::string& key, int32_t current, int32_t lo, int32_t hi) {
    if (!r.store.hasKey(key) || wrongKind(r, key, true)) return current;
    int32_t v = r.store.getInt(key, current);
    int32_t fixed = std::clamp(v, lo, hi);
    if (fixed != v) r.repair(key, "saved " + key + " " + std::to_string(v) + " is out of range; using " + std::to_string(fixed));
    return fixed;
}

bool loadSwitch(Reading& r, const std::string& key, bool current) {
    if (!r.store.hasKey(key) || wrongKind(r, key, true)) return current;
    return r.store.getInt(key) != 0;
}

std::string loadText(Reading& r, const std::string& key, const std::string& current) {
    if (!r.store.hasKey(key) || wrongKind(r, key, false)) return current;
    return r.store.getString(key);
}

// Gives every record a colour of its own: in record order, a colour that is
// none of the four, or one an earlier record already has, becomes the first
// colour no record holds. (The final ranking tells seats apart by colour.)
void repairRecordColours(Reading& r) {
    auto& records = GameObj::playerData;
    std::vector<bool> keep(records.size());
    std::vector<std::string> taken;
    for (size_t k = 0; k < records.size(); ++k) {
        const std::string& c = records[k].Color;
        keep[k] = GameObj::GetColorIndex(c) >= 0 && std::find(taken.begin(), taken.end(), c) == taken.end();
        if (keep[k]) taken.push_back(c);
    }
    for (size_t k = 0; k < records.size(); ++k) {
        if (keep[k]) continue;
        auto free = std::find_if(GameObj::COLORS.begin(), GameObj::COLORS.end(),
                                 [&](const std::string& c) { return std::find(taken.begin(), taken.end(), c) == taken.end(); });
        const std::string repaired = free == GameObj::COLORS.end() ? GameObj::COLORS[k % 4] : *free;
        const std::string key = "Color" + std::to_string(k + 1);
        r.repair(key, "saved " + key + " '" + records[k].Color + "' is " +
                          (GameObj::GetColorIndex(records[k].Color) < 0 ? "not a colour" : "another player's colour") + "; using " +
                          repaired);
        records[k].Color = repaired;
        taken.push_back(repaired);
    }
}

}  // namespace

bool SaveData::SaveLocalData(rt::SettingsStore& store, rt::Log& log) {
    if (readFrom_ != &store) {
        log.warning("settings: not saving over a store this run has not read");
        return false;
    }
    for (size_t k = 1; k <= 4 && k <= GameObj::playerData.size(); ++k) {
        store.setString("Player" + std::to_string(k), GameObj::playerData[k - 1].Name);
        store.setString("Color" + std::to_string(k), GameObj::playerData[k - 1].Color);
    }
    store.setInt("numOfPlayers", GameObj::numOfPlayers);
    store.setInt("numOfComPlayers", GameObj::numOfComPlayers);
    store.setInt("ComputerLevel", GameObj::computerLevel);
    store.setInt("winCount", GameObj::winCount);
    store.setInt("loseCount", GameObj::loseCount);
    store.setString("SelectedColor", GameObj::SelectedColor);
    store.setString("PlayerName", GameObj::playerName);
    store.setInt("IsVolume", GameObj::isVolume ? 1 : 0);
    store.setInt("IsMusic", GameObj::isMusic ? 1 : 0);
    store.setInt("IsFreshUser", GameObj::isFreshUser ? 1 : 0);
    store.setInt("GameSpeed", GameObj::gameSpeed);
    Statistics::save(store);
    return true;
}

void SaveData::LoadSavedData(rt::SettingsStore& store, rt::Log& log) {
    Reading r{store, log, {}};
    GameObj::setPlayerData();  // the records must exist before they are filled
    for (size_t k = 1; k <= 4; ++k) {
        const std::string nameKey = "Player" + std::to_string(k);
        if (!store.hasKey(nameKey)) continue;
        auto& record = GameObj::playerData[k - 1];
        const std::string saved = loadText(r, nameKey, record.Name);
        // Kept as a name field would keep it: a hand-edited file may hold anything.
        record.Name = PlayerName::cleaned(saved, int(k));
        if (record.Name != saved)
            r.repair(nameKey, "saved " + nameKey + " '" + saved + "' is not a name as the game keeps one; using '" + record.Name + "'");
        // Saved together with the name; a missing or broken colour is repaired below.
        record.Color = loadText(r, "Color" + std::to_string(k), std::string());
    }
    repairRecordColours(r);
    GameObj::numOfPlayers = loadInt(r, "numOfPlayers", GameObj::numOfPlayers, 2, 4);
    GameObj::numOfComPlayers = loadInt(r, "numOfComPlayers", GameObj::numOfComPlayers, 1, 3);
    GameObj::computerLevel = loadInt(r, "ComputerLevel", GameObj::computerLevel, 0, 1);
    GameObj::winCount = loadInt(r, "winCount", GameObj::winCount, 0, INT32_MAX);
    GameObj::loseCount = loadInt(r, "loseCount", GameObj::loseCount, 0, INT32_MAX);
    if (store.hasKey("SelectedColor")) {
        std::string c = loadText(r, "SelectedColor", GameObj::SelectedColor);
        if (GameObj::GetColorIndex(c) < 0) {
            r.repair("SelectedColor", "saved SelectedColor '" + c + "' is not a colour; using " + GameObj::COLORS[0]);
            c = GameObj::COLORS[0];
        }
        GameObj::SelectedColor = c;
    }
    GameObj::playerName = loadText(r, "PlayerName", GameObj::playerName);
    GameObj::isVolume = loadSwitch(r, "IsVolume", GameObj::isVolume);
    GameObj::isMusic = loadSwitch(r, "IsMusic", GameObj::isMusic);
    GameObj::isFreshUser = loadSwitch(r, "IsFreshUser", GameObj::isFreshUser);
    Statistics::load(store, [&r](const std::string& key, const std::string& warning) { r.repair(key, warning); });
    if (store.hasKey("GameSpeed") && !wrongKind(r, "GameSpeed", true)) {
        // Between the speeds there are none: a 3 is no speed the settings offer.
        const int32_t v = store.getInt("GameSpeed", GameObj::gameSpeed);
        if (GameObj::isGameSpeed(v)) GameObj::gameSpeed = v;
        else r.repair("GameSpeed", "saved GameSpeed " + std::to_string(v) + " is none of 1, 2 and 4; keeping " +
                                       std::to_string(GameObj::gameSpeed));
    }
    readFrom_ = &store;
    if (r.repaired.empty()) return;
    // What was read is kept aside before anything replaces it; then the store
    // holds the repaired values, so a later reading has nothing to warn about.
    std::string keys;
    for (const std::string& k : r.repaired) keys += (keys.empty() ? "'" : ", '") + k + "'";
    store.keepAsRead("has values the game had to repair under " + keys);
    SaveLocalData(store, log);
}

void SaveData::ClearAllData(rt::SettingsStore& store) { store.deleteAll(); }
