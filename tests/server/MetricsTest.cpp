// The server's metrics as a Prometheus scrape reads them, with the time in
// the test's hand: every kind rendered line by line, label and help text
// escaped, histogram buckets cumulative up to +Inf, the rate at the edges of
// its window, the numbers as Prometheus parses them, and the registrations
// that would spoil a scrape kept out of it.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Metrics.h"

namespace {

using namespace std::chrono_literals;
using ludo::server::Metrics;
using ::testing::ElementsAreArray;

// A steady-clock time the test picks, some way from the clock's epoch.
Metrics::Time at(std::chrono::milliseconds since) { return Metrics::Time{} + 1000s + since; }

// getline takes the final newline as the end of a line, not the start of an empty one: "a 1\n"
// gives just {"a 1"}. So back() on a rendered page is its last sample, which the tests below
// depend on. An empty text gives an empty vector, for which back() is not defined.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Metrics, RendersEachKindLineByLine) {
    struct Case {
        const char* what;
        std::function<void(Metrics&)> fill;
        std::vector<std::string> expected;
    };
    // Lives outside the cases because a gauge's callback refers to it and runs in render, after
    // fill has returned.
    double rooms = 0;
    const Case cases[] = {
        {"a counter, added to",
         [](Metrics& m) {
             auto& c = m.counter("ludo_matches_total", "Matches played.");
             c.add();
             c.add(2.5);
         },
         {"# HELP ludo_matches_total Matches played.", "# TYPE ludo_matches_total counter", "ludo_matches_total 3.5"}},
        {"a gauge set and moved, its labels sorted by name",
         [](Metrics& m) {
             auto& g = m.gauge("ludo_seats", "Seats.", {{"state", "open"}, {"colour", "red"}});
             g.set(3);
             g.add(-7);
         },
         {"# HELP ludo_seats Seats.", "# TYPE ludo_seats gauge", R"(ludo_seats{colour="red",state="open"} -4)"}},
        {"a gauge read when rendered",
         [&](Metrics& m) {
             // Registered while rooms is still 0 and changed afterwards: the expected 12 can only
             // come from a read at the render.
             m.gauge("ludo_rooms", "Rooms held.", [&] { return rooms; });
             rooms = 12;
         },
         {"# HELP ludo_rooms Rooms held.", "# TYPE ludo_rooms gauge", "ludo_rooms 12"}},
        {"a rate, as a gauge",
         [](Metrics& m) { m.rate("ludo_moves_per_second", "Moves per second.", 4s).add(at(0ms), 2); },
         {"# HELP ludo_moves_per_second Moves per second.", "# TYPE ludo_moves_per_second gauge",
          "ludo_moves_per_second 0.5"}},
        {"a histogram with a label on every line",
         [](Metrics& m) {
             // 0.5 lies above 0.25 and within 1, and 0.125 lies within 0.25, so the running counts
             // are 1, 2 and 2. Both values are exact in binary, so the sum is exactly 0.625.
             auto& h = m.histogram("ludo_turn_seconds", "Turn length.", {0.25, 1}, {{"mode", "quick"}});
             h.observe(0.5);
             h.observe(0.125);
         },
         {"# HELP ludo_turn_seconds Turn length.", "# TYPE ludo_turn_seconds histogram",
          R"(ludo_turn_seconds_bucket{mode="quick",le="0.25"} 1)", R"(ludo_turn_seconds_bucket{mode="quick",le="1"} 2)",
          R"(ludo_turn_seconds_bucket{mode="quick",le="+Inf"} 2)", R"(ludo_turn_seconds_sum{mode="quick"} 0.625)",
          R"(ludo_turn_seconds_count{mode="quick"} 2)"}},
        {"help and label values escaped: backslash, quote, newline (help keeps its quote)",
         [](Metrics& m) { m.counter("x", "a \\ b \"c\"\nd", {{"path", "C:\\w \"q\"\nz"}}).add(); },
         {R"(# HELP x a \\ b "c"\nd)", "# TYPE x counter", R"(x{path="C:\\w \"q\"\nz"} 1)"}},
        {"names in order whatever the order registered; one HELP and TYPE for a name's series, by their labels",
         [](Metrics& m) {
             // The order b, a, b, b makes the page do the sorting. The series without labels comes
             // before k="1", which comes before k="2", and the HELP and TYPE of b stand once above
             // all three.
             m.gauge("b", "B.", {{"k", "2"}}).set(2);
             m.counter("a", "A.").add(1);
             m.gauge("b", "B.", {{"k", "1"}}).set(1);
             m.gauge("b", "B.").set(0);
         },
         {"# HELP a A.", "# TYPE a counter", "a 1", "# HELP b B.", "# TYPE b gauge", "b 0", R"(b{k="1"} 1)",
          R"(b{k="2"} 2)"}},
        {"a series registered again is the same one",
         [](Metrics& m) {
             // The second call must hand back the counter the first one made: 1 + 1 gives one line
             // at 2, where two separate series would give a duplicate line.
             m.counter("n", "N.", {{"k", "v"}}).add(1);
             m.counter("n", "N.", {{"k", "v"}}).add(1);
         },
         {"# HELP n N.", "# TYPE n counter", R"(n{k="v"} 2)"}},
    };
    for (const Case& c : cases) {
        // A registry of its own for each case, since the whole page is compared and must hold
        // nothing from the case before.
        Metrics m;
        c.fill(m);
        // Half a second after the rate case adds its 2 events at 0 ms, so they are still within
        // its 4 s window: 2 / 4 = 0.5.
        EXPECT_THAT(lines(m.render(at(500ms))), ElementsAreArray(c.expected)) << c.what;
    }
    // Read afresh at every render, not once at registration.
    Metrics m;
    m.gauge("ludo_rooms", "Rooms held.", [&] { return rooms; });
    rooms = 1;
    EXPECT_EQ(lines(m.render(at(0ms))).back(), "ludo_rooms 1");
    // Nothing is called on m between the two renders; the variable alone changes, and the page
    // must follow it.
    rooms = 2;
    EXPECT_EQ(lines(m.render(at(0ms))).back(), "ludo_rooms 2");
}

