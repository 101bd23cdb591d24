// The settings file survives crashes mid-save, full disks and damaged files:
// it is always the old or the new version, and what cannot be read is kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    }
};

bool fsyncFile(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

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

TEST_F(FileStoreTest, DamagedFilesReadAsEmptyWithAWarningAndAreKeptAside) {
    rt::Random random(11);
    std::string noise(300, ' ');
    for (char& c : noise) c = char(random.range(0, 256));
    const std::string damaged[] = {"", "{\"version\":1,\"values\":{\"winCount\":", "not json at all", "[1,2,3]",
                                   "{\"values\":42}", noise, "{\"version\":1,\"values\":{\"PlayerName\":\"\xff\xfe\"}}",
                                   std::string(2 << 20, '{')};
    int n = 0;
    for (const std::string& text : damaged) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(text);
        logs.clear();
        rt::FileStore s(file, log);
        EXPECT_TRUE(s.values().empty()) << n;
        EXPECT_EQ(logs.lines().size(), 1u) << n;
        EXPECT_TRUE(logs.contains("settings.json.corrupt")) << n;
        // The next save writes good settings and leaves the copy as it was.
        s.setInt("winCount", 1);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(read(fs::path(file) += ".corrupt"), text) << n;
        EXPECT_EQ(rt::FileStore(file, log).getInt("winCount"), 1) << n;
        ++n;
    }
}

TEST_F(FileStoreTest, WrongTypesAndEnormousTextsLoseOnlyTheirKeys) {
    write("{\"version\":1,\"values\":{\"winCount\":7,\"loseCount\":\"three\",\"Player1\":[1],\"Player2\":\"" +
          std::string(100000, 'a') + "\",\"big\":99999999999,\"PlayerName\":\"Ann\"}}");
    rt::FileStore s(file, log);
    EXPECT_EQ(s.getInt("winCount"), 7);
    EXPECT_EQ(s.getString("PlayerName"), "Ann");
    EXPECT_EQ(s.getInt("loseCount"), 0);  // a text under a number's key: the fallback
    EXPECT_FALSE(s.hasKey("Player1"));
    EXPECT_FALSE(s.hasKey("Player2"));
    EXPECT_FALSE(s.hasKey("big"));
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt"));
    // A second damaged start keeps its own copy beside the first.
    rt::FileStore again(file, log);
    EXPECT_TRUE(fs::exists(fs::path(file) += ".corrupt-2"));
}

// Values the file store could read but the game had to repair: the file as
// it was is copied aside once, before the save that replaces it.
TEST_F(FileStoreTest, AFileWhoseValuesWereRepairedIsKeptAsideBeforeTheFirstSave) {
    const std::string original = R"({"values":{"winCount":"x"}})";
    write(original);
    rt::FileStore s(file, log);
    EXPECT_TRUE(logs.lines().empty());  // a text is a value the store can hold
    s.keepAsRead("has values the game had to repair under 'winCount'");
    s.keepAsRead("has values the game had to repair under 'winCount'");  // a second reading of the same run
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("settings.json.corrupt"));
    EXPECT_EQ(logs.lines()[0].level, rt::LogLevel::Warning);
    s.setInt("winCount", 0);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(read(fs::path(file) += ".corrupt"), original);
    EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt-2"));
    EXPECT_EQ(rt::FileStore(file, log).getInt("winCount", -1), 0);
}

// A file already kept aside for keys the store dropped gets no second copy,
// and a store with no file yet has nothing to keep.
TEST_F(FileStoreTest, OneCopyAsideAtMostAndNoneWithoutAFile) {
    write(R"({"values":{"winCount":[1],"loseCount":"y"}})");
    rt::FileStore s(file, log);
    s.keepAsRead("has values the game had to repair under 'loseCount'");
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt-2"));
    rt::FileStore fresh(dir / "none.json", log);
    logs.clear();
    fresh.keepAsRead("has values the game had to repair under 'winCount'");
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_FALSE(fs::exists(dir / "none.json.corrupt"));
}

