// The log and its captures: levels, standard error, and captures that nest and end.
#include <gtest/gtest.h>

#include <type_traits>

#include "core/Log.h"

namespace {

// A copy would capture into the original's lines and restore its sink twice.
static_assert(!std::is_copy_constructible_v<rt::LogCapture> && !std::is_copy_assignable_v<rt::LogCapture>);

// What the log writes to standard error while `write` runs.
template <class F>
std::string stderrOf(F write) {
    ::testing::internal::CaptureStderr();
    write();
    return ::testing::internal::GetCapturedStderr();
}

TEST(LogTest, EachLevelIsKeptAndTaggedOnStandardError) {
    rt::Log log;
    EXPECT_EQ(stderrOf([&] {
                  log.info("a");
                  log.warning("b");
                  log.error("c");
              }),
              "[info] a\n[warn] b\n[error] c\n");
    rt::LogCapture capture(log);
    log.info("started");
    log.warning("no sound");
    log.error("no window");
    EXPECT_EQ(capture.levelOf("started"), rt::LogLevel::Info);
    EXPECT_EQ(capture.levelOf("no sound"), rt::LogLevel::Warning);
    EXPECT_EQ(capture.levelOf("no window"), rt::LogLevel::Error);
    EXPECT_EQ(capture.levelOf("never said"), std::nullopt);
}

// A capture that ends before its log gives the lines back to standard error:
// no line may reach the capture that is gone.
TEST(LogTest, AnEndedCaptureGivesTheLinesBack) {
    rt::Log log;
    {
        rt::LogCapture gone(log);
        log.info("captured");
        EXPECT_EQ(gone.lines().size(), 1u);
    }
    EXPECT_EQ(stderrOf([&] { log.warning("after the capture"); }), "[warn] after the capture\n");
}

// Nested captures both see every line written while both live; the inner
// one's end leaves the outer one capturing, and the outer one's end leaves
// the log as it found it.
TEST(LogTest, NestedCapturesBothSeeTheLinesAndEndInTurn) {
    rt::Log log;
    std::string said = stderrOf([&] {
        rt::LogCapture outer(log);
        log.info("one");
        {
            rt::LogCapture inner(log);
            log.info("two");
            EXPECT_FALSE(inner.contains("one"));
            EXPECT_TRUE(inner.contains("two"));
        }
        log.info("three");
        ASSERT_EQ(outer.lines().size(), 3u);
        EXPECT_EQ(outer.lines()[1].text, "two");
        EXPECT_EQ(outer.lines()[2].text, "three");
    });
    EXPECT_EQ(said, "");  // captured lines do not also go to standard error
    EXPECT_EQ(stderrOf([&] { log.info("four"); }), "[info] four\n");
}

// A sink set by hand comes back too when a capture over it ends, and it
// still sees the lines the capture took.
TEST(LogTest, ACaptureKeepsTheSinkItFound) {
    rt::Log log;
    std::vector<std::string> seen;
    log.setSink([&](const rt::LogLine& l) { seen.push_back(l.text); });
    {
        rt::LogCapture capture(log);
        log.info("during");
    }
    log.info("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"during", "after"}));
}

TEST(LogTest, QuietSilencesOnlyStandardError) {
    rt::Log log;
    log.setQuiet(true);
    EXPECT_EQ(stderrOf([&] { log.error("hidden"); }), "");
    rt::LogCapture capture(log);
    log.error("kept");
    EXPECT_TRUE(capture.contains("kept"));
}

}  // namespace
