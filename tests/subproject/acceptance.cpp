// Built from outside the repository: the harness plays a short local match.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "match/GameController.h"

TEST(Acceptance, ALocalMatchStartsAndTheFirstSeatRolls) {
    ludo::testing::TestGame game({.seed = 4});
    GameObj::modeSelected = "LocalMode";
    GameObj::numOfPlayers = 3;
    ASSERT_TRUE(game.loadScreen("LudoBoard"));
    game.stepSeconds(0.1);
    ASSERT_TRUE(game.tap("Hud/Die1/RollControl"));
    game.stepSeconds(0.5);
    EXPECT_TRUE(GameController::_instance->turnHandedOver());
    EXPECT_EQ(game.soundsPlayed().front(), "intro");
}