TEST(Metrics, HistogramBucketsAreCumulativeUpToInf) {
    struct Case {
        const char* what;
        std::vector<double> bounds, observed;
        std::vector<std::string> expected;  // after the HELP and TYPE lines
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first case traced: 0.1 is in the bucket up to 0.1 (1); 0.3 and 0.5 join it by 0.5 (3);
    // nothing lies between 0.5 and 1 (still 3); 2 and 100 are counted at +Inf alone (5).
    const Case cases[] = {
        {"a value on a bound is in that bucket; above the last only in +Inf",
         {0.1, 0.5, 1},
         {0.1, 0.3, 0.5, 2, 100},
         {R"(h_bucket{le="0.1"} 1)", R"(h_bucket{le="0.5"} 3)", R"(h_bucket{le="1"} 3)", R"(h_bucket{le="+Inf"} 5)",
          "h_sum 102.9", "h_count 5"}},
        {"nothing observed: every bucket there, at zero",
         {1, 2},
         {},
         {R"(h_bucket{le="1"} 0)", R"(h_bucket{le="2"} 0)", R"(h_bucket{le="+Inf"} 0)", "h_sum 0", "h_count 0"}},
        {"no bounds: +Inf alone",
         {},
         {-3, 4},
         {R"(h_bucket{le="+Inf"} 2)", "h_sum 1", "h_count 2"}},
        {"below the first bound, negative bounds",
         {-1, 0},
         {-5, -1, -0.5},
         {R"(h_bucket{le="-1"} 2)", R"(h_bucket{le="0"} 3)", R"(h_bucket{le="+Inf"} 3)", "h_sum -6.5", "h_count 3"}},
        {"NaN above every bound",
         {1},
         {nan, 0.5},
         {R"(h_bucket{le="1"} 1)", R"(h_bucket{le="+Inf"} 2)", "h_sum NaN", "h_count 2"}},
    };
    for (const Case& c : cases) {
        Metrics m;
        auto& h = m.histogram("h", "H.", c.bounds);
        for (double v : c.observed) h.observe(v);
        auto got = lines(m.render(at(0ms)));
        // Ends the test on a short page, because got[1] and the erase below need the HELP and TYPE
        // lines to be there.
        ASSERT_GE(got.size(), 2u) << c.what;
        EXPECT_EQ(got[1], "# TYPE h histogram") << c.what;
        got.erase(got.begin(), got.begin() + 2);
        EXPECT_THAT(got, ElementsAreArray(c.expected)) << c.what;
        // The index one past the last bound is the +Inf bucket, which must count each value
        // observed, NaN included: {nan, 0.5} gives 2 there although the bucket up to 1 has 1.
        EXPECT_EQ(h.cumulative(c.bounds.size()), c.observed.size()) << c.what;
    }
}

TEST(Metrics, RateCountsEachEventForTheWindowFromItsSecond) {
    // A 10 s window: events at 0.2 s (three) and 4.9 s (two), then more after the window has emptied.
    Metrics m;
    // One rate serves all the steps, so their order matters: each expectation counts what earlier
    // steps added and the window has not yet dropped.
    auto& r = m.rate("r", "R.", 10s);
    struct Step { int addAtMs; double events; int askAtMs; double perSecond; const char* what; };
    // A value is the events still in the window divided by 10: 3 / 10 = 0.3, then (3 + 2) / 10 =
    // 0.5. An event counts from the start of its whole second, so the one at 4.9 s goes at 14 s,
    // not at 14.9 s. At 20.5 s, an event from 10.7 s belongs to second 10, which left at 20 s, so
    // only the one new event counts.
    const Step steps[] = {
        {-1, 0, 0, 0.0, "nothing yet"},
        {200, 3, 200, 0.3, "counted at once"},
        {4900, 2, 4900, 0.5, "both seconds"},
        {-1, 0, 9999, 0.5, "the window's last moment for the first second"},
        {-1, 0, 10000, 0.2, "the first second has left the window"},
        {-1, 0, 13999, 0.2, "the window's last moment for the second at 4.9 s, counted from 4 s"},
        {-1, 0, 14000, 0.0, "all gone"},
        {20500, 1, 20500, 0.1, "a slot used before starts from nothing"},
        {10700, 5, 20500, 0.1, "an event a whole window behind is not counted"},
        {21000, 4, 21000, 0.5, "the next second"},
    };
    for (const Step& s : steps) {
        // A negative time marks a step that only asks.
        if (s.addAtMs >= 0) r.add(at(std::chrono::milliseconds(s.addAtMs)), s.events);
        const auto when = at(std::chrono::milliseconds(s.askAtMs));
        EXPECT_DOUBLE_EQ(r.perSecond(when), s.perSecond) << s.what;
        // The page must agree with perSecond asked directly. This is stricter than the line above,
        // which allows a few units in the last place: a different last bit could show in the text.
        EXPECT_EQ(lines(m.render(when)).back(), "r " + Metrics::number(s.perSecond)) << s.what;
    }
    // A one-second window holds only the current second.
    Metrics::Rate one(1s);
    // The test's clock starts on a whole second, so 300 ms and 999 ms share one and 1000 ms opens
    // the next, at which the 7 events are gone.
    one.add(at(300ms), 7);
    EXPECT_DOUBLE_EQ(one.perSecond(at(999ms)), 7);
    EXPECT_DOUBLE_EQ(one.perSecond(at(1000ms)), 0);
}

TEST(Metrics, NumbersAsPrometheusParsesThem) {
    struct Case { double value; const char* text; };
    // The texts keep enough digits to read back as the same double, hence the long 0.1 + 0.2
    // beside the short 0.1. 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal
    // itself rounds to ...992 before number() sees it.
    const Case cases[] = {
        {0, "0"}, {3, "3"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1e+21"}, {1e-7, "1e-07"},
        {9007199254740993.0, "9007199254740992"}, {123456789012, "123456789012"},
        {std::numeric_limits<double>::infinity(), "+Inf"}, {-std::numeric_limits<double>::infinity(), "-Inf"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"}, {-0.0, "-0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Metrics::number(c.value), c.text) << c.text;
        // Infinities and NaN are checked by their text alone; NaN would not even equal itself. For
        // -0.0 this comparison holds for either sign, so there the text check is the one that sees
        // the minus.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text;
        }
    }
}

TEST(Metrics, NamesAreThosePrometheusTakes) {
    struct Case { const char* name; bool metric, label; };
    // A colon is good in a metric's name but not in a label's, and two leading underscores are
    // good in a metric's name but reserved in a label's.
    const Case cases[] = {
        {"ludo_rooms", true, true}, {"_x", true, true}, {"a:b", true, false}, {":x", true, false},
        {"Z9", true, true}, {"9z", false, false}, {"", false, false}, {"a-b", false, false},
        {"a b", false, false}, {"é", false, false}, {"__name__", true, false}, {"a.b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Metrics::validName(c.name), c.metric) << c.name;
        EXPECT_EQ(Metrics::validLabelName(c.name), c.label) << c.name;
    }
}

// Each would make a page Prometheus refuses or misreads: a debug build stops
// at it, a release build leaves it out and renders the rest as before.
TEST(MetricsDeathTest, WhatWouldSpoilAScrapeIsKeptOutOfIt) {
    struct Case { const char* what; std::function<void(Metrics&)> registerIt; };
    const Case cases[] = {
        {"a bad metric name", [](Metrics& m) { m.counter("ludo-rooms", "R.").add(); }},
        {"a bad label name", [](Metrics& m) { m.gauge("g2", "G.", {{"bad-label", "v"}}).set(1); }},
        {"a reserved label name", [](Metrics& m) { m.gauge("g2", "G.", {{"__x", "v"}}).set(1); }},
        {"one label twice", [](Metrics& m) { m.gauge("g2", "G.", {{"k", "1"}, {"k", "2"}}).set(1); }},
        {"le on a histogram", [](Metrics& m) { m.histogram("h2", "H.", {1}, {{"le", "1"}}).observe(1); }},
        {"a counter's name for a gauge", [](Metrics& m) { m.gauge("c", "C.").set(1); }},
        {"a histogram's bucket name", [](Metrics& m) { m.counter("h_bucket", "B.").add(); }},
        {"a histogram's count name", [](Metrics& m) { m.gauge("h_count", "B.").set(1); }},
        {"a histogram named for a gauge's base", [](Metrics& m) { m.histogram("g", "G.", {1}).observe(1); }},
        {"a callback for a set gauge", [](Metrics& m) { m.gauge("g_sum", "G.", [] { return 9.0; }); }},
        {"bounds out of order", [](Metrics& m) { m.histogram("h3", "H.", {2, 1}).observe(1); }},
        {"a bound twice", [](Metrics& m) { m.histogram("h3", "H.", {1, 1}).observe(1); }},
        {"an infinite bound", [](Metrics& m) { m.histogram("h3", "H.", {1, std::numeric_limits<double>::infinity()}); }},
        {"a counter going down", [](Metrics& m) { m.counter("c", "C.").add(-1); }},
    };
    // The names the cases run into: c is a counter, h takes h_bucket and h_count with it, and
    // g_sum is the name a histogram called g would need for its sum.
    auto fill = [](Metrics& m) {
        m.counter("c", "C.").add(2);
        m.histogram("h", "H.", {1}).observe(0.5);
        m.gauge("g_sum", "G.").set(4);
    };
    Metrics reference;
    fill(reference);
    // The page with no bad registration, which each case must still give afterwards.
    const std::string before = reference.render(at(0ms));
    for (const Case& c : cases) {
        Metrics m;
        fill(m);
        // In a debug build the statement runs in a child process that must die on the assertion,
        // so m here is untouched. With NDEBUG it runs in place and must return, and then the
        // comparison below does the real work: the bad series is absent, c still 2 and g_sum still
        // 4.
        EXPECT_DEBUG_DEATH(c.registerIt(m), "Assertion") << c.what;
        EXPECT_EQ(m.render(at(0ms)), before) << c.what;
    }
}

}  // namespace
