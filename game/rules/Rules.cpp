/*
 * Plays the board game on a plain match value: draws the die, finds and chooses moves, carries
 * them out, ranks the seats and checks the result. A turn runs in a fixed order: prepareTurn skips
 * seats that sit out and draws the value, chooseMove picks a move by the computer's scoring or by
 * asking a person, and play changes the pieces and hands on the turn. Arrival stamps decide which
 * piece came first on a shared square, and so which one is captured. An Occupancy table may run
 * beside the match to save searching the pieces; it must be updated after each move and must match
 * the state before the next one.
 */
#include "rules/Rules.h"

#include <algorithm>
#include <cstdlib>

namespace rules {

namespace {

// The id must be valid(): seat and piece become array indices without a check.
PieceState& pieceAt(MatchState& s, PieceId p) { return s.seatOf(p.seat).pieces[size_t(p.piece)]; }
const PieceState& pieceAt(const MatchState& s, PieceId p) { return s.seatOf(p.seat).pieces[size_t(p.piece)]; }

int seatToMove(const MatchState& s) { return seatOfTurn(s.seats, s.turn); }

bool inPlay(const MatchState& s, int seat) { return seatInPlay(s.seats, seat); }
inline bool seatOnBoard(const MatchState& s, int seat) { return seatInPlay(s.seats, seat) && !s.seatOf(seat).removed; }

// The track square of a piece of `seat` out at `score`, or -1 when it is past the track.
inline int trackSquare(int seat, const PieceState& p) {
    if (!p.out || p.score > kLastTrackScore) return -1;
    const int sq = startSquare(seat) + p.score;
    // One subtraction is enough to wrap: a sum of 59 is square 7.
    return sq >= kTrackSquares ? sq - kTrackSquares : sq;
}

// Asks the predicate once for each square while compiling, so the scoring below only looks up an
// array.
constexpr std::array<bool, kSquares> table(bool (*f)(int)) {
    std::array<bool, kSquares> t{};
    for (int i = 0; i < kSquares; ++i) t[size_t(i)] = f(i);
    return t;
}
constexpr auto kSafe = table([](int i) { return isSafe(i); });
constexpr auto kHomePath = table([](int i) { return isHomePath(i); });

constexpr uint64_t kTrackBits = (uint64_t(1) << kTrackSquares) - 1;

// The track squares from..from+count-1, wrapping past 51 to 0.
constexpr uint64_t ring(int from, int count) {
    if (count <= 0) return 0;
    // The left shift sets the squares up to 51 and the right shift those past the wrap. From 50
    // with count 4, the first gives bits 50 to 53, of which the mask keeps 50 and 51, and the
    // second, a shift by 2, gives bits 0 and 1.
    const uint64_t run = (uint64_t(1) << count) - 1;
    return ((run << from) | (run >> (kTrackSquares - from))) & kTrackBits;
}

constexpr uint64_t maskOf(bool (*f)(int)) {
    uint64_t m = 0;
    for (int i = 0; i < kTrackSquares; ++i)
        if (f(i)) m |= uint64_t(1) << i;
    return m;
}
constexpr uint64_t kSafeBits = maskOf([](int i) { return isSafe(i); });

}  // namespace

// Only kinds, seat counts and the dice are set; pieces start in their yards by default. In a
// computer match turn index 0 is the person, and board seats not in play stay human, which
// fromText relies on.
MatchState newMatch(bool computerMatch, int seats, const DiceRandom& random) {
    MatchState s;
    s.computerMatch = computerMatch;
    s.seats = int8_t(seats);
    s.playing = int8_t(seats);
    s.random = random;
    for (int t = 0; t < turnOrder(seats).count; ++t)
        s.seatOf(seatOfTurn(seats, t)).kind = computerMatch && t != 0 ? SeatKind::Computer : SeatKind::Human;
    return s;
}

int squareOf(const MatchState& s, PieceId p) {
    const PieceState& piece = pieceAt(s, p);
    return piece.out ? squareAtScore(p.seat, piece.score) : yardSquare(p.seat, p.piece);
}

bool onBoard(const MatchState& s, int seat) { return seatOnBoard(s, seat); }

// The earliest arrival wins; on equal stamps the lower seat, then the lower piece number, is kept.
// Pieces of removed seats keep their scores but are passed over here. Without a match the result
// is an id that is not valid().
PieceId firstOn(const MatchState& s, int square, int notSeat) {
    PieceId found;
    uint32_t when = 0;
    const bool track = isTrack(square);
    for (int seat = 1; seat <= kSeats; ++seat) {
        if (seat == notSeat || !seatOnBoard(s, seat)) continue;
        for (int n = 0; n < kPiecesPerSeat; ++n) {
            const PieceId id{int8_t(seat), int8_t(n)};
            const PieceState& p = pieceAt(s, id);
            if (track ? trackSquare(seat, p) != square : squareOf(s, id) != square) continue;
            if (!found.valid() || p.arrival < when) {
                found = id;
                when = p.arrival;
            }
        }
    }
    return found;
}

bool seatHome(const MatchState& s, int seat) {
    for (const PieceState& p : s.seatOf(seat).pieces)
        if (!p.home()) return false;
    return true;
}

DieValues DieValues::all() { return {kDieFaces, {1, 2, 3, 4, 5, 6}}; }

bool DieValues::has(int v) const {
    for (int i = 0; i < count; ++i)
        if (value[size_t(i)] == v) return true;
    return false;
}

// Closes the gap in place and keeps the order of the rest. drawValue picks by index, so another
// order would turn the same seed into other dice. A value that is not in the set changes nothing.
void DieValues::erase(int v) {
    int out = 0;
    for (int i = 0; i < count; ++i)
        if (value[size_t(i)] != v) value[size_t(out++)] = value[size_t(i)];
    count = int8_t(out);
}

void removeOwnLandings(const MatchState& s, int turn, DieValues& values) {
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat) return;
    // Every pair of pieces out on the track: the difference of their scores is
    // the value that would carry the one behind onto the one ahead, left out
    // unless the one ahead stands on a safe square. Equal scores leave out nothing.
    const auto& pieces = s.seatOf(seat).pieces;
    int onTrack = 0;
    for (const PieceState& p : pieces) onTrack += p.out && p.score <= kLastTrackScore;
    // A landing on an own piece needs two pieces on the track.
    if (onTrack < 2) return;
    for (int i = 0; i < kPiecesPerSeat; ++i) {
        const PieceState& a = pieces[size_t(i)];
        if (!a.out || a.score > kLastTrackScore) continue;
        for (int j = i + 1; j < kPiecesPerSeat; ++j) {
            const PieceState& b = pieces[size_t(j)];
            if (!b.out || b.score > kLastTrackScore || a.score == b.score) continue;
            const PieceState& ahead = a.score > b.score ? a : b;
            // Scores 10 and 14 give 4, so a 4 is left out. Two pairs may give the same difference,
            // as 3, 5 and 7 do with 2; the second erase then finds nothing.
            const int diff = std::abs(a.score - b.score);
            if (diff > kDieFaces || kSafe[size_t(trackSquare(seat, ahead))]) continue;
            values.erase(diff);
        }
    }
}

