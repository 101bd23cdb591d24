#pragma once
// The dice's source of chance, kept in the match so that a match put back
// after a crash, or run by a server, rolls exactly the dice it would have
// rolled. It draws the same sequence as the game's own generator for the same
// state (xoshiro256** with rejection to a range), so a match started from the
// game's generator goes on with its numbers.
#include <array>
#include <cstdint>

namespace rules {

class DiceRandom {
public:
    using State = std::array<uint64_t, 4>;
    DiceRandom() = default;
    explicit DiceRandom(const State& s) : s_(s) {}
    // Uniform whole number in [minInclusive, maxExclusive); min when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
        // The die's spans, with the divisions worked out by the compiler: the
        // same numbers as the general case, several times faster.
        switch (span) {
            case 1: return minInclusive + int(below<1>());
            case 2: return minInclusive + int(below<2>());
            case 3: return minInclusive + int(below<3>());
            case 4: return minInclusive + int(below<4>());
            case 5: return minInclusive + int(below<5>());
            case 6: return minInclusive + int(below<6>());
            default: break;
        }
        const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t r;
        do r = next(); while (r >= limit);
        return int(int64_t(minInclusive) + int64_t(r % span));
    }
    const State& state() const { return s_; }
    bool operator==(const DiceRandom&) const = default;

private:
    // Uniform in [0, span), by rejection, as range() does for any span.
    template <uint64_t span>
    uint64_t below() {
        constexpr uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        uint64_t r;
        do r = next(); while (r >= limit);
        return r % span;
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    State s_{1, 2, 3, 4};
};

}  // namespace rules
