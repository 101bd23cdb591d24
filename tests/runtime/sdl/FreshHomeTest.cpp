// Tests run in a home of their own: empty when the test process starts, in the
// system temporary folder, never the user's. The SDL back end is what reads
// HOME and the XDG folders, so its suite is where a test would notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "sdl/SdlPlatform.h"

namespace fs = std::filesystem;

namespace {

const char* const kFolders[] = {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};

bool emptyFolder(const char* variable) {
    const char* value = std::getenv(variable);
    std::error_code ec;
    return value && fs::is_directory(value, ec) && fs::is_empty(value, ec);
}

// Seen before any test of this process has run, so earlier cases in the same
// process cannot have filled them yet.
const bool kEmptyAtStart = emptyFolder("HOME") && emptyFolder("XDG_CACHE_HOME") && emptyFolder("XDG_DATA_HOME");

bool inside(const fs::path& inner, const fs::path& outer) {
    const fs::path a = fs::weakly_canonical(inner), b = fs::weakly_canonical(outer);
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

TEST(FreshHomeTest, TheHomeAndXdgFoldersAreEmptyTemporaryFoldersNotTheUsers) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const fs::path own = account->pw_dir, temporary = fs::temp_directory_path();
    for (const char* variable : kFolders) {
        const char* value = std::getenv(variable);
        ASSERT_NE(value, nullptr) << variable << " is not set";
        ASSERT_EQ(value[0], '/') << variable << "=" << value;
        EXPECT_TRUE(inside(value, temporary)) << variable << "=" << value << " is outside " << temporary;
        EXPECT_FALSE(inside(value, own)) << variable << "=" << value << " is the user's own " << own;
    }
    EXPECT_TRUE(kEmptyAtStart) << "a home folder held files before the test began";

    // What the game itself makes of them: its folders are within, and new.
    rt::sdl::SdlPlatform platform("ludo-studio", "ludo");
    EXPECT_TRUE(inside(platform.temporaryFolder(), std::getenv("XDG_CACHE_HOME"))) << platform.temporaryFolder();
    EXPECT_TRUE(inside(platform.persistentFolder(), std::getenv("XDG_DATA_HOME"))) << platform.persistentFolder();
    EXPECT_TRUE(fs::is_empty(platform.temporaryFolder()));
    EXPECT_TRUE(fs::is_empty(platform.persistentFolder()));
}

}  // namespace
