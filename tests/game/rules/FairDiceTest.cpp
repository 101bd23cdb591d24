// Dice anyone can check: the hash the server commits with, the seed as text,
// the dice a seed gives, and the replay that must take every real match and
// refuse every altered one at the turn where it was altered.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/FairDice.h"
#include "rules/Rules.h"
#include "rules/Sha256.h"

namespace {

using namespace rules;

// Bytes that run through every value, high ones too (a sign slip shows there).
std::string pattern(size_t n) {
    // The multiplier 37 is odd, so 256 bytes in a row take each value once. The first ones are 11,
    // 48, 85 and 122, or 0b, 30, 55 and 7a in hex.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char(uint8_t(i * 37 + 11));
    return s;
}

// --- SHA-256 ------------------------------------------------------------------------

TEST(Sha256, PublishedVectors) {
    // The "448 bits" text is 56 bytes long. With the 0x80 byte and the eight-byte length it needs
    // 65 bytes, one more than a block, so its padding runs into a second block.
    const struct {
        const char* name;
        std::string text;
        const char* digest;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.text), c.digest) << c.name;
}

// Lengths either side of where the padding needs a second block (55/56) and of
// the block edges, as sha256sum gives them for pattern(n); and the same digest
// however the bytes are fed.
TEST(Sha256, PaddingEdgesAndPiecewiseFeeding) {
    // Padding takes at least nine bytes. 55 + 9 = 64 just fills one block and 119 + 9 = 128 just
    // fills two, so 56 and 120 are the lengths that each need one block more.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {1, "e7cf46a078fed4fafd0b5e3aff144802b853f8ae459a4f0c14add3314b7cc3a6"},
        {55, "2900465fcb533e05a158fd2b3be0e5e3b03740d83060aa3580e0d98a96bf2384"},
        {56, "31454ff48ef36af2f08fd511bdc37d9d5855ac23e992e5ff5445cb6b7674a674"},
        {57, "bcc0a5d3791b985b7550e04ca660a6c63a589ba1edd2283c8e110e5b515df124"},
        {63, "5f6401b96532c36de4e65beec0409b69b1d181864c8009b7a04f43e5d56350d1"},
        {64, "94eb5de4943613fd048dc93393ab06877405faa39c11f53e9386083339833e7e"},
        {65, "fc518669b6eb4b4dd91827ecacef86689c725bd5bab888fd3b26dbb196eec954"},
        {111, "aeca4f5a02aead30b044df2ce00b97f2f4874c25352eaa1916a1831819dcc3dd"},
        {112, "cec7a189fcea0a38f025f11208b1bd2b12ec291ff00ec5448a325c5c8db0c7ac"},
        {119, "b0dc41b1a384e2f1203f0351b38fbeaafceef577ce1191d5bfc25da39f721eae"},
        {120, "5df24dd802ac26132ce608dcb5f09841eef039ee0f152acf98d26d17fe4e88e6"},
        {127, "0fe729ff19257bd6fec853acc2ea355f6b34b58e6c0f684c3e188fcdfcd9baae"},
        {128, "0aedd4856f8eba0963627336ad5144a9a7dbe12498e6066f0165fc97d8ddee4c"},
        {129, "4f1757ae4bffbae86d775b831765b75af154d52f7deaa46dd378051a2d3ad57f"},
        {1000, "57799de80e3dd6e2ac4d40c41a150d1662f7f87d0d994776a2fdc37c39b0ea4e"},
    };
    for (const auto& c : cases) {
        const std::string bytes = pattern(c.length);
        ASSERT_EQ(sha256Hex(bytes), c.digest) << c.length << " bytes";
        const Sha256::Digest whole = Sha256::of(bytes);
        // One hasher serves every split, so finish() must also leave it ready for a new message.
        // Otherwise the digest at split 1 would still carry what was fed at split 0.
        Sha256 h;
        // The split runs from 0 up to and including the length, so an empty first part and an
        // empty second part are both fed. Neither may change the digest.
        for (size_t split = 0; split <= bytes.size(); ++split) {
            const std::string_view v(bytes);
            ASSERT_EQ(h.update(v.substr(0, split)).update(v.substr(split)).finish(), whole) << c.length << " bytes split at " << split;
        }
        // Feeding single bytes fills each block piece by piece, which takes the partly filled
        // buffer over every block edge. It starts from the state that the last finish() above left
        // behind.
        for (char b : bytes) h.update(std::string_view(&b, 1));
        EXPECT_EQ(h.finish(), whole) << c.length << " bytes one at a time";
    }
}

// --- The seed ------------------------------------------------------------------------

