// The speed of a match, through autoplay: every speed plays the same matches,
// each in its share of the time.
#include <gtest/gtest.h>

#include "Autoplay.h"
#include "LudoTesting.h"
#include "session/GameObj.h"

namespace {

std::vector<autoplay::MatchResult> playAt(int speed, const std::string& mode, int seats, uint64_t seed) {
    ludo::testing::TestGame game({.seed = seed});
    game.runtime().log().setQuiet(true);
    GameObj::gameSpeed = speed;
    autoplay::Options o;
    o.mode = mode;
    o.seats = seats;
    o.colour = "BLUE";
    o.matches = 2;
    o.seed = seed;
    o.reportSpeed = true;
    std::vector<autoplay::MatchResult> played;
    EXPECT_TRUE(autoplay::run(game.runtime(), o, [&](const autoplay::MatchResult& r) { played.push_back(r); }));
    GameObj::gameSpeed = 1;
    return played;
}

// The match's own time: what it took, less what it stood waiting for the
// taps of the seats autoplay plays (one frame each, the player's time).
double ownSeconds(const autoplay::MatchResult& r) { return r.unscaledSeconds - r.playerSeconds; }

TEST(Speed, EverySpeedPlaysTheSameMatchesInItsShareOfTheTime) {
    struct Case { const char* mode; int seats; uint64_t seed; };
    const Case cases[] = {{"computer", 4, 1}, {"computer", 4, 2}, {"computer", 2, 3}, {"local", 3, 4}};
    for (const Case& c : cases) {
        const std::vector<autoplay::MatchResult> base = playAt(1, c.mode, c.seats, c.seed);
        ASSERT_EQ(base.size(), 2u);
        for (int speed : {2, 4}) {
            const std::vector<autoplay::MatchResult> fast = playAt(speed, c.mode, c.seats, c.seed);
            ASSERT_EQ(fast.size(), base.size()) << c.mode << " seed " << c.seed << " at " << speed;
            for (size_t m = 0; m < base.size(); ++m) {
                const autoplay::MatchResult &a = base[m], &b = fast[m];
                const std::string what = std::string(c.mode) + " " + std::to_string(c.seats) + " seed " + std::to_string(c.seed) +
                                         " match " + std::to_string(m) + " at " + std::to_string(speed);
                EXPECT_EQ(b.speed, speed) << what;
                EXPECT_EQ(b.finishingOrder, a.finishingOrder) << what;
                EXPECT_EQ(b.turns, a.turns) << what;
                EXPECT_EQ(b.moves, a.moves) << what;
                EXPECT_EQ(b.captures, a.captures) << what;
                // The match's own time divides by the speed; its end falls on a
                // frame, which may round it up by one.
                EXPECT_LE(ownSeconds(b), ownSeconds(a) / speed + rt::Clock::kStep) << what;
                EXPECT_GT(ownSeconds(b), ownSeconds(a) / speed - rt::Clock::kStep) << what;
                // The taps are as many at every speed, and the player's time around them is not sped up.
                EXPECT_GE(b.playerSeconds, a.playerSeconds) << what;
            }
        }
    }
}

}  // namespace
