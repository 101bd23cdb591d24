#pragma once
// Dice anyone can check: a match's dice come from a secret seed; the server
// commits to the seed's SHA-256 before the first roll and reveals the seed at
// the end, and a replay of the match's turns on the rules shows that every
// value followed from it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/DiceRandom.h"
#include "rules/MatchState.h"

namespace rules {

// The rules' version, named in an online match's start so that a client
// replays a match on the same rules the server played it by.
inline constexpr const char* kRulesVersion = "1";

// SHA-256 of `bytes`, 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

struct Seed {
    std::array<uint8_t, 32> bytes{};
    bool operator==(const Seed&) const = default;
};
// 64 lower-case hex digits.
std::string seedHex(const Seed& seed);
// The seed of 64 hex digits (either case); nothing for any other text.
std::optional<Seed> seedFromHex(std::string_view hex);
// What the server commits to: SHA-256 of the seed's 32 bytes, in hex.
std::string commitmentOf(const Seed& seed);
// The dice of a match of that seed: its bytes read as four 64-bit
// little-endian words. (An all-zero seed, which the generator cannot run
// from, gives the generator's default state.)
DiceRandom diceFromSeed(const Seed& seed);

// A match's turns as text, two characters a turn: the value ('1'-'6') and the
// piece moved ('0'-'3', or '-' when none could move).
void appendTurn(std::string& history, int value, int piece);

struct Replay {
    bool ok = false;
    int turns = 0;         // turns replayed and found right
    std::string problem;   // empty when ok; else which turn went wrong and how
    MatchState end;        // the match after the turns replayed
};
// Plays `history` on a new match between friends of `seats` with the dice of
// `seed`: every value must be the one the rules draw at that turn and every
// piece one the rules let move with it. `finished`: the history must end the match.
Replay replayHistory(int seats, const Seed& seed, std::string_view history, bool finished);

}  // namespace rules
