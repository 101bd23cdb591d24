// What the router reads out of button names, the room code a player types,
// and a player's name as the game keeps it.
#include <gtest/gtest.h>

#include "screens/ButtonNames.h"
#include "screens/RoomCode.h"
#include "session/PlayerName.h"

namespace {

// A count is read only when the button carries the prefix of the screen it is asked for. LocalP4
// gives 4 on LocalMode, but nothing on LudoScreen, so a button name from one mode cannot set the
// count of another.
TEST(ButtonNamesTest, CountsComeFromTheScreensOwnPrefix) {
    struct Case { const char* screen; const char* button; const char* count; };
    const Case cases[] = {{"ComputerMode", "ComP3", "3"},   {"LocalMode", "LocalP4", "4"}, {"OnlineMode", "OnlineP2", "2"},
                          {"ChallengeMode", "ChallengeP3", "3"}, {"LocalMode", "LocalP", ""}, {"LudoScreen", "LocalP4", ""},
                          {"ComputerMode", "", ""}};
    for (const Case& c : cases) EXPECT_EQ(ButtonNames::countFromName(c.screen, c.button), c.count) << c.screen << " " << c.button;
}

// The whole text has to be a number and both limits are included: with 1 and 4, the texts 1 and 4
// pass while 0 and 5 do not. 3x is refused rather than read as 3, and a number too long for an int
// gives no value instead of an overflowed one.
TEST(ButtonNamesTest, NumbersAreWholeAndInRange) {
    struct Case { const char* text; std::optional<int> n; };
    const Case cases[] = {{"3", 3}, {"1", 1}, {"4", 4}, {"0", std::nullopt}, {"5", std::nullopt}, {"3x", std::nullopt},
                          {"", std::nullopt}, {"99999999999999999999", std::nullopt}, {"-2", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ButtonNames::numberIn(c.text, 1, 4), c.n) << c.text;
    // Unlike numberIn, colourNumber answers 0 when there is no usable number, both for a digit out
    // of range and for a missing one, so callers must treat 0 as no colour.
    EXPECT_EQ(ButtonNames::colourNumber("pColor2"), 2);
    EXPECT_EQ(ButtonNames::colourNumber("pColor9"), 0);
    EXPECT_EQ(ButtonNames::colourNumber("pColor"), 0);
}

TEST(RoomCodeTest, ThirtyTwoBitDecimalNumbersOnly) {
    struct Case { std::string text; std::optional<int32_t> code; };
    // The limits are tested on both sides: 2147483647 is kept and 2147483648 refused. Blanks
    // around a code are dropped, blanks alone are no code. The literal with a zero byte is split
    // in two so that the digits after it are not read as part of the octal escape, and its length
    // of 5 is given so that the string does not end at that byte.
    const Case cases[] = {{"12345", 12345},          {" 42 ", 42},           {"-7", -7},
                          {"2147483647", INT32_MAX}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
                          {"12a", std::nullopt},     {"", std::nullopt},     {"   ", std::nullopt},
                          {std::string("12\0""34", 5), std::nullopt},   {"99999999999999999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(RoomCode::parse(c.text), c.code) << c.text;
}

// The order of the steps shows in the results. The name with three leading blanks keeps fourteen
// letters and blanks of its own; cut before trimming, it would end at Maria Magda. The length
// counts characters, so fourteen Ŵ stay although they take 28 bytes in UTF-8. The number k matters
// only when nothing is left of the text, and then picks the default name.
TEST(PlayerNameTest, BlanksAreTrimmedAtBothEndsAndTheLengthIsFourteenCharacters) {
    struct Case { std::string text; int k; std::string kept; };
    const Case cases[] = {
        {"Mina", 1, "Mina"},
        {"  Mina  ", 1, "Mina"},
        {"\tMina Ray\t", 2, "Mina Ray"},                       // a blank inside stays
        {"Mina  Ray", 2, "Mina  Ray"},
        {"\xC2\xA0Mina\xE3\x80\x80", 1, "Mina"},                // no-break and ideographic spaces
        {"\xE2\x80\x8BMina\xEF\xBB\xBF", 1, "Mina"},             // invisible ones
        {"", 3, "Player 3"},                                     // empty: the default
        {"     ", 4, "Player 4"},
        {"\xE2\x80\x83\xC2\xA0", 2, "Player 2"},
        {"Bartholomew Jo", 1, "Bartholomew Jo"},                 // fourteen: all of it
        {"Christopher Alexander Jones", 1, "Christopher Al"},    // 27 characters: the first 14
        {"Maria Magdalen Ortiz", 1, "Maria Magdalen"},           // the cut ends on a blank: trimmed too
        {"   Maria Magdalena Ortiz", 1, "Maria Magdalen"},       // trimmed before it is cut
        {"ŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴŴ", 2, "ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ"},                // characters, not bytes
        {"日本語の名前です日本語の名前です", 3, "日本語の名前です日本語の名前"},
        {"Zoë", 1, "Zoë"},
        {"Ann\nLee\x7F", 1, "AnnLee"},                           // no control characters
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerName::cleaned(c.text, c.k), c.kept) << c.text;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(PlayerName::defaultFor(k), "Player " + std::to_string(k));
}

}  // namespace
