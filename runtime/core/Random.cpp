/*
 * Spreads one seed over four state words and steps them with integer arithmetic alone; range() and
 * value() draw from the same sequence, so a draw by either shifts what the other returns next.
 */
#include "core/Random.h"

namespace rt {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    for (auto& s : s_) s = splitmix(x);
}

// xoshiro256**
uint64_t Random::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For a span of 6, UINT64_MAX % 6 is 3, so draws from UINT64_MAX - 3 upwards are thrown back.
    uint64_t r;
    do r = next(); while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

// The 24 bits kept fit a float exactly, so the result stops short of 1.
float Random::value() { return float(next() >> 40) / float(1ull << 24); }

}  // namespace rt
