#pragma once
// Positions for the rules tests, built in one expression:
//   Position{}.seats(4).piece(1, 0, 20).on(2, 1, 22).turn(0).value(2)
// Pieces are stamped in the order they are placed, so the one placed first
// on a square is its first piece.
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "rules/Rules.h"

namespace rules::testing {

// A generator state that is neither zero nor alike across seeds.
inline DiceRandom seeded(uint64_t seed) {
    uint64_t x = seed;
    DiceRandom::State st{};
    for (auto& word : st) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        word = z ^ (z >> 31);
    }
    return DiceRandom(st);
}

// The score at which a piece of `seat` stands on track square `square`.
inline int scoreOnSquare(int seat, int square) { return (square - startSquare(seat) + kTrackSquares) % kTrackSquares; }

class Position {
public:
    Position() : s_(newMatch(false, 4, seeded(1))) {}

    // Starts over with `count` seats, every piece in its yard.
    Position& seats(int count) {
        s_ = newMatch(s_.computerMatch, count, s_.random);
        return *this;
    }
    // Starts over as a match against the computer (turn index 0 the player).
    Position& computer(int count) {
        s_ = newMatch(true, count, s_.random);
        return *this;
    }
    // Piece `n` of board seat `seat` out at `score` (0..56).
    Position& piece(int seat, int n, int score) {
        PieceState& p = s_.seatOf(seat).pieces[size_t(n)];
        p.out = true;
        p.score = int8_t(score);
        p.arrival = ++s_.arrivals;
        return *this;
    }
    // Piece `n` of board seat `seat` on track square `square`.
    // A square the seat never reaches (the one before its start) is a mistake in the test.
    Position& on(int seat, int n, int square) {
        const int score = scoreOnSquare(seat, square);
        if (score > kLastTrackScore) throw std::logic_error("seat " + std::to_string(seat) + " never stands on " + std::to_string(square));
        return piece(seat, n, score);
    }
    // Every piece of `seat` in its final box but those listed, which stay where they are.
    Position& homeBut(int seat, std::initializer_list<int> keep = {}) {
        for (int n = 0; n < kPiecesPerSeat; ++n) {
            bool kept = false;
            for (int k : keep) kept = kept || k == n;
            if (!kept) piece(seat, n, kHomeScore);
        }
        return *this;
    }
    // The seat taken out of the match, as removeSeat leaves it.
    Position& removed(int seat) {
        s_.seatOf(seat).removed = true;
        --s_.playing;
        return *this;
    }
    Position& turn(int t) {
        s_.turn = int8_t(t);
        return *this;
    }
    Position& value(int v) {
        s_.value = int8_t(v);
        return *this;
    }
    Position& rolls(int seat, int count) {
        s_.seatOf(seat).rolls = count;
        return *this;
    }
    Position& dice(const DiceRandom& random) {
        s_.random = random;
        return *this;
    }

    MatchState state() const { return s_; }
    operator MatchState() const { return s_; }

private:
    MatchState s_;
};

inline std::string str(PieceId p) {
    return p.valid() ? "seat " + std::to_string(p.seat) + " piece " + std::to_string(p.piece) : "none";
}

}  // namespace rules::testing
