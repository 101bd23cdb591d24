// A match as one line of text: every match the rules reach comes back exactly,
// and a line that is not such a match is refused with what is wrong with it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Position.h"
#include "rules/MatchText.h"

namespace {

using namespace rules;
using rules::testing::seeded;

// A person who always takes the first piece offered.
struct FirstPiece : Chooser {
    // With no chance in the choice, the match that played() returns depends only on its mode,
    // seats, turns and seed.
    int choose(const MatchState&, const Candidates& c) override { return c.piece[0]; }
};

MatchState played(bool computer, int seats, int turns, uint64_t seed) {
    MatchState s = newMatch(computer, seats, seeded(seed));
    FirstPiece people;
    // A match that ends before `turns` is returned as it ended, so callers that need one under way
    // must check `over` themselves.
    for (int t = 0; t < turns && !s.over; ++t) EXPECT_TRUE(playTurn(s, people));
    return s;
}

// A local match of four played until a seat has finished, then one of the
// others taken out: a ranking and a removed seat in one state.
MatchState rankedAndRemoved() {
    MatchState s = newMatch(false, 4, seeded(31));
    FirstPiece people;
    for (int t = 0; s.ranked == 0 && t < 20000; ++t) EXPECT_TRUE(playTurn(s, people));
    EXPECT_EQ(s.ranked, 1);
    // The ranking holds turn indexes, so this is the seat after the finisher, going round from 3
    // to 0. It can never be the finisher itself.
    removeSeat(s, (s.ranking[0] + 1) % 4);
    EXPECT_FALSE(s.over);
    // Four seats less the finisher and the removed one.
    EXPECT_EQ(s.playing, 2);
    return s;
}

std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Reading with >> drops the blanks, however many there are. A doubled blank can therefore not
    // come from the fields themselves and has to be put into one, as the "0 " case below does.
    for (std::string f; in >> f;) out.push_back(f);
    return out;
}
std::string joined(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : " ") + f;
    return out;
}

TEST(MatchText, EveryMatchTheRulesReachComesBackExactly) {
    struct Case {
        std::string name;
        MatchState state;
    };
    std::vector<Case> cases = {{"a fresh local match of four", newMatch(false, 4, seeded(1))},
                               {"a fresh match against two computers", newMatch(true, 3, seeded(2))}};
    for (bool computer : {false, true})
        for (int seats = kMinSeats; seats <= kMaxSeats; ++seats)
            for (int turns : {9, 120}) {
                const std::string name = std::string(computer ? "computer" : "local") + ", " + std::to_string(seats) +
                                         " seats, after " + std::to_string(turns) + " turns";
                // The seed differs from case to case: three seats against computers after 120
                // turns gives 300 + 120 + 1 = 421.
                cases.push_back({name, played(computer, seats, turns, uint64_t(100 * seats + turns + computer))});
            }
    cases.push_back({"a finisher ranked and a seat removed", rankedAndRemoved()});
    MatchState again = played(false, 3, 30, 7);
    // Leaves the turn index at -1, below the ordinary range of 0 to seats - 1. Both the check and
    // the text must take it.
    stepBack(again);
    cases.push_back({"a seat to roll again (turn index -1)", again});
    // The widest numbers each field holds, where a signed or narrow reading would break.
    MatchState wide = played(false, 4, 40, 8);
    // The first and last words have their top bit set and would not fit a signed 64-bit number. A
    // single word of 0 is allowed; only four of them together are refused.
    wide.random = DiceRandom({UINT64_MAX, 0, 1, uint64_t(1) << 63});
    // Raised together with the piece's arrival below: checkState refuses a piece that arrived
    // after the last arrival, so the piece's number alone would make the state unsound.
    wide.arrivals = UINT32_MAX;
    wide.seatOf(1).pieces[0] = {3, true, UINT32_MAX};
    wide.turns = wide.moves = wide.captures = INT32_MAX;
    wide.seatOf(2).rolls = INT32_MAX;
    cases.push_back({"the widest counters and dice words", wide});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure the case, the hand-widened one included, is a sound match; otherwise a
        // refusal by fromText would say nothing about the text.
        ASSERT_EQ(checkState(c.state), "");
        const std::string text = toText(c.state);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        std::string why;
        const std::optional<MatchState> back = fromText(text, &why);
        ASSERT_TRUE(back.has_value()) << why << "\n" << text;
        EXPECT_TRUE(*back == c.state) << text << "\n" << toText(*back);
        EXPECT_EQ(why, "");
    }
}

