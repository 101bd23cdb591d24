#pragma once
// The match in play, kept beside the settings at every hand-over of the turn,
// so that a run that ends in the middle of a match (a crash, a kill, a window
// closed) can go on from where it stood, with the same dice to come.
#include <optional>
#include <string>
#include <vector>

#include "rules/MatchState.h"
#include "session/GameObj.h"
#include "session/Statistics.h"

namespace rt {
class Log;
class SettingsStore;
}

class SavedMatch {
public:
    std::string mode;    // "ComputerMode" or "LocalMode"
    std::string colour;  // the player's colour against the computer
    std::vector<GameObj::player> players;  // the four player records: the seats' names and colours in turn order
    rules::MatchState state;
    // What the match had done for the player's statistics at the same hand-over.
    Statistics::Tally tally;

    // The match the store keeps, if it keeps one that reads as a match; one that
    // does not is set aside with a warning (a file store keeps a copy) and forgotten.
    static std::optional<SavedMatch> read(rt::SettingsStore& store, rt::Log& log);
    // Whether the store keeps a match, without reading it.
    static bool kept(const rt::SettingsStore& store);
    void write(rt::SettingsStore& store) const;
    // At a later hand-over of the same match: only the match itself has changed.
    static void writeState(rt::SettingsStore& store, const rules::MatchState& state, const Statistics::Tally& tally);
    // Forgets the kept match: it ended, or the player left it.
    static void clear(rt::SettingsStore& store);
    // What the resume button says of it: "Against the computer, 4 players".
    std::string describe() const;
    // The session as the match had it: mode, seats, colour and players.
    void restoreSession() const;
    // The match of the session as it stands, at `state`.
    static SavedMatch ofSession(const rules::MatchState& state, const Statistics::Tally& tally = {});
};
