/*
 * Carries a match in play between the session's globals, a snapshot and the resume store.
 * ofSession takes the snapshot and write stores all of it; writeState then refreshes just the
 * match and its tally. On the way back, read checks the stored parts against each other and
 * returns either a usable snapshot or nothing, emptying the store in the second case.
 * restoreSession copies mode, seats and colour or players into GameObj, but not the state or the
 * tally, which the caller takes from the snapshot.
 */
#include "session/SavedMatch.h"

#include <set>

#include "core/Log.h"
#include "rules/MatchText.h"
#include "session/PlayerName.h"
#include "store/SettingsStore.h"

namespace {

// The keys of the resume store; the one place that names them.
const std::string kMatch = "match";
const std::string kMode = "mode";
const std::string kColour = "colour";
const std::string kTally = "tally";
// Keys count from 1 while the loops count from 0, so k = 0 gives "name1".
std::string nameKey(size_t k) { return "name" + std::to_string(k + 1); }
std::string colourKey(size_t k) { return "colour" + std::to_string(k + 1); }

bool aColour(const std::string& c) { return GameObj::GetColorIndex(c) >= 0; }

}  // namespace

bool SavedMatch::kept(const rt::SettingsStore& store) { return store.hasKey(kMatch); }

std::optional<SavedMatch> SavedMatch::read(rt::SettingsStore& store, rt::Log& log) {
    if (!kept(store)) return std::nullopt;
    SavedMatch m;
    // Holds the first reason found to refuse the match. Each later check runs only while it is
    // empty, so fromText has to fill it when it fails, or the checks below would judge a default
    // state.
    std::string why;
    m.mode = store.getString(kMode);
    m.colour = store.getString(kColour);
    if (!store.isString(kMatch)) why = "the match is not a text";
    else if (m.mode != "ComputerMode" && m.mode != "LocalMode") why = "its mode is neither against the computer nor local";
    else if (auto state = rules::fromText(store.getString(kMatch), &why)) m.state = *state;
    if (why.empty() && m.state.computerMatch != (m.mode == "ComputerMode")) why = "its mode and its match disagree";
    if (why.empty() && (m.state.over || m.state.turn < 0)) why = "it is not at a turn";
    // With friends the colour is not checked, as restoreSession does not use it there.
    if (why.empty() && m.state.computerMatch && !aColour(m.colour)) why = "the player's colour is no colour";
    std::set<std::string> colours;
    // All four records are checked even when fewer seats play: a match of two still needs "name3"
    // and "colour4", and no two records may share a colour.
    for (size_t k = 0; why.empty() && k < 4; ++k) {
        GameObj::player p{store.getString(nameKey(k)), store.getString(colourKey(k))};
        if (!store.isString(nameKey(k)) || !store.isString(colourKey(k))) why = "a player's name or colour is missing";
        else if (PlayerName::cleaned(p.Name, int(k) + 1) != p.Name) why = "a player's name is not one a name field keeps";
        else if (!aColour(p.Color) || !colours.insert(p.Color).second) why = "a player's colour is no colour, or another's";
        m.players.push_back(p);
    }
    if (why.empty()) {
        // A match kept before the statistics were has no tally: it counts from nothing.
        if (store.hasKey(kTally)) {
            const std::optional<Statistics::Tally> tally = Statistics::Tally::fromText(store.getString(kTally));
            if (tally) m.tally = *tally;
            else log.warning("saved match: its tally for the statistics does not read; the match counts from nothing");
        }
        return m;
    }
    log.warning("saved match: " + why + "; it is set aside and a new match begins");
    // Has to come before clear, which deletes the very keys this is to keep.
    store.keepAsRead("the match in play: " + why);
    clear(store);
    return std::nullopt;
}

void SavedMatch::write(rt::SettingsStore& store) const {
    writeState(store, state, tally);
    store.setString(kMode, mode);
    store.setString(kColour, colour);
    for (size_t k = 0; k < players.size() && k < 4; ++k) {
        store.setString(nameKey(k), players[k].Name);
        store.setString(colourKey(k), players[k].Color);
    }
}

// Relies on an earlier write of the same match: read also wants the mode, names and colours, which
// are left here as they stand.
void SavedMatch::writeState(rt::SettingsStore& store, const rules::MatchState& state, const Statistics::Tally& tally) {
    store.setString(kMatch, rules::toText(state));
    store.setString(kTally, tally.toText());
}

void SavedMatch::clear(rt::SettingsStore& store) {
    if (store.values().empty()) return;
    // Removes every key, not just those named above, so the store must hold nothing besides the
    // match.
    store.deleteAll();
}

std::string SavedMatch::describe() const {
    return std::string(state.computerMatch ? "Against the computer, " : "With friends, ") + std::to_string(state.seats) + " players";
}

void SavedMatch::restoreSession() const {
    GameObj::modeSelected = mode;
    GameObj::isComputerMode = state.computerMatch;
    GameObj::numOfPlayers = state.seats;
    if (state.computerMatch) {
        // One seat is the player's own: four seats give three computer players.
        GameObj::numOfComPlayers = state.seats - 1;
        GameObj::SelectedColor = colour;
    } else {
        GameObj::playerData = players;
    }
}

SavedMatch SavedMatch::ofSession(const rules::MatchState& state, const Statistics::Tally& tally) {
    // Runs before playerData is copied below, so that the snapshot takes the records as this call
    // leaves them.
    GameObj::setPlayerData();
    SavedMatch m;
    m.mode = state.computerMatch ? "ComputerMode" : "LocalMode";
    m.colour = GameObj::SelectedColor;
    m.players = GameObj::playerData;
    m.state = state;
    m.tally = tally;
    return m;
}
