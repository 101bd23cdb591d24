#pragma once
// The one source of chance. Its own integer mapping (not <random>'s
// distributions, which differ between standard libraries) keeps a seed
// reproducible on every platform the game builds for.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rt {

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    // Restarts the sequence.
    void reseed(uint64_t seed);
    // Uniform whole number in [minInclusive, maxExclusive); min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform in [0, 1).
    float value();
    uint64_t seed() const { return seed_; }
    // Where the sequence stands: a match keeps it so that it can go on with the same numbers.
    std::array<uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void setState(const std::array<uint64_t, 4>& s) {
        for (int i = 0; i < 4; ++i) s_[i] = s[std::size_t(i)];
    }

private:
    uint64_t next();
    uint64_t seed_ = 1;
    uint64_t s_[4] = {};
};

}  // namespace rt