// Returns true when this value must be a six: no piece is out and seven values have been counted,
// so a seat that never gets out has its eighth value forced. The counter also runs while pieces
// are out, so a seat whose last piece is captured after seven or more values gets its six on the
// next draw. A finished piece counts as out.
bool countRoll(SeatState& seat) {
    bool anyOut = false;
    for (const PieceState& p : seat.pieces) anyOut = anyOut || p.out;
    if (anyOut || seat.rolls < 7) {
        ++seat.rolls;
        return false;
    }
    seat.rolls = 0;
    return true;
}

int drawValue(MatchState& s, bool keepValue, DieValues* considered) {
    DieValues values = DieValues::all();
    removeOwnLandings(s, s.turn, values);
    // Scores such as 10, 11, 14 and 16 differ by 1, 2, 3, 4, 5 and 6 across their pairs and can
    // empty the set.
    if (values.count == 0) values = DieValues::all();  // never leave the draw without a value
    if (considered) *considered = values;
    if (!keepValue) s.value = values.value[size_t(s.random.range(0, values.count))];
    // Counted after the draw and also when the value is kept, so the generator is used in the same
    // way whether or not the six is forced. Forcing needs every piece in the yard, when no value
    // was left out, so it never brings back an excluded six.
    if (countRoll(s.seatOf(seatToMove(s)))) s.value = kEntryValue;
    return s.value;
}

