// Whole UTF-8 characters, and how a line of text fits the width of its box.
#include <gtest/gtest.h>

#include <string>

#include "core/Utf8.h"
#include "draw/TextFit.h"

namespace {

// Every character 10 units wide, whatever its bytes: the ellipsis too.
float tenEach(std::string_view s) { return 10.f * float(rt::utf8::length(s)); }

TEST(Utf8Test, CharactersAreCountedAndCutWhole) {
    struct Case { std::string text; size_t length; size_t firstThreeBytes; };
    const Case cases[] = {
        {"", 0, 0},
        {"Ann", 3, 3},
        {"Zoë Ray", 7, 4},                   // ë takes two bytes
        {"ŴŴŴŴ", 4, 6},
        {"日本語です", 5, 9},                // three bytes each
        {"a\xF0\x9F\x8E\xB2" "b", 3, 6},     // a four-byte character
        {"\x80\x80" "ab", 3, 4},             // stray continuation bytes go with the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::utf8::length(c.text), c.length) << c.text;
        EXPECT_EQ(rt::utf8::prefix(c.text, 3), c.firstThreeBytes) << c.text;
        EXPECT_EQ(rt::utf8::prefix(c.text, 100), c.text.size()) << c.text;
    }
    const std::string s = "aé日";
    EXPECT_EQ(rt::utf8::previous(s, s.size()), 3u);  // back over the three bytes of 日
    EXPECT_EQ(rt::utf8::previous(s, 3), 1u);         // back over é
    EXPECT_EQ(rt::utf8::previous(s, 1), 0u);
    EXPECT_EQ(rt::utf8::previous(s, 0), 0u);
}

TEST(TextFitTest, ShrinksToTheSmallestScaleThenCutsWithAnEllipsis) {
    struct Case {
        std::string text;
        float width, minScale;
        std::string shown;
        float scale;
        bool cut;
    };
    const Case cases[] = {
        {"Ann", 100, 0.5f, "Ann", 1, false},                       // fits as it is
        {"Annabelle", 60, 0.5f, "Annabelle", 60.f / 90, false},    // shrinks, no further than it must
        {"Annabelle", 45, 0.5f, "Annabelle", 0.5f, false},         // exactly the smallest scale
        {"Annabelle", 40, 0.5f, "Annabel…", 0.5f, true},           // 8 characters at half size are 40
        {"Annabelle", 10, 0.0f, "Annabelle", 10.f / 90, false},    // no smallest scale: never cut
        {"Ann Marie Lee", 50, 0.5f, "Ann Marie…", 0.5f, true},
        {"Ann Marie", 25, 0.5f, "Ann…", 0.5f, true},                // no blank left before the ellipsis
        {"ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ", 50, 0.5f, "ŴŴŴŴŴŴŴŴŴ…", 0.5f, true},    // cut after a whole character
        {"日本語です", 20, 0.5f, "日本語…", 0.5f, true},
        {"Bob", 4, 0.5f, "…", 0.4f, true},                          // not even the ellipsis fits: it shrinks
        {"", 10, 0.5f, "", 1, false},
    };
    for (const Case& c : cases) {
        rt::TextFit fit = rt::TextFit::of(c.text, c.width, c.minScale, tenEach);
        EXPECT_EQ(fit.shown, c.shown) << c.text << " in " << c.width;
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.text << " in " << c.width;
        EXPECT_EQ(fit.cut, c.cut) << c.text << " in " << c.width;
        EXPECT_LE(tenEach(fit.shown) * fit.scale, std::max(c.width, 0.f) + 1e-3f) << "spills: " << c.text;
    }
}

TEST(TextFitTest, TheCutIsTheLongestThatFitsWithUnevenLetters) {
    // A wide W and narrow letters besides: the cut keeps every letter that fits.
    auto measure = [](std::string_view s) {
        float w = 0;
        for (char ch : s) w += ch == 'W' ? 30.f : (static_cast<unsigned char>(ch) & 0xC0) == 0x80 ? 0.f : 10.f;
        return w;
    };
    rt::TextFit fit = rt::TextFit::of("WiWiWiWi", 60, 0.5f, measure);  // 120 of room at half size
    EXPECT_EQ(fit.shown, "WiWiW…");                                    // 120, all the room; an i more would be 130
    EXPECT_TRUE(fit.cut);
    EXPECT_LE(measure(fit.shown) * fit.scale, 60.f);
}

}  // namespace