TEST(MatchText, ALineThatIsNoMatchIsRefusedWithItsReason) {
    const MatchState base = played(false, 4, 25, 12);
    ASSERT_FALSE(base.over);
    const std::string good = toText(base);
    // The unaltered line is taken, so each refusal below comes from the one change made to it.
    ASSERT_TRUE(fromText(good).has_value());
    const std::vector<std::string> fields = fieldsOf(good);
    // Field positions in a line: the fixed fields, the four dice words, then
    // per seat its kind, removal and rolls followed by each piece's score, place, arrival.
    constexpr size_t kTurnsField = 13, kFirstWord = 16, kFirstSeat = 20, kPerSeat = 15;
    // Seats count from 1, pieces and parts from 0. A seat's 15 fields are its own three and three
    // for each of four pieces: the arrival of seat 2's piece 1 is field 20 + 15 + 3 + 3 + 2 = 43.
    auto pieceField = [](int seat, int n, int part) { return kFirstSeat + kPerSeat * size_t(seat - 1) + 3 + 3 * size_t(n) + size_t(part); };
    // Changes the written line, which allows texts that no MatchState could hold, such as letters
    // or a number past 64 bits. at() throws if the position lies outside the line.
    auto editField = [&](size_t at, const std::string& to) {
        std::vector<std::string> f = fields;
        f.at(at) = to;
        return joined(f);
    };
    // Changes the match and writes it again. This relies on toText writing an unsound state as it
    // stands, so that fromText is the one to refuse it.
    auto editState = [&](const std::function<void(MatchState&)>& edit) {
        MatchState s = base;
        edit(s);
        return toText(s);
    };
    // A piece still in its yard in the base match, for the yard case.
    int yardSeat = 0, yardPiece = 0;
    // Seat 0 stands for "not found", which works because seats start at 1. Setting yardSeat ends
    // both loops, so the first yard piece is kept.
    for (int seat = 1; seat <= kSeats && !yardSeat; ++seat)
        for (int n = 0; n < kPiecesPerSeat && !yardSeat; ++n)
            if (!base.seatOf(seat).pieces[size_t(n)].out) yardSeat = seat, yardPiece = n;
    ASSERT_NE(yardSeat, 0);

    struct Case {
        const char* name;
        std::string line;
        const char* reason;  // a part of the reason given
    };
    // The last field of a line is the arrival of the last seat's last piece, which is why that is
    // the reason expected for this case.
    std::vector<std::string> missing = fields;
    missing.pop_back();
    // The two turn cases differ: index 4 is too high for any match, while index 2 would be right
    // with three or four seats and is only wrong once the seat count is known to be 2.
    const Case cases[] = {
        {"an empty line", "", "the format"},
        {"another format's number", editField(0, "2"), "the format"},
        {"a score past the final box", editState([](MatchState& s) { s.seatOf(1).pieces[0] = {57, true, 1}; }), "a piece's score"},
        {"five seats", editField(2, "5"), "the seat count"},
        {"turn index 4 of 4", editField(3, "4"), "the turn"},
        {"turn index 2 of 2", editState([](MatchState& s) { s = newMatch(false, 2, s.random); s.turn = 2; }), "turn index 2 of 2"},
        {"a value of 0", editField(4, "0"), "the value"},
        {"a number after the match", good + " 7", "more than a match"},
        {"a blank after the match", good + " ", "more than a match"},
        {"two blanks between fields", editField(1, "0 "), "the seat count"},
        {"its last field missing", joined(missing), "a piece's arrival"},
        {"letters for a number", editField(kTurnsField, "many"), "the turns"},
        {"letters after a number", editField(kTurnsField, "12a"), "the turns"},
        {"a negative count", editField(kTurnsField, "-1"), "the turns"},
        {"a dice word past 64 bits", editField(kFirstWord, "18446744073709551616"), "the dice"},
        {"a negative dice word", editField(kFirstWord + 1, "-1"), "the dice"},
        {"dice that would draw zeros for ever", editState([](MatchState& s) { s.random = DiceRandom({0, 0, 0, 0}); }), "the dice have no state"},
        {"a computer seat in a local match", editState([](MatchState& s) { s.seatOf(2).kind = SeatKind::Computer; }),
         "a seat's kind does not fit the mode"},
        {"a person at a computer's seat",
         editState([](MatchState& s) { s = newMatch(true, 3, s.random); s.seatOf(3).kind = SeatKind::Human; }),
         "a seat's kind does not fit the mode"},
        {"a computer at a seat out of play",
         editState([](MatchState& s) { s = newMatch(true, 2, s.random); s.seatOf(2).kind = SeatKind::Computer; }),
         "a seat's kind does not fit the mode"},
        {"a piece in its yard with a score", editField(pieceField(yardSeat, yardPiece, 0), "5"), "in its yard with a score"},
        {"an arrival after the last one", editField(pieceField(yardSeat, yardPiece, 2), std::to_string(base.arrivals + 1)),
         "after the last arrival"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared anew for each line, so the reason of an earlier case cannot satisfy the check
        // below.
        std::string why;
        EXPECT_FALSE(fromText(c.line, &why).has_value()) << c.line;
        EXPECT_NE(why.find(c.reason), std::string::npos) << "reason given: '" << why << "'";
    }
}

}  // namespace