// A computer match ends with the first seat home, so no seat there has to wait finished while
// others play on.
bool sitsOut(const MatchState& s, int turn) {
    if (s.computerMatch) return false;
    const int seat = seatOfTurn(s.seats, turn);
    return s.seatOf(seat).removed || seatHome(s, seat);
}

Candidates movablePieces(const MatchState& s, int turn, int value) {
    Candidates c;
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat) return c;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        const PieceState& p = s.seatOf(seat).pieces[size_t(k)];
        // The final box needs the exact value: from score 52 a 4 fits and a 5 does not. A finished
        // piece fits no value.
        const bool fits = p.out && p.score + value <= kHomeScore;
        if (value == kEntryValue ? !p.out || fits : fits) c.piece[size_t(c.count++)] = int8_t(k);
    }
    return c;
}

// Movable pieces on one square are interchangeable, so the first stands for them all. The result
// -1 means either that nothing can move or that there is a real choice; chooseMove tells them
// apart by the count.
int automaticPiece(const MatchState& s, int turn, const Candidates& c) {
    if (c.count == 0) return -1;
    if (c.count == 1) return c.piece[0];
    const int seat = seatOfTurn(s.seats, turn);
    const int first = squareOf(s, {int8_t(seat), c.piece[0]});
    for (int i = 1; i < c.count; ++i)
        if (squareOf(s, {int8_t(seat), c.piece[size_t(i)]}) != first) return -1;
    return c.piece[0];
}

Move moveOf(const MatchState& s, int piece) {
    const PieceState& p = s.seatOf(seatToMove(s)).pieces[size_t(piece)];
    return {p.out ? MoveKind::Walk : MoveKind::Enter, int8_t(piece)};
}

// Must be asked before the move is played, since it counts on from the piece's present score. A
// pass gives an empty path.
Path pathOf(const MatchState& s, PieceId p, Move move, int value) {
    Path path;
    if (move.kind == MoveKind::Enter) {
        path.square[0] = int8_t(startSquare(p.seat));
        path.count = 1;
    } else if (move.kind == MoveKind::Walk) {
        const int score = pieceAt(s, p).score;
        for (int k = 1; k <= value && score + k <= kHomeScore; ++k) path.square[size_t(path.count++)] = int8_t(squareAtScore(p.seat, score + k));
    }
    return path;
}

// The mover must already stand on its landing square. Its own seat is left out of the search, so a
// stack of its own pieces is no victim.
PieceId captureBy(const MatchState& s, PieceId mover) {
    const int square = squareOf(s, mover);
    // Only the track is shared: another seat never enters a home column or a final box.
    if (!isTrack(square) || isSafe(square)) return {};
    return firstOn(s, square, mover.seat);
}

