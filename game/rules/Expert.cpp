#include "rules/Expert.h"

#include <algorithm>
#include <array>

namespace rules {

namespace {

// Far beyond any weighing of a position still in play.
constexpr double kWon = 1e6;
// Weights closer than this are a tie, which the earlier piece takes: sums of
// the same terms in another order may differ in their last bits.
constexpr double kTie = 1e-9;

DieOdds oddsFor(const MatchState& s, int turn) {
    DieOdds odds;
    const int seat = seatOfTurn(s.seats, turn);
    if (!seat) return odds;
    const SeatState& st = s.seatOf(seat);
    bool anyOut = false;
    for (const PieceState& p : st.pieces) anyOut = anyOut || p.out;
    // countRoll's forced six: no piece out and seven values drawn already.
    if (!anyOut && st.rolls >= 7) {
        odds.p[kEntryValue] = 1;
        return odds;
    }
    DieValues values = DieValues::all();
    removeOwnLandings(s, turn, values);
    if (values.count == 0) values = DieValues::all();
    for (int i = 0; i < values.count; ++i) odds.p[values.value[size_t(i)]] = 1.0 / values.count;
    return odds;
}

// A seat that still races: on the board and not all home.
bool racing(const MatchState& s, int seat) { return onBoard(s, seat) && !seatHome(s, seat); }

// One seat's pieces on the track, for the chances of captures.
struct TrackPieces {
    int count = 0;
    std::array<int8_t, kPiecesPerSeat> square{}, score{};
    bool yard = false;  // a piece still in the yard, which a six brings onto the start square
};

class Weighing {
public:
    Weighing(const MatchState& s, int me, const ExpertWeights& w) : s_(s), me_(me), w_(w) {
        for (int seat = 1; seat <= kSeats; ++seat) {
            live_[size_t(seat)] = racing(s, seat);
            if (!live_[size_t(seat)]) continue;
            odds_[size_t(seat)] = oddsFor(s, turnOfSeat(s.seats, seat));
            TrackPieces& t = track_[size_t(seat)];
            for (const PieceState& p : s.seatOf(seat).pieces) {
                if (!p.out) t.yard = true;
                else if (p.score <= kLastTrackScore) {
                    t.square[size_t(t.count)] = int8_t(squareAtScore(seat, p.score));
                    t.score[size_t(t.count++)] = p.score;
                }
            }
        }
    }

    // The position for seat `me_`: its own worth less the others', the leader's most.
    double value() const {
        double own = 0, sum = 0, lead = 0;
        for (int seat = 1; seat <= kSeats; ++seat) {
            if (!onBoard(s_, seat)) continue;
            const double w = worth(seat);
            if (seat == me_) own = w;
            else {
                sum += w;
                lead = std::max(lead, w);
            }
        }
        return own - w_.others * ((1 - w_.leader) * sum + w_.leader * lead * (kSeats - 1));
    }

private:
    // What a seat's pieces are worth, each less the share it may lose to a capture.
    double worth(int seat) const {
        double total = 0;
        for (const PieceState& p : s_.seatOf(seat).pieces) {
            if (!p.out) continue;
            double v = w_.out + w_.step * p.score;
            if (p.home()) v += w_.column + w_.home;
            else if (p.inColumn()) v += w_.column;
            else {
                const int square = squareAtScore(seat, p.score);
                if (isSafe(square)) v += w_.safe;
                else v -= w_.risk * captureChance(seat, square) * v;
            }
            total += v;
        }
        return total;
    }

    // The chance that a piece of `seat` on the ordinary track square `square`
    // is captured before that seat moves again: every other seat racing has
    // one turn, with the values its die can draw and a six's second roll.
    double captureChance(int seat, int square) const {
        double safe = 1;
        for (int by = 1; by <= kSeats; ++by) {
            if (by == seat || !live_[size_t(by)]) continue;
            const TrackPieces& t = track_[size_t(by)];
            bool direct[kDieFaces + 1] = {}, afterSix[kDieFaces + 1] = {};
            for (int k = 0; k < t.count; ++k) {
                const int d = (square - t.square[size_t(k)] + kTrackSquares) % kTrackSquares;
                // A piece turns into its own column after score 50: it never reaches squares past its arm.
                if (d < 1 || t.score[size_t(k)] + d > kLastTrackScore) continue;
                if (d <= kDieFaces) direct[d] = true;
                else if (d <= 2 * kDieFaces) afterSix[d - kDieFaces] = true;
            }
            if (t.yard) {
                const int d = (square - startSquare(by) + kTrackSquares) % kTrackSquares;
                if (d >= 1 && d <= kDieFaces) afterSix[d] = true;
            }
            const DieOdds& o = odds_[size_t(by)];
            double hit = 0, second = 0;
            for (int v = 1; v <= kDieFaces; ++v) {
                if (direct[v]) hit += o.p[v];
                if (afterSix[v]) second += 1.0 / kDieFaces;
            }
            hit += o.p[kEntryValue] * std::min(1.0, second);
            safe *= 1 - std::min(1.0, hit);
        }
        return 1 - safe;
    }