TEST_F(FileStoreTest, ATextThatIsNotUtf8IsSavedWithReplacements) {
    rt::FileStore s(file, log);
    s.setString("PlayerName", "Bad\xff\xfeName");
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(rt::FileStore(file, log).getString("PlayerName"), "Bad\xEF\xBF\xBD\xEF\xBF\xBDName");
}

// /dev/full takes every write and fails it with "no space left on the device".
TEST_F(FileStoreTest, AFullDiskFailsASaveWithOneWarningAndTheNextChangeTriesAgain) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    {
        rt::FileStore s(file, log);
        s.setInt("winCount", 2);
        ASSERT_TRUE(s.flush());
    }
    const fs::path tmp = fs::path(file) += ".tmp";
    rt::FileStore s(file, log);
    fs::create_symlink("/dev/full", tmp);
    logs.clear();
    s.setInt("winCount", 3);
    EXPECT_FALSE(s.flushNewChanges());
    for (int frame = 0; frame < 100; ++frame) EXPECT_FALSE(s.flushNewChanges());  // no retry each frame
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("next save tries again"));
    EXPECT_EQ(rt::FileStore(file, log).getInt("winCount"), 2);  // the old file stands
    std::error_code ec;
    if (fs::is_symlink(tmp, ec)) fs::remove(tmp);
    s.setInt("loseCount", 1);  // the disk has room again, and something changed
    EXPECT_TRUE(s.flushNewChanges());
    rt::FileStore after(file, log);
    EXPECT_EQ(after.getInt("winCount"), 3);
    EXPECT_EQ(after.getInt("loseCount"), 1);
}

// A save killed at any moment leaves one whole version: the old or the new.
TEST_F(FileStoreTest, ASaveKilledAtRandomMomentsLeavesTheOldOrTheNewFile) {
    rt::Random random(2026);
    const std::string filler(200, 'x');  // a file of a few kilobytes, as with long names
    int lastSeen = -1, versionsSeen = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            rt::Log quiet;
            quiet.setQuiet(true);
            rt::FileStore s(file, quiet, fsyncFile);
            int v = s.getInt("version") + 1;
            (void)!::write(ready[1], "r", 1);  // loaded: the saves begin now
            for (;; ++v) {  // every key carries the same version number
                for (int k = 0; k < 20; ++k) s.setString("Key" + std::to_string(k), std::to_string(v) + filler);
                s.setInt("version", v);
                s.flush();
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the kill's moment counts from the first save, however slow the build
        ::close(ready[0]);
        ::usleep(useconds_t(random.range(0, 3000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        logs.clear();
        rt::FileStore s(file, log);
        ASSERT_TRUE(logs.lines().empty()) << "kill " << kill << ": " << logs.lines()[0].text;
        const int v = s.getInt("version", 0);
        for (int k = 0; k < 20 && v > 0; ++k)
            ASSERT_EQ(s.getString("Key" + std::to_string(k)), std::to_string(v) + filler) << "kill " << kill;
        ASSERT_GE(v, lastSeen) << "kill " << kill << " went back to an older version";
        versionsSeen += v != lastSeen;
        lastSeen = v;
    }
    EXPECT_GT(versionsSeen, 50);  // the kills fell before, during and after many saves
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

// A file that cannot be replaced (here a folder stands in its place) fails
// every save: one warning for them all, and a new one only after a save has
// worked and another fails.
TEST_F(FileStoreTest, SavesThatKeepFailingWarnOnce) {
    fs::create_directories(file / "in-the-way");
    rt::FileStore s(file, log);
    logs.clear();
    for (int change = 0; change < 5; ++change) {
        s.setInt("winCount", change);
        EXPECT_FALSE(s.flushNewChanges());
        EXPECT_FALSE(s.flush());
    }
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("cannot replace"));
    EXPECT_EQ(logs.lines()[0].level, rt::LogLevel::Warning);
    fs::remove_all(file);
    EXPECT_TRUE(s.flush());
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
    s.setInt("winCount", 9);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logs.lines().size(), 2u);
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