namespace {

// `others`: the track squares whose first piece is another seat's.
int scoreOf(const MatchState& s, uint64_t others, PieceId id, int d, ScoreFlags& flags) {
    // The flags are shared by all candidates of one evaluation: after a capture or a home run has
    // been found, every later score is 0.
    if (flags.killing || flags.win) return 0;
    const PieceState& p = pieceAt(s, id);
    if (p.home()) return -9;
    const int sc = p.score, b = squareOf(s, id);
    // The landing square as the computer sees it: (b + d) mod 52 even for a
    // piece in its home column, whose real landing is further up the column.
    const int L = (b + d) % kTrackSquares;
    const uint64_t landing = uint64_t(1) << L;
    int v = 0;
    // A piece in its column is excluded because its L is not where it would really land.
    if ((others & landing) && !kSafe[size_t(L)] && !p.inColumn()) {
        v = 6;
        flags.killing = true;
    }
    if (sc + d > kHomeScore) return -7;
    // The home run counts only where L carries the mark, and L is taken mod 52:
    // the same step up a column scores for some colours and not for others.
    if (sc + d >= kFirstColumnScore && sc + d < kHomeScore && kHomePath[size_t(L)]) {
        v += 4;
        flags.win = true;
    }
    bool landsSafe = false;
    if (kSafe[size_t(L)] && sc > 0) {  // a piece on its start square gets nothing for a safe landing
        v += 3;
        landsSafe = true;
    }
    // Targets ahead: other seats' pieces first on the ordinary squares from the
    // landing on, as far as six beyond it and no further than score 49.
    if (!kSafe[size_t(b)] && !landsSafe && sc + d <= 49)
        v += __builtin_popcountll(ring(L, std::min(6, 49 - sc - d) + 1) & others & ~kSafeBits);
    // Threats behind: another seat's piece k squares before the landing costs k.
    if (!flags.killing && !flags.win && !landsSafe && sc + d <= 49) {
        // Covers the six squares before the landing and the landing itself, which costs 0. For L =
        // 2 the ring starts at 48, and a piece on 50 costs (2 - 50 + 52) % 52 = 4.
        uint64_t behind = ring((L + kTrackSquares - 6) % kTrackSquares, 7) & others;
        while (behind) {
            const int sq = __builtin_ctzll(behind);
            // Clears the lowest set bit, so the loop takes each square once.
            behind &= behind - 1;
            v -= (L - sq + kTrackSquares) % kTrackSquares;
        }
    }
    // A piece that has left its start square gets one point more.
    return v + (sc > 0 ? 1 : 0);
}

}  // namespace

// Pieces are added in order of arrival because add() appends: the first entry of each square's
// list must be its earliest piece.
Occupancy::Occupancy(const MatchState& s) {
    std::array<std::pair<uint32_t, PieceId>, kPieces> onTrack;
    int n = 0;
    for (int seat = 1; seat <= kSeats; ++seat) {
        if (!seatOnBoard(s, seat)) continue;
        for (int k = 0; k < kPiecesPerSeat; ++k)
            if (trackSquare(seat, s.seatOf(seat).pieces[size_t(k)]) >= 0)
                onTrack[size_t(n++)] = {s.seatOf(seat).pieces[size_t(k)].arrival, PieceId{int8_t(seat), int8_t(k)}};
    }
    std::sort(onTrack.begin(), onTrack.begin() + n, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < n; ++i) add(squareOf(s, onTrack[size_t(i)].second), onTrack[size_t(i)].second);
}

// Repeats on the table what play did to the match, so it must be called once for each outcome,
// after play. It follows moves only: a table built before removeSeat still lists that seat's
// pieces.
void Occupancy::apply(const Outcome& o) {
    if (o.move.kind == MoveKind::Pass) return;
    // The captured piece stood where the mover ended; it arrived there first.
    if (o.captured.valid()) remove(o.to, o.captured);
    // Yard, column and final squares are not kept in the table, hence the tests on both ends of
    // the move.
    if (isTrack(o.from)) remove(o.from, o.piece);
    if (isTrack(o.to)) add(o.to, o.piece);
}

// Goes by the first piece only: a square where this seat arrived first is not included, even with
// another seat's piece behind it.
uint64_t Occupancy::others(int seat) const { return taken_ & ~first_[size_t(seat)]; }

// Unlike others(), looks past this seat's own pieces, so it also finds a victim that stands behind
// one of them.
PieceId Occupancy::firstOther(int square, int seat) const {
    for (int i = 0; i < count_[size_t(square)]; ++i)
        if (on_[size_t(square)][size_t(i)].seat != seat) return on_[size_t(square)][size_t(i)];
    return {};
}