Seed patternSeed() {
    // These are the first 32 bytes of pattern(), the ones HexRoundTripAndRefusals spells out in
    // hex. The cast to uint8_t keeps values of 128 and up right where char is signed.
    Seed s;
    const std::string p = pattern(32);
    for (size_t i = 0; i < 32; ++i) s.bytes[i] = uint8_t(p[i]);
    return s;
}

TEST(Seed, HexRoundTripAndRefusals) {
    const Seed seed = patternSeed();
    // Byte i is (i * 37 + 11) mod 256 in two digits, high digit first: byte 0 is 11, written 0b,
    // and byte 31 is 1158 mod 256 = 134, written 86.
    const std::string hex = "0b30557a9fc4e90e33587da2c7ec11365b80a5caef14395e83a8cdf2173c6186";
    EXPECT_EQ(seedHex(seed), hex);
    EXPECT_EQ(seedFromHex(hex), seed);
    // Capital digits are read as well, though seedHex writes small ones, so a seed's text must be
    // compared as a Seed and not as a string.
    EXPECT_EQ(seedFromHex("0B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186"), seed);
    EXPECT_EQ(seedHex(Seed{}), std::string(64, '0'));

    // Apart from the four cases of wrong length, each text still has 64 characters. A check of the
    // length alone would let those through, so each one tests the reading of the digits.
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"empty", ""},
        {"one digit short", hex.substr(1)},
        {"one digit over", hex + "0"},
        {"a byte over", hex + "00"},
        {"a letter past f", "g" + hex.substr(1)},
        {"a letter past F", hex.substr(0, 63) + "G"},
        {"a space", hex.substr(0, 31) + " " + hex.substr(32)},
        {"a 0x prefix", "0x" + hex.substr(2)},
        {"a NUL", hex.substr(0, 10) + std::string(1, '\0') + hex.substr(11)},
        {"a byte past ASCII", hex.substr(0, 20) + "\xc3" + hex.substr(21)},
    };
    for (const auto& r : refused) EXPECT_FALSE(seedFromHex(r.text).has_value()) << r.name;
}

