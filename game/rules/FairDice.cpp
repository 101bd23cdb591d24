/*
 * Ties a match's dice to a seed and checks a recorded match by playing it again. The seed's raw
 * bytes feed both the commitment hash and the dice generator, and the history gains two characters
 * a turn, the value and the piece. The replay starts a new match on the seed's dice and lets the
 * rules decide whose turn it is and what is drawn, so the history is only compared with them. It
 * therefore holds only with the same seat count, seed and rules.
 */
#include "rules/FairDice.h"

#include "rules/Rules.h"
#include "rules/Sha256.h"

namespace rules {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

template <size_t N>
std::string hexOf(const std::array<uint8_t, N>& bytes) {
    std::string out;
    out.reserve(2 * N);
    for (uint8_t b : bytes) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A character of the history as it stands in a message, readable whatever it is.
std::string shown(char c) {
    if (c >= 0x21 && c <= 0x7e) return std::string("'") + c + "'";
    const auto b = uint8_t(c);
    return std::string("byte 0x") + kHexDigits[b >> 4] + kHexDigits[b & 15];
}

// Candidates 0, 2 and 3 give "0, 2 and 3", and two of them "0 and 2"; no candidates give an empty
// string.
std::string listOf(const Candidates& c) {
    std::string out;
    for (int i = 0; i < c.count; ++i) {
        if (i > 0) out += i + 1 == c.count ? " and " : ", ";
        out += std::to_string(c.piece[size_t(i)]);
    }
    return out;
}

bool holds(const Candidates& c, int piece) {
    for (int i = 0; i < c.count; ++i)
        if (c.piece[size_t(i)] == piece) return true;
    return false;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) { return hexOf(Sha256::of(bytes)); }

std::string seedHex(const Seed& seed) { return hexOf(seed.bytes); }

std::optional<Seed> seedFromHex(std::string_view hex) {
    Seed seed;
    // The exact length is settled first, so the loop's indexes stay inside the text.
    if (hex.size() != 2 * seed.bytes.size()) return std::nullopt;
    for (size_t i = 0; i < seed.bytes.size(); ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        seed.bytes[i] = uint8_t(hi << 4 | lo);
    }
    return seed;
}

std::string commitmentOf(const Seed& seed) {
    // The hash is over the raw bytes, not their hex text: whoever checks a commitment from the hex
    // must decode it first.
    return sha256Hex(std::string_view(reinterpret_cast<const char*>(seed.bytes.data()), seed.bytes.size()));
}

DiceRandom diceFromSeed(const Seed& seed) {
    DiceRandom::State state{};
    // Lowest byte first: bytes 01 02 followed by six zeros make the word 0x0201. Another order
    // would give the same seed other dice, and histories already written would no longer replay.
    for (size_t w = 0; w < state.size(); ++w)
        for (size_t k = 0; k < 8; ++k) state[w] |= uint64_t(seed.bytes[8 * w + k]) << (8 * k);
    // xoshiro never leaves the all-zero state: it would draw the same value forever.
    if (state == DiceRandom::State{}) return DiceRandom();
    return DiceRandom(state);
}

// A six moving piece 2 adds "62", a three that moves nothing adds "3-"; every negative piece
// counts as a pass.
void appendTurn(std::string& history, int value, int piece) {
    // Anything out of range is written as '?', which no replay takes.
    history += value >= 1 && value <= kDieFaces ? char('0' + value) : '?';
    history += piece < 0 ? '-' : piece < kPiecesPerSeat ? char('0' + piece) : '?';
}

// Only a history that passes to its end sets `ok`; an empty one does too, unless `finished` asks
// for a match that is over.
Replay replayHistory(int seats, const Seed& seed, std::string_view history, bool finished) {
    Replay r;
    if (!validSeatCount(seats)) {
        r.problem = "a match of " + std::to_string(seats) + " seats: the rules play 2 to 4";
        return r;
    }
    r.end = newMatch(false, seats, diceFromSeed(seed));
    // Each turn is played on a copy: a refused turn leaves `end` as the last right one left it.
    auto refuse = [&](const std::string& what) {
        // `turns` counts the turns accepted so far, so the one at fault is the next: after three
        // right turns it is turn 4.
        r.problem = "turn " + std::to_string(r.turns + 1) + ": " + what;
        return r;
    };
    for (size_t at = 0; at < history.size(); at += 2) {
        if (r.end.over) return refuse("the match was over after turn " + std::to_string(r.turns) + ", yet the history goes on");
        // Tested before the pair is read, since the second character would lie past the end.
        // Earlier turns are still played, so in "623" a fault in "62" is reported first.
        if (at + 1 == history.size())
            return refuse("only half a turn: the history has an odd length (" + std::to_string(history.size()) + " characters)");
        const char valueChar = history[at], pieceChar = history[at + 1];
        if (valueChar < '1' || valueChar > '0' + kDieFaces) return refuse(shown(valueChar) + " is no value (1 to 6)");
        if (pieceChar != '-' && (pieceChar < '0' || pieceChar >= '0' + kPiecesPerSeat))
            return refuse(shown(pieceChar) + " is no piece (0 to 3, or - for none)");
        const int value = valueChar - '0', piece = pieceChar == '-' ? -1 : pieceChar - '0';

        MatchState s = r.end;
        if (!prepareTurn(s)) return refuse("no seat can take a turn, yet the match is not over");
        if (std::string bad = checkState(s); !bad.empty()) return refuse("the rules reached a state they cannot: " + bad);
        if (s.value != value)
            return refuse("the dice drew " + std::to_string(s.value) + ", the history says " + std::to_string(value));
        const Candidates c = movablePieces(s, s.turn, s.value);
        // Both uses make sure that at least one piece can move, so the list is never empty.
        auto movers = [&] { return (c.count == 1 ? "piece " : "pieces ") + listOf(c); };
        if (piece < 0 && c.count > 0) return refuse("a pass, but " + movers() + " could move with " + std::to_string(value));
        if (piece >= 0 && !holds(c, piece))
            return refuse("piece " + std::to_string(piece) + " may not move with " + std::to_string(value) +
                          (c.count == 0 ? " (none can)" : " (only " + movers() + ")"));
        // Kept from after the draw and before the move, as checkOutcome compares the two sides of
        // the move.
        const MatchState before = s;
        const Outcome o = play(s, piece < 0 ? Move{} : moveOf(s, piece));
        if (std::string bad = checkState(s); !bad.empty()) return refuse("the rules reached a state they cannot: " + bad);
        if (std::string bad = checkOutcome(before, o, s); !bad.empty()) return refuse("the rules made a move they forbid: " + bad);
        // Taken over only after every check, together with the advanced dice that the next turn
        // draws from.
        r.end = s;
        ++r.turns;
    }
    if (finished && !r.end.over) return refuse("missing: the history stops before the match's end");
    r.ok = true;
    return r;
}

}  // namespace rules