// Moves the later entries down one by one, which keeps the list in order of arrival. A piece that
// is not listed leaves the square unchanged.
void Occupancy::remove(int square, PieceId p) {
    auto& list = on_[size_t(square)];
    uint8_t& n = count_[size_t(square)];
    int at = 0;
    while (at < n && !(list[size_t(at)] == p)) ++at;
    if (at == n) return;
    for (; at + 1 < n; ++at) list[size_t(at)] = list[size_t(at + 1)];
    --n;
    refresh(square);
}

// Appending is right only for the newest arrival on the square.
void Occupancy::add(int square, PieceId p) {
    on_[size_t(square)][size_t(count_[size_t(square)]++)] = p;
    refresh(square);
}

// Rebuilds the square's bits from its list: it is cleared for all seats, then marked taken and
// given to the seat of its first piece, so no two seats hold it.
void Occupancy::refresh(int square) {
    const uint64_t bit = uint64_t(1) << square;
    for (uint64_t& f : first_) f &= ~bit;
    taken_ &= ~bit;
    if (count_[size_t(square)] == 0) return;
    taken_ |= bit;
    first_[size_t(on_[size_t(square)][0].seat)] |= bit;
}

int candidateScore(const MatchState& s, PieceId id, int d, ScoreFlags& flags) { return scoreOf(s, Occupancy(s).others(id.seat), id, d, flags); }

// Unlike movablePieces, yard pieces are left out even for a six; computerMove brings those out
// before any pick is looked at.
Candidates computerCandidates(const MatchState& s, int turn, int d) {
    Candidates c;
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat) return c;
    for (int k = 0; k < kPiecesPerSeat; ++k) {
        const PieceState& p = s.seatOf(seat).pieces[size_t(k)];
        if (p.out && !p.home() && p.score + d <= kHomeScore) c.piece[size_t(c.count++)] = int8_t(k);
    }
    return c;
}

int bestCandidate(const MatchState& s, int turn, const Candidates& c, int d, ScoreFlags& flags, const Occupancy* occupancy) {
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat || c.count == 0) return 0;
    const uint64_t others = occupancy ? occupancy->others(seat) : Occupancy(s).others(seat);
    // Threats can push a score below -10, since six threatened distances cost up to 21. Such a
    // score never replaces the first candidate.
    int best = -10, chosen = c.piece[0];
    for (int i = 0; i < c.count; ++i) {
        const int e = scoreOf(s, others, {int8_t(seat), c.piece[size_t(i)]}, d, flags);
        // Strictly greater, so on equal scores the lower piece number stays.
        if (e > best) {
            chosen = c.piece[size_t(i)];
            // The best is scored a second time, and once this evaluation has set
            // a flag that second score is 0: no later candidate can beat it.
            best = flags.killing || flags.win ? 0 : e;
        }
    }
    return chosen;
}

// The result is 0 both for piece 0 and for no candidate at all; computerMove checks the piece
// again and passes when it cannot walk.
int computerPiece(const MatchState& s, int turn, int d, const Occupancy* occupancy) {
    const Candidates c = computerCandidates(s, turn, d);
    if (c.count == 0) return 0;
    if (c.count == 1) return c.piece[0];
    ScoreFlags flags;
    return bestCandidate(s, turn, c, d, flags, occupancy);
}

Move computerMove(const MatchState& s, int turn, int piece, int number) {
    const int seat = seatOfTurn(s.seats, turn);
    const auto& pieces = s.seatOf(seat).pieces;
    // A six with a piece in the yard always enters the lowest numbered one, whatever `piece` says.
    // Callers pass -1 to ask for just this; if no entry is possible, the range test below turns -1
    // into a pass.
    if (number == kEntryValue)
        for (int k = 0; k < kPiecesPerSeat; ++k)
            if (!pieces[size_t(k)].out) return {MoveKind::Enter, int8_t(k)};
    bool anyOut = false, anyCanMove = false;
    for (const PieceState& p : pieces) {
        anyOut = anyOut || p.out;
        anyCanMove = anyCanMove || (p.out && p.score + number <= kHomeScore);
    }
    if (!anyOut || (number != kEntryValue && !anyCanMove)) return {};
    if (piece < 0 || piece >= kPiecesPerSeat) return {};
    const PieceState& chosen = pieces[size_t(piece)];
    if (chosen.out && chosen.score + number <= kHomeScore) return {MoveKind::Walk, int8_t(piece)};
    return {};
}

