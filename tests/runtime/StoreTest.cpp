// The settings file survives crashes mid-save and reads damaged files as empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "core/Random.h"
#include "store/FileStore.h"

namespace fs = std::filesystem;

namespace {

class FileStoreTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("ludo-store-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path file = dir / "settings.json";
    rt::Log log;
    rt::LogCapture logs{log};
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(FileStoreTest, ValuesSurviveARestart) {
    {
        rt::FileStore s(file, log);
        EXPECT_FALSE(s.hasKey("winCount"));
        s.setInt("winCount", 12);
        s.setString("Player1", "Zoë");
        ASSERT_TRUE(s.flush());
    }
    rt::FileStore again(file, log);
    EXPECT_EQ(again.getInt("winCount"), 12);
    EXPECT_EQ(again.getString("Player1"), "Zoë");
    EXPECT_EQ(again.getInt("Player1", -1), -1);  // wrong type reads as the fallback
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(FileStoreTest, DamagedFilesReadAsEmptyWithAWarning) {
    const std::string damaged[] = {"", "{\"version\":1,\"values\":{\"winCount\":", "not json at all", "[1,2,3]",
                                   "{\"values\":42}"};
    for (const std::string& text : damaged) {
        write(text);
        logs.clear();
        rt::FileStore s(file, log);
        EXPECT_TRUE(s.values().empty()) << text;
        EXPECT_TRUE(logs.contains("corrupt")) << text;
    }
}

TEST_F(FileStoreTest, ACrashBeforeTheRenameKeepsThePreviousSettings) {
    {
        rt::FileStore s(file, log);
        s.setInt("loseCount", 3);
        s.flush();
    }
    // What a crash mid-save leaves behind: a half-written temporary file.
    std::ofstream(fs::path(file) += ".tmp") << "{\"version\":1,\"val";
    rt::FileStore s(file, log);
    EXPECT_EQ(s.getInt("loseCount"), 3);
    s.setInt("loseCount", 4);
    ASSERT_TRUE(s.flush());  // the next save replaces the leftover
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
    EXPECT_EQ(rt::FileStore(file, log).getInt("loseCount"), 4);
}

TEST_F(FileStoreTest, AFailedSaveStaysPendingAndIsReported) {
    fs::path blocked = dir / "blocked";
    fs::create_directories(blocked / "settings.json.tmp");  // a directory where the temporary file must go
    rt::FileStore s(blocked / "settings.json", log);
    s.setInt("winCount", 1);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(logs.contains("cannot write"));
}

TEST_F(FileStoreTest, ASaveThatCannotReachTheDiskKeepsTheOldFile) {
    {
        rt::FileStore s(file, log);
        s.setInt("winCount", 5);
        ASSERT_TRUE(s.flush());
    }
    std::vector<fs::path> synced;
    bool diskOk = false;
    rt::FileStore s(file, log, [&](const fs::path& p) {
        synced.push_back(p);
        return diskOk;
    });
    s.setInt("winCount", 6);
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].filename(), "settings.json.tmp");  // the new file, before the rename
    EXPECT_EQ(rt::FileStore(file, log).getInt("winCount"), 5);
    diskOk = true;
    EXPECT_TRUE(s.flush());  // still pending, so the retry saves it
    EXPECT_EQ(rt::FileStore(file, log).getInt("winCount"), 6);
}

TEST(MemoryStore, DeleteAllAndHasKey) {
    rt::MemoryStore s;
    s.setString("a", "x");
    s.setInt("b", 2);
    EXPECT_TRUE(s.hasKey("a"));
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_FALSE(s.hasKey("b"));
}

TEST(RandomTest, SeedsReproduceAndRangesAreHalfOpenAndEven) {
    rt::Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
    int counts[6] = {};
    rt::Random r(7);
    for (int i = 0; i < 60000; ++i) {
        int v = r.range(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 7);
        ++counts[v - 1];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    EXPECT_EQ(r.range(5, 5), 5);
}

}  // namespace
