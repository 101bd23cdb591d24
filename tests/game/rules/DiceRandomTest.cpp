// The match's dice draw what the game's own generator draws from the same
// state, so a match begun with the game's numbers goes on with them.
#include <gtest/gtest.h>

#include <climits>

#include "core/Random.h"
#include "rules/DiceRandom.h"

namespace {

struct Range {
    int min, max;
};
// Dice, pieces, a range of one, empty and reversed ones, a span that makes
// rejection likely, and the widest spans.
constexpr Range kRanges[] = {{0, 6}, {1, 7}, {0, 4}, {3, 4}, {5, 5}, {9, 2}, {-3, 10}, {0, (1 << 30) + 1}, {INT_MIN, INT_MAX}, {-1000000000, 1000000000}};

TEST(DiceRandom, DrawsWhatTheGamesGeneratorDrawsFromTheSameState) {
    for (uint64_t seed : {0ull, 1ull, 2ull, 42ull, 2026ull, 0xffffffffffffffffull}) {
        for (uint64_t k = 0; k < 200; ++k) {
            rt::Random game(seed + k * 0x9e3779b97f4a7c15ull);
            rules::DiceRandom dice(game.state());
            for (int draw = 0; draw < 20; ++draw)
                for (const Range& r : kRanges)
                    ASSERT_EQ(dice.range(r.min, r.max), game.range(r.min, r.max))
                        << "seed " << game.seed() << " draw " << draw << " range " << r.min << ", " << r.max;
            ASSERT_EQ(dice.state(), game.state());
        }
    }
}

// Mid-sequence, and back: either side takes the other's state and both go on alike.
TEST(DiceRandom, EitherSideGoesOnFromTheOthersState) {
    rt::Random game(7);
    for (int k = 0; k < 13; ++k) game.value();
    rules::DiceRandom dice(game.state());
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(dice.range(0, 6), game.range(0, 6)) << k;

    rt::Random resumed(99);
    resumed.setState(dice.state());
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(resumed.range(1, 53), dice.range(1, 53)) << k;

    // The draws are a real sequence, not one value over and over.
    int seen[6] = {};
    for (int k = 0; k < 600; ++k) ++seen[dice.range(0, 6)];
    for (int face = 0; face < 6; ++face) EXPECT_GT(seen[face], 50) << face;
}

}  // namespace