// The bytes as four little-endian words; the commitment hashes the 32 bytes, not their hex.
TEST(Seed, DiceAndCommitmentFromTheBytes) {
    // Every byte differs from the others, so a swapped byte or word shows. Byte 0 is the lowest of
    // the first word, and bytes 0 to 7 therefore read 0x0706050403020100.
    Seed counting;
    for (size_t i = 0; i < 32; ++i) counting.bytes[i] = uint8_t(i);
    EXPECT_EQ(diceFromSeed(counting).state(),
              (DiceRandom::State{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull, 0x1716151413121110ull, 0x1f1e1d1c1b1a1918ull}));
    EXPECT_EQ(commitmentOf(counting), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");

    // Byte 31 is the top byte of the fourth word, so 0x80 there sets bit 63 alone. A shift done in
    // a narrower or signed type would lose the bit or spread it into others.
    Seed lastByte;
    lastByte.bytes[31] = 0x80;
    EXPECT_EQ(diceFromSeed(lastByte).state(), (DiceRandom::State{0, 0, 0, 0x8000000000000000ull}));

    EXPECT_EQ(diceFromSeed(Seed{}).state(), DiceRandom().state());
    EXPECT_EQ(commitmentOf(Seed{}), "66687aadf862bd776c8fc18b8e9f8e20089714856ee233b3902a591d0d5f2925");
}

// --- Whole matches and their replay ---------------------------------------------------

struct Turn {
    int value;
    // Taken after the roll and before the move. The alterations below search it for a turn, and
    // for a piece, that the rules must refuse.
    Candidates candidates;
    int piece;
    bool computerEntry;  // the computer's six brought out a piece where it could have walked
};
// The history has two characters a turn: the value's digit, then the piece's digit or '-' for a
// pass. `after` has one entry more than `turns`, since after[0] is the match before its first
// roll.
struct Played {
    int seats;
    Seed seed;
    std::string history;
    std::vector<Turn> turns;
    std::vector<MatchState> after;  // after[k]: the match after k turns
};

bool holds(const Candidates& c, int piece) {
    // Only the first `count` entries are candidates; what lies in the array behind them must not
    // be read as pieces.
    for (int i = 0; i < c.count; ++i)
        if (c.piece[size_t(i)] == piece) return true;
    return false;
}

// A match between friends as the server plays it: every fourth turn the
// computer's pick (which may bring out a yard piece instead), the others a
// candidate that shifts from turn to turn.
Played playMatch(int seats) {
    // The hash of a short text gives 64 hex digits, which seedFromHex takes, so the dereference
    // has a value. Each seat count gets a seed of its own, the same on every run.
    Played m{seats, *seedFromHex(sha256Hex("a match of " + std::to_string(seats) + " seats")), {}, {}, {}};
    MatchState s = newMatch(false, seats, diceFromSeed(m.seed));
    m.after.push_back(s);
    for (int k = 0; !s.over; ++k) {
        // The bound stops a match that never ends. It throws because gtest's ASSERT macros return
        // without a value, which a function that returns a Played cannot do.
        if (k > 5000 || !prepareTurn(s)) throw std::logic_error("the match did not end");
        const Candidates c = movablePieces(s, s.turn, s.value);
        Move move;
        // On turns 0, 4, 8 and so on the computer's move is taken as it comes. On the others, a
        // turn without candidates leaves `move` at its default, the pass.
        if (k % 4 == 0) {
            move = computerMove(s, s.turn, computerPiece(s, s.turn, s.value), s.value);
        } else if (c.count > 0) {
            // With k = 3, turn index 1 and three candidates this is 16 % 3 = 1, the second
            // candidate. The remainder stays below count, and the branch above it has made sure
            // that count is not 0.
            move = moveOf(s, c.piece[size_t((k * 5 + s.turn) % c.count)]);
        }
        // The turn and its two characters are written down before play() moves the match on. The
        // state pushed afterwards is thus the one that follows this turn.
        m.turns.push_back({s.value, c, move.piece, k % 4 == 0 && move.kind == MoveKind::Enter && c.count > 1});
        appendTurn(m.history, s.value, move.piece);
        play(s, move);
        m.after.push_back(s);
    }
    return m;
}

const std::vector<Played>& matches() {
    // Built at the first call and then shared by both Replay tests. An exception from playMatch
    // therefore comes up inside the test that asked, not before main() has started.
    static const std::vector<Played> all = {playMatch(2), playMatch(3), playMatch(4)};
    return all;
}

TEST(Replay, TakesWholeMatchesOfEverySeatCount) {
    for (const Played& m : matches()) {
        SCOPED_TRACE(std::to_string(m.seats) + " seats");
        int computerEntries = 0;
        for (const Turn& t : m.turns) computerEntries += t.computerEntry;
        ASSERT_GT(computerEntries, 0) << "the computer never brought out a piece where it could have walked";
        // A complete history passes with either flag. The flag only matters for one that stops
        // early, which is refused as finished and taken as a match under way.
        for (bool finished : {true, false}) {
            const Replay r = replayHistory(m.seats, m.seed, m.history, finished);
            EXPECT_TRUE(r.ok) << r.problem;
            EXPECT_EQ(r.problem, "");
            EXPECT_EQ(r.turns, int(m.turns.size()));
            EXPECT_TRUE(r.end == m.after.back());
            EXPECT_TRUE(r.end.over);
        }
        // A match under way is checked as far as it has gone.
        const size_t half = m.turns.size() / 2;
        // Two characters a turn make 2 * half a cut between turns: of 301 turns, half is 150, the
        // first 300 characters are replayed, and the end must be after[150].
        const Replay part = replayHistory(m.seats, m.seed, std::string_view(m.history).substr(0, 2 * half), false);
        EXPECT_TRUE(part.ok) << part.problem;
        EXPECT_EQ(part.turns, int(half));
        EXPECT_TRUE(part.end == m.after[half]);
    }
}

struct Altered {
    std::string history;
    Seed seed;
    // Set to false for an extra turn and for half a turn, which must be refused even when the
    // history does not claim to be complete.
    bool finished = true;
    int turn;              // 1-based, the one that must be named
    std::string fragment;  // what the problem must say about it
};

// The first turn index from `from` on that `pred` takes; -1 when none.
int firstTurn(const Played& m, size_t from, const std::function<bool(const Turn&)>& pred) {
    // The result counts from 0, while the problems name turns from 1; at() does the conversion.
    for (size_t i = from; i < m.turns.size(); ++i)
        if (pred(m.turns[i])) return int(i);
    return -1;
}

// Offset 0 is the turn's value and 1 its piece. For i = 3 and offset 1 the character at index 7 is
// replaced and turn 4 must be named. The check for -1 has to come before that write.
Altered at(const Played& m, int i, size_t offset, char c, std::string fragment) {
    Altered a{m.history, m.seed, true, i + 1, std::move(fragment)};
    if (i < 0) throw std::logic_error("no turn to alter");
    a.history[2 * size_t(i) + offset] = c;
    return a;
}

TEST(Replay, RefusesEveryAlterationAtItsTurn) {
    const struct {
        const char* name;
        std::function<Altered(const Played&)> alter;
    } cases[] = {
        {"a value changed",
         [](const Played& m) {
             // The next face, with 6 going round to 1, so the altered character is still a proper
             // value. Only the comparison with the dice can refuse it.
             const int i = int(m.turns.size() / 2), v = m.turns[size_t(i)].value, other = v % kDieFaces + 1;
             return at(m, i, 0, char('0' + other),
                       "the dice drew " + std::to_string(v) + ", the history says " + std::to_string(other));
         }},
        {"a piece that cannot move while others can",
         [](const Played& m) {
             // One to three candidates leave at least one piece that cannot move while another
             // can. The search for p then ends on it: with candidates 0 and 1 it stops at 2.
             const int i = firstTurn(m, m.turns.size() / 3, [](const Turn& t) { return t.candidates.count > 0 && t.candidates.count < 4; });
             int p = 0;
             while (i >= 0 && holds(m.turns[size_t(i)].candidates, p)) ++p;
             // The arguments are worked out before at() can throw for a missing turn, so the index
             // must be guarded here as well.
             return at(m, i, 1, char('0' + p), "piece " + std::to_string(p) + " may not move with " +
                                                   std::to_string(i >= 0 ? m.turns[size_t(i)].value : 0));
         }},
        {"a piece where none can move",
         [](const Played& m) {
             const int i = firstTurn(m, 0, [](const Turn& t) { return t.candidates.count == 0; });
             return at(m, i, 1, '2', "(none can)");
         }},
        {"a pass where a piece could move",
         [](const Played& m) {
             const int i = firstTurn(m, m.turns.size() / 2, [](const Turn& t) { return t.candidates.count > 0; });
             return at(m, i, 1, '-', "a pass, but");
         }},
        {"a value that is no die's", [](const Played& m) { return at(m, int(m.turns.size() / 3), 0, '7', "'7' is no value"); }},
        {"a piece past the last", [](const Played& m) { return at(m, int(m.turns.size() / 4), 1, '4', "'4' is no piece"); }},
        {"a byte that is no character", [](const Played& m) { return at(m, 3, 1, '\n', "byte 0x0a is no piece"); }},
        {"the last turn left out",
         [](const Played& m) {
             // Without its last two characters the history is well formed and each turn in it is
             // right. The turn named is the first one it lacks, which is the match's last.
             return Altered{m.history.substr(0, m.history.size() - 2), m.seed, true, int(m.turns.size()), "stops before the match's end"};
         }},
        {"a turn after the end",
         [](const Played& m) {
             return Altered{m.history + "1-", m.seed, false, int(m.turns.size()) + 1, "the match was over after turn " + std::to_string(m.turns.size())};
         }},
        {"half a last turn",
         [](const Played& m) {
             return Altered{m.history.substr(0, m.history.size() - 1), m.seed, false, int(m.turns.size()), "odd length"};
         }},
        {"another seed",
         [](const Played& m) {
             // The first seed a byte away whose first draw differs from the history's.
             for (size_t b = 0; b < 32; ++b) {
                 // Copied afresh from the match's seed each time, so exactly one bit differs. One
                 // such seed may still draw the same first value, and then the refusal would come
                 // later than turn 1; hence the search.
                 Seed other = m.seed;
                 other.bytes[b] ^= 1;
                 MatchState s = newMatch(false, m.seats, diceFromSeed(other));
                 prepareTurn(s);
                 if (s.value != m.turns[0].value)
                     return Altered{m.history, other, true, 1,
                                    "the dice drew " + std::to_string(s.value) + ", the history says " + std::to_string(m.turns[0].value)};
             }
             throw std::logic_error("every seed a byte away draws the same first value");
         }},
    };
    for (const Played& m : matches()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(m.seats) + " seats, " + c.name);
            const Altered a = c.alter(m);
            const Replay r = replayHistory(m.seats, a.seed, a.history, a.finished);
            EXPECT_FALSE(r.ok);
            // The colon and blank belong to the comparison; without them "turn 1" would also
            // accept a problem that names turn 12.
            const std::string named = "turn " + std::to_string(a.turn) + ": ";
            EXPECT_EQ(r.problem.substr(0, named.size()), named) << r.problem;
            EXPECT_NE(r.problem.find(a.fragment), std::string::npos) << r.problem;
            // The turns before the altered one stand as they were played (with
            // another seed: none, the match as that seed begins it).
            EXPECT_EQ(r.turns, a.turn - 1);
            // The states in `after` were saved before the next roll, so the replay must give back
            // the match without the draw of the turn it refused.
            EXPECT_TRUE(r.end == (a.seed == m.seed ? m.after[size_t(a.turn - 1)] : newMatch(false, m.seats, diceFromSeed(a.seed))));
        }
    }
}

}  // namespace
