#pragma once
// The player's statistics on this device, by mode and seat count, kept in the
// settings beside the session's keys (docs/statistics.md names the keys). The
// match screen adds each match it ends or the player leaves; the selection
// screen's statistics panel shows them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rt {
class SettingsStore;
}
namespace rules {
struct MatchState;
}

class Statistics {
public:
    // Against the computer the record is the player's own seat's; with
    // friends, several people share the device, so it is the device's: every
    // match, every capture and every six, and no one's wins or losses.
    enum class Mode : uint8_t { Computer, Local };
    static constexpr int kMinSeats = 2, kMaxSeats = 4;
    static constexpr size_t kLastResults = 20;
    // A result in the list of the last ones: '1'..'4' the player's finishing
    // place against the computer, kFinished a match with friends played to its end.
    static constexpr char kLeft = 'L', kFinished = 'F';

    struct Record {
        int32_t played = 0, won = 0, lost = 0, left = 0;
        int32_t best = 0;      // the best finishing place; 0 while no match has ended
        int32_t placeSum = 0;  // the finishing places added up, for their average
        int32_t made = 0, suffered = 0, sixes = 0;
        int32_t streak = 0, longestStreak = 0;  // wins in a row: the current run and the longest
        std::string last;                       // the last results, oldest first, one character each
        // The average finishing place of the matches that ended; 0 when none did.
        double averagePlace() const;
        bool operator==(const Record&) const = default;
    };

    // What a match under way has done so far for the record it will go to.
    struct Tally {
        int32_t rolls = 0;  // by any seat: a match left before its first roll is not counted
        int32_t sixes = 0, made = 0, suffered = 0;
        // "rolls,sixes,made,suffered", as the resume store keeps it beside the match.
        std::string toText() const;
        static std::optional<Tally> fromText(const std::string& text);
        bool operator==(const Tally&) const = default;
    };

    // The record of a mode and seat count (a count out of 2..4 gives the nearest).
    static Record& of(Mode mode, int seats);
    // "computer" or "local": the mode's part of its keys.
    static const char* modeName(Mode mode);

    // A match played to its end; `place` is the player's finishing place
    // against the computer (1 is a win) and is not looked at with friends.
    static void recordFinished(Mode mode, int seats, int place, const Tally& tally);
    // A match the player left (for the menu, a restart, or a new match over a kept one).
    static void recordLeft(Mode mode, int seats, const Tally& tally);
    // The player's finishing place at the end of a match against the computer:
    // first for the winner; the others by how far their pieces have come, a
    // tie going to the player.
    static int placeOf(const rules::MatchState& state, int playerTurn, int winnerTurn);

    // Every record back to nothing (the store is left as it is).
    static void clear();
    // Reads the records the store keeps. A hand-edited value that no match
    // could have left (a text where a number belongs, a negative count, more
    // wins than matches, a best place the average rules out, a result list
    // that does not read) is repaired, each with one call of `repair`.
    using Repair = std::function<void(const std::string& key, const std::string& warning)>;
    static void load(const rt::SettingsStore& store, const Repair& repair);
    // Writes the records of every mode and seat count that has a match, and
    // removes every other key of the statistics.
    static void save(rt::SettingsStore& store);
};
