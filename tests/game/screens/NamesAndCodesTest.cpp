// What the router reads out of button names, and the room code a player types.
#include <gtest/gtest.h>

#include "screens/ButtonNames.h"
#include "screens/RoomCode.h"

namespace {

TEST(ButtonNamesTest, CountsComeFromTheScreensOwnPrefix) {
    struct Case { const char* screen; const char* button; const char* count; };
    const Case cases[] = {{"ComputerMode", "ComP3", "3"},   {"LocalMode", "LocalP4", "4"}, {"OnlineMode", "OnlineP2", "2"},
                          {"ChallengeMode", "ChallengeP3", "3"}, {"LocalMode", "LocalP", ""}, {"LudoScreen", "LocalP4", ""},
                          {"ComputerMode", "", ""}};
    for (const Case& c : cases) EXPECT_EQ(ButtonNames::countFromName(c.screen, c.button), c.count) << c.screen << " " << c.button;
}

TEST(ButtonNamesTest, NumbersAreWholeAndInRange) {
    struct Case { const char* text; std::optional<int> n; };
    const Case cases[] = {{"3", 3}, {"1", 1}, {"4", 4}, {"0", std::nullopt}, {"5", std::nullopt}, {"3x", std::nullopt},
                          {"", std::nullopt}, {"99999999999999999999", std::nullopt}, {"-2", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ButtonNames::numberIn(c.text, 1, 4), c.n) << c.text;
    EXPECT_EQ(ButtonNames::colourNumber("pColor2"), 2);
    EXPECT_EQ(ButtonNames::colourNumber("pColor9"), 0);
    EXPECT_EQ(ButtonNames::colourNumber("pColor"), 0);
}

TEST(RoomCodeTest, ThirtyTwoBitDecimalNumbersOnly) {
    struct Case { std::string text; std::optional<int32_t> code; };
    const Case cases[] = {{"12345", 12345},          {" 42 ", 42},           {"-7", -7},
                          {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
                          {"12a", std::nullopt},     {"", std::nullopt},     {"   ", std::nullopt},
                          {std::string("12\0""34", 5), std::nullopt},   {"99999999999999999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(RoomCode::parse(c.text), c.code) << c.text;
}

}  // namespace
