/*
 * Writes a match as one line of decimal numbers and reads such a line back. Writer and reader
 * share no table of fields: they agree only because both walk the match in the same order, so a
 * field added to one needs the same place in the other. Reading has two stages: a small reader
 * takes the numbers one by one and remembers the first failure, then the filled match is checked
 * as a whole, ending with the rules' own state check. A match comes back only when both stages
 * pass.
 */
#include "rules/MatchText.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "rules/Rules.h"

namespace rules {

namespace {

// The reader accepts only this number in first place. A changed field order needs another value
// here, or older lines would be read into the wrong fields.
constexpr long long kFormat = 1;

// Whole numbers separated by single spaces, each in a field's range.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    // The next number, which must lie in [lo, hi].
    long long next(long long lo, long long hi, const char* what) {
        // Once a number has failed, later calls return at once, so fromText can read every field
        // without testing each; the values read are then thrown away.
        if (!why_.empty()) return lo;
        // strtoll would skip leading blanks and take a plus sign; testing the first character
        // refuses a doubled space or "+5".
        if (at_ >= text_.size() || !(text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9'))) return fail(what);
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        // strtoll reports overflow through errno and never clears it, so an old error would be
        // taken for this number's.
        errno = 0;
        const long long v = std::strtoll(start, &end, 10);
        if (errno || end == start || v < lo || v > hi) return fail(what);
        at_ += size_t(end - start);
        // Steps over the separator too. A blank at the very end passes here and is caught by
        // finished().
        if (at_ < text_.size() && text_[at_++] != ' ') return fail(what);
        return v;
    }
    // A 64-bit word of the generator.
    uint64_t word(const char* what) {
        if (!why_.empty()) return 0;
        // No minus is let through: strtoull would accept "-1" and wrap it to the largest 64-bit
        // value.
        if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return uint64_t(fail(what));
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(start, &end, 10);
        if (errno || end == start) return uint64_t(fail(what));
        at_ += size_t(end - start);
        if (at_ < text_.size() && text_[at_++] != ' ') return uint64_t(fail(what));
        return uint64_t(v);
    }
    // Everything read, and nothing after the last number, not even a blank.
    bool finished() const { return why_.empty() && at_ == text_.size() && !text_.empty() && text_.back() != ' '; }
    const std::string& why() const { return why_; }

private:
    long long fail(const char* what) {
        if (why_.empty()) why_ = std::string(what) + " is missing or out of range";
        return 0;
    }
    // Held by reference: the text must outlive the reader.
    const std::string& text_;
    size_t at_ = 0;
    std::string why_;
};

}  // namespace

std::string toText(const MatchState& s) {
    // Kept at every hand-over of a match: one string, grown once.
    std::string out;
    out.reserve(640);
    // A 64-bit number takes at most 20 characters, sign included, so 24 are enough.
    auto put = [&out](auto v) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
        out += ' ';
    };
    for (long long v : {kFormat, (long long)s.computerMatch, (long long)s.seats, (long long)s.turn, (long long)s.value,
                        (long long)s.playing, (long long)s.ranked, (long long)s.over})
        put(v);
    for (int8_t r : s.ranking) put(int(r));
    put(s.arrivals);
    put(s.turns);
    put(s.moves);
    put(s.captures);
    for (uint64_t w : s.random.state()) put(w);
    for (const SeatState& seat : s.seat) {
        put(int(seat.kind));
        put(int(seat.removed));
        put(seat.rolls);
        for (const PieceState& p : seat.pieces) {
            put(int(p.score));
            put(int(p.out));
            put(p.arrival);
        }
    }
    // Drops the blank after the last number, which finished() would refuse.
    out.pop_back();
    return out;
}

std::optional<MatchState> fromText(const std::string& text, std::string* why) {
    Reader r(text);
    MatchState s;
    r.next(kFormat, kFormat, "the format");
    s.computerMatch = r.next(0, 1, "the mode");
    s.seats = int8_t(r.next(kMinSeats, kMaxSeats, "the seat count"));
    // The range fits the largest match; checkState narrows it to the seat count read, so index 3
    // in a match of two seats is refused there.
    s.turn = int8_t(r.next(-1, kMaxSeats - 1, "the turn"));
    s.value = int8_t(r.next(1, kDieFaces, "the value"));
    s.playing = int8_t(r.next(0, kMaxSeats, "the seats playing"));
    s.ranked = int8_t(r.next(0, kMaxSeats, "the seats ranked"));
    s.over = r.next(0, 1, "the end");
    for (int8_t& k : s.ranking) k = int8_t(r.next(0, kMaxSeats - 1, "a rank"));
    constexpr long long kCount = 1LL << 31;
    s.arrivals = uint32_t(r.next(0, UINT32_MAX, "the arrivals"));
    s.turns = int32_t(r.next(0, kCount - 1, "the turns"));
    s.moves = int32_t(r.next(0, kCount - 1, "the moves"));
    s.captures = int32_t(r.next(0, kCount - 1, "the captures"));
    DiceRandom::State words{};
    for (uint64_t& w : words) w = r.word("the dice");
    s.random = DiceRandom(words);
    for (SeatState& seat : s.seat) {
        seat.kind = SeatKind(r.next(0, 1, "a seat's kind"));
        seat.removed = r.next(0, 1, "a seat's removal");
        seat.rolls = int32_t(r.next(0, kCount - 1, "a seat's rolls"));
        for (PieceState& p : seat.pieces) {
            p.score = int8_t(r.next(0, kHomeScore, "a piece's score"));
            p.out = r.next(0, 1, "a piece's place");
            p.arrival = uint32_t(r.next(0, UINT32_MAX, "a piece's arrival"));
        }
    }
    std::string problem = r.why();
    if (problem.empty() && !r.finished()) problem = "there is more than a match";
    if (problem.empty()) {
        bool zeroWords = true;
        for (uint64_t w : words) zeroWords = zeroWords && w == 0;
        if (zeroWords) problem = "the dice have no state";  // the generator would draw zeros for ever
    }
    if (problem.empty())
        for (int seat = 1; seat <= kSeats && problem.empty(); ++seat) {
            // Seats with no turn index above 0 must be human, which is how newMatch leaves them.
            const int t = turnOfSeat(s.seats, seat);
            const SeatKind kind = s.computerMatch && t > 0 ? SeatKind::Computer : SeatKind::Human;
            if (s.seatOf(seat).kind != kind) problem = "a seat's kind does not fit the mode";
        }
    if (problem.empty()) problem = checkState(s);
    if (!problem.empty()) {
        if (why) *why = problem;
        return std::nullopt;
    }
    return s;
}

}  // namespace rules