// Gives the piece number where computerTurnMove gives the move; -1 means that nothing can move.
int computerChoice(const MatchState& s) {
    const int t = s.turn, value = s.value;
    if (value == kEntryValue) {
        const Move entry = computerMove(s, t, -1, value);
        if (entry.kind == MoveKind::Enter) return entry.piece;
    }
    const Move m = computerMove(s, t, computerPiece(s, t, value), value);
    if (m.kind != MoveKind::Pass) return m.piece;
    const Candidates c = movablePieces(s, t, value);
    return c.count ? c.piece[0] : -1;
}

namespace {

// `occupancy`, when given, is the state's before the mover arrived.
Closing closeMove(const MatchState& s, PieceId mover, const Occupancy* occupancy) {
    Closing c;
    // Both ways find the same victim: the table does not hold the mover on this square yet, and
    // captureBy leaves out the mover's whole seat.
    auto victimOf = [&] {
        if (!occupancy) return captureBy(s, mover);
        const int square = squareOf(s, mover);
        return isTrack(square) && !isSafe(square) ? occupancy->firstOther(square, mover.seat) : PieceId{};
    };
    // The cases exclude one another in this order: a piece reaching its final box earns another
    // turn unless it was the seat's last, then a capture earns one, then a six.
    if (pieceAt(s, mover).home()) {
        c.finished = true;
        c.again = !seatHome(s, mover.seat);
    } else if (PieceId victim = victimOf(); victim.valid()) {
        c.captured = victim;
        c.again = true;
    } else {
        c.again = s.value == kEntryValue;
    }
    return c;
}

}  // namespace

Closing closingOf(const MatchState& s, PieceId mover) { return closeMove(s, mover, nullptr); }

// Returns true only when the match is over. It ranks the seat at `turn`, so play calls it before
// the turn moves on. With four friends, `playing` falls to 3, 2 and 1, and the third finisher ends
// the match.
bool recordFinish(MatchState& s) {
    if (!seatHome(s, seatToMove(s))) return false;
    if (s.computerMatch) {
        s.ranking[0] = s.turn;
        s.ranked = 1;
        s.over = true;
        return true;
    }
    --s.playing;
    s.ranking[size_t(s.ranked++)] = s.turn;
    if (s.playing != 1) return false;
    completeRanking(s);
    s.over = true;
    return true;
}

// Appends the seats not yet listed in turn order, removed ones included: with 2 and 0 ranked out
// of four, 1 and 3 follow.
void completeRanking(MatchState& s) {
    for (int t = 0; t < s.seats; ++t) {
        bool listed = false;
        for (int r = 0; r < s.ranked; ++r) listed = listed || s.ranking[size_t(r)] == t;
        if (!listed && s.ranked < kSeats) s.ranking[size_t(s.ranked++)] = int8_t(t);
    }
}

// The remainder keeps the dividend's sign: from turn index 0 this gives -1,
// which the hand-over's +1 brings back to 0.
void stepBack(MatchState& s) { s.turn = int8_t((s.turn - 1) % s.seats); }

// Moves on by one index without looking at the seat; prepareTurn skips those that sit out.
void nextSeat(MatchState& s) { s.turn = int8_t(s.turn + 1 >= s.seats ? 0 : s.turn + 1); }

bool removalPassesTurn(const MatchState& s, int turn) {
    return s.turn == turn && !seatHome(s, seatOfTurn(s.seats, turn));
}