    const MatchState& s_;
    int me_;
    const ExpertWeights& w_;
    std::array<bool, kSeats + 1> live_{};
    std::array<DieOdds, kSeats + 1> odds_{};
    std::array<TrackPieces, kSeats + 1> track_{};
};

class Search {
public:
    Search(int me, const ExpertWeights& w) : me_(me), w_(w) {}

    // The best move of the seat to move and its weight, `depth` rolls of its own deep.
    double best(const MatchState& s, int depth, Move* chosen) const {
        const Candidates c = movablePieces(s, s.turn, s.value);
        if (c.count == 0) {
            if (chosen) *chosen = {};
            MatchState next = s;
            play(next, Move{});
            return leaf(next);
        }
        double top = 0;
        bool first = true;
        for (int i = 0; i < c.count; ++i) {
            const Move m = moveOf(s, c.piece[size_t(i)]);
            // Pieces on one square (or in the yard) move alike: only the first
            // is weighed, so that the pick does not hang on rounding.
            if (sharesWithEarlier(s, c, i)) continue;
            MatchState next = s;
            const Outcome o = play(next, m);
            const double v = o.again && !next.over && depth > 1 ? rollAgain(next, depth - 1) : leaf(next, o.again);
            if (first || v > top + kTie) {
                top = v;
                first = false;
                if (chosen) *chosen = m;
            }
        }
        return top;
    }

private:
    // Candidate `i` stands where an earlier one does: both in the yard, or both out at one score.
    static bool sharesWithEarlier(const MatchState& s, const Candidates& c, int i) {
        const auto& pieces = s.seatOf(seatOfTurn(s.seats, s.turn)).pieces;
        const PieceState& p = pieces[size_t(c.piece[size_t(i)])];
        for (int k = 0; k < i; ++k) {
            const PieceState& q = pieces[size_t(c.piece[size_t(k)])];
            if (p.out == q.out && p.score == q.score) return true;
        }
        return false;
    }

    // The seat rolls again: each value it can draw, as drawValue would draw it, answered by its best move.
    double rollAgain(const MatchState& s, int depth) const {
        const DieOdds odds = oddsFor(s, s.turn);
        double sum = 0;
        for (int v = 1; v <= kDieFaces; ++v) {
            if (odds.p[v] <= 0) continue;
            MatchState next = s;
            ++next.turns;
            countRoll(next.seatOf(seatOfTurn(next.seats, next.turn)));
            next.value = int8_t(v);
            sum += odds.p[v] * best(next, depth, nullptr);
        }
        return sum;
    }

    double leaf(const MatchState& s, bool again = false) const {
        const int seat = seatOfTurn(s.seats, me_);
        if (s.ranked > 0) {
            if (s.ranking[0] == me_) return kWon;
            if (s.over) return -kWon;
        }
        double v = Weighing(s, seat, w_).value();
        if (s.ranked > 0 && s.ranking[0] != me_) v -= kWon / 2;  // another seat finished first
        return again ? v + w_.step * w_.again : v;
    }

    int me_;
    const ExpertWeights& w_;
};

}  // namespace

DieOdds dieOdds(const MatchState& state, int turn) { return oddsFor(state, turn); }

Move expertMove(const MatchState& state, const ExpertWeights& weights) {
    const Candidates c = movablePieces(state, state.turn, state.value);
    if (c.count == 0) return {};
    if (c.count == 1) return moveOf(state, c.piece[0]);
    Move chosen = moveOf(state, c.piece[0]);
    Search(state.turn, weights).best(state, std::max(1, weights.depth), &chosen);
    return chosen;
}

Move levelMove(const MatchState& state, Level level, const Occupancy* occupancy) {
    return level == Level::Expert ? expertMove(state) : computerTurnMove(state, occupancy);
}

}  // namespace rules