// Does nothing for a match that is over or a seat already removed or ranked, so `playing` drops
// once per seat. The pieces keep their scores; the `removed` mark alone takes them off the board.
// With two seats the first removal ends the match.
Removal removeSeat(MatchState& s, int turn) {
    Removal r;
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat || s.seatOf(seat).removed || s.over) return r;
    // A seat that has finished has left the race already: it is not counted out twice.
    for (int k = 0; k < s.ranked; ++k)
        if (s.ranking[size_t(k)] == turn) return r;
    r.passTurn = removalPassesTurn(s, turn);
    s.seatOf(seat).removed = true;
    --s.playing;
    if (s.playing <= 1) {
        // The last seat playing has no one to race: everyone is ranked as at
        // any end of a local match.
        completeRanking(s);
        s.over = true;
        r.over = true;
        r.passTurn = false;
        return r;
    }
    if (r.passTurn) nextSeat(s);
    return r;
}

bool prepareTurn(MatchState& s) {
    for (int skipped = 0; sitsOut(s, s.turn); ++skipped) {
        // After as many steps as there are seats, each has been asked, and the match is left
        // without a new turn or draw.
        if (skipped >= s.seats) return false;
        nextSeat(s);
    }
    // Each successful call counts a turn and draws, so one play must follow it before the next
    // call.
    ++s.turns;
    drawValue(s);
    return true;
}

bool computerToMove(const MatchState& s) { return s.computerMatch && s.turn != 0; }

// Checks no rule itself: the move must be one the choosing functions gave for this state and
// value, and a given table must show the board before the move.
Outcome play(MatchState& s, Move move, const Occupancy* occupancy) {
    Outcome o;
    o.move = move;
    const int seat = seatToMove(s);
    if (move.kind != MoveKind::Pass) {
        ++s.moves;
        const PieceId id{int8_t(seat), move.piece};
        PieceState& p = pieceAt(s, id);
        o.piece = id;
        // Read before the piece changes, since the square follows from its state.
        o.from = int8_t(squareOf(s, id));
        if (move.kind == MoveKind::Enter) {
            p.out = true;
            p.score = 0;
        } else {
            p.score = int8_t(p.score + s.value);
        }
        // A fresh stamp makes the mover the latest on its square, behind the pieces already there.
        p.arrival = ++s.arrivals;
        o.to = int8_t(squareOf(s, id));
        const Closing c = closeMove(s, id, occupancy);
        o.finished = c.finished;
        o.again = c.again;
        // Returns before the hand-over, so `turn` stays at the seat whose finish ended the match.
        if (c.finished && recordFinish(s)) {
            o.over = true;
            o.again = false;
            return o;
        }
        if (c.captured.valid()) {
            PieceState& q = pieceAt(s, c.captured);
            q.out = false;
            q.score = 0;
            q.arrival = ++s.arrivals;
            ++s.captures;
            o.captured = c.captured;
        }
    }
    // Another turn is a step back and a step on: index 2 goes to 1 and back to 2, and 0 goes
    // through -1.
    if (o.again) stepBack(s);
    nextSeat(s);
    return o;
}

Move computerTurnMove(const MatchState& s, const Occupancy* occupancy) {
    // A six with a piece in the yard brings it out whatever the computer
    // would pick: the pick, which changes nothing, is not worked out.
    if (s.value == kEntryValue) {
        const Move entry = computerMove(s, s.turn, -1, s.value);
        if (entry.kind == MoveKind::Enter) return entry;
    }
    return computerMove(s, s.turn, computerPiece(s, s.turn, s.value, occupancy), s.value);
}

// People are asked only when their movable pieces stand on different squares.
Move chooseMove(const MatchState& s, Chooser& people, const Occupancy* occupancy) {
    if (computerToMove(s)) return computerTurnMove(s, occupancy);
    const Candidates c = movablePieces(s, s.turn, s.value);
    int piece = automaticPiece(s, s.turn, c);
    if (c.count > 0 && piece < 0) piece = people.choose(s, c);
    return piece >= 0 ? moveOf(s, piece) : Move{};
}

bool playTurn(MatchState& s, Chooser& people, Outcome* outcome, Occupancy* occupancy) {
    if (!prepareTurn(s)) return false;
    // The table is read for the choice and the capture while it still shows the old board, and
    // updated afterwards; applying first would already have taken the victim off.
    const Outcome o = play(s, chooseMove(s, people, occupancy), occupancy);
    if (occupancy) occupancy->apply(o);
    if (outcome) *outcome = o;
    return true;
}

// Gives the first problem found, or an empty string. The seat count and ranges are tested first
// because the later tests build on them.
std::string checkState(const MatchState& s) {
    if (!validSeatCount(s.seats)) return "a seat count of " + std::to_string(s.seats);
    if (s.turn < -1 || s.turn >= s.seats) return "turn index " + std::to_string(s.turn) + " of " + std::to_string(s.seats);
    if (s.value < 1 || s.value > kDieFaces) return "a value of " + std::to_string(s.value) + " in play";
    if (s.playing < 0 || s.playing > s.seats) return std::to_string(s.playing) + " seats playing of " + std::to_string(s.seats);
    if (s.ranked < 0 || s.ranked > s.seats) return std::to_string(s.ranked) + " seats ranked of " + std::to_string(s.seats);
    for (int r = 0; r < s.ranked; ++r) {
        if (s.ranking[size_t(r)] < 0 || s.ranking[size_t(r)] >= s.seats) return "a ranking entry out of range";
        for (int q = 0; q < r; ++q)
            if (s.ranking[size_t(q)] == s.ranking[size_t(r)]) return "a seat ranked twice";
    }
    for (int seat = 1; seat <= kSeats; ++seat) {
        const SeatState& st = s.seatOf(seat);
        if (st.rolls < 0) return "a negative roll counter";
        for (int n = 0; n < kPiecesPerSeat; ++n) {
            const PieceState& p = st.pieces[size_t(n)];
            auto who = [&] { return "seat " + std::to_string(seat) + " piece " + std::to_string(n); };
            if (p.score < 0 || p.score > kHomeScore) return who() + " has score " + std::to_string(p.score);
            if (!p.out && p.score != 0) return who() + " is in its yard with a score";
            if (!inPlay(s, seat) && (p.out || st.removed)) return who() + " moved but its seat is not in play";
            // New stamps count on from `arrivals`: with the counter at 12, a piece stamped 15
            // would seem to arrive later than the next mover, stamped 13, and the order on a
            // shared square would be wrong.
            if (p.arrival > s.arrivals) return who() + " arrived after the last arrival";
        }
    }
    return {};
}

// `before` must be the state after the draw and before play, since its value is the one the move
// is measured by.
std::string checkOutcome(const MatchState& before, const Outcome& o, const MatchState& after) {
    if (o.move.kind == MoveKind::Pass) {
        if (o.captured.valid() || o.finished) return "a pass moved something";
        return {};
    }
    const PieceState& was = pieceAt(before, o.piece);
    const PieceState& now = pieceAt(after, o.piece);
    if (was.home()) return "a finished piece moved";
    if (o.move.kind == MoveKind::Enter) {
        if (was.out || before.value != kEntryValue) return "a piece came out without a six, or was already out";
        if (o.to != startSquare(o.piece.seat)) return "a piece came out elsewhere than on its start square";
    } else {
        if (!was.out) return "a piece in its yard walked";
        if (was.score + before.value > kHomeScore) return "a piece walked past its final box";
        if (now.score != was.score + before.value) return "a piece did not walk the value";
    }
    if (o.captured.valid()) {
        if (o.captured.seat == o.piece.seat) return "a piece captured one of its own seat";
        if (isSafe(o.to)) return "a capture on a safe square";
        // Measured in `before`, because in `after` the captured piece is back in its yard.
        if (squareOf(before, o.captured) != o.to) return "a capture of a piece elsewhere than on the mover's square";
        if (pieceAt(after, o.captured).out) return "a captured piece stayed out";
    }
    return {};
}

}  // namespace rules
