// The share button: a screenshot after the frame is drawn, written whole to
// the temporary folder, handed on with the invitation, and a notice.
#include <gtest/gtest.h>

#include <fstream>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "scene/Image.h"
#include "services/ServiceSettings.h"
#include "services/share/ShareNotice.h"

namespace {

namespace fs = std::filesystem;

// Sends both of the game's folders below one directory of the test's own, so nothing is written to
// the player's real folders.
class FolderPlatform : public rt::Platform {
public:
    explicit FolderPlatform(fs::path dir) : dir_(std::move(dir)) {}
    fs::path temporaryFolder() const override { return dir_ / "tmp"; }
    fs::path persistentFolder() const override { return dir_ / "data"; }

private:
    fs::path dir_;
};

// Read in binary so that the bytes compare unchanged. A file that cannot be opened gives an empty
// string, which fails the comparison in the test.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders are made before the screen loads, so they are there when the share step
        // writes.
        fs::create_directories(dir / "tmp");
        fs::create_directories(dir / "data");
        ASSERT_TRUE(game.loadScreen("IntroScreen"));
        game.stepSeconds(2);  // the logo, then the tap prompt
        ASSERT_TRUE(game.tap("Tap"));
        game.stepSeconds(1);
    }
    void TearDown() override { fs::remove_all(dir); }
    void pressShare() {
        // The click alone shares nothing yet: the screenshot waits until a frame has been drawn,
        // hence the step after it.
        ASSERT_TRUE(game.click("PlayScreen/MenuCard/ShareButton"));
        game.stepFrames(1);
    }
    // The seed and the test's name together keep tests from writing into or deleting each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("ludo-share-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The order of these members matters: the platform takes the folder, and the game takes the
    // addresses of the platform and the share recorder.
    FolderPlatform platform{dir};
    ludo::testing::RecordingShare share;
    ludo::testing::TestGame game{{.platform = &platform, .share = &share}};
};

TEST_F(ShareTest, TheButtonSharesAScreenshotWithTheInvitationAndTheStoreLink) {
    // Drops the sounds of the way through the intro, so that the count below covers the share
    // button alone.
    game.sound().clear();
    pressShare();
    ASSERT_EQ(share.shared.size(), 1u);
    EXPECT_EQ(share.shared[0].text, std::string("Download > ") + ServiceSettings::kDefaultStoreUrl + "?id=com.tarvo.crossroute");
    EXPECT_EQ(share.shared[0].file, dir / "tmp" / "myImage.png");
    EXPECT_EQ(readAll(dir / "tmp" / "myImage.png"), "png 4x2 #1");
    EXPECT_TRUE(game.logs().contains("OnShareGamesClicked"));
    EXPECT_EQ(game.soundsPlayed().size(), 1u) << "one click";
}

TEST_F(ShareTest, ASecondShareReplacesTheFile) {
    pressShare();
    pressShare();
    EXPECT_EQ(share.shared.size(), 2u);
    // The number at the end of the picture's content counts the captures, so #2 proves that the
    // file holds the second one.
    EXPECT_EQ(readAll(dir / "tmp" / "myImage.png"), "png 4x2 #2");
    int files = 0;
    // Counts whatever is in the folder, so a half-written or temporary file left beside the
    // picture would show as a second one.
    for (auto& e : fs::directory_iterator(dir / "tmp")) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// The player reads where the invitation and the picture went, for each thing
// the share step could and could not do.
TEST_F(ShareTest, ANoticeSaysWhatTheShareStepDidAndGoes) {
    struct Case {
        // The first flag says the invitation was copied, the second that the picture was opened.
        // The third is given only in the browser rows, where false drops the mention of the
        // temporary folder.
        rt::ShareOutcome outcome;
        const char* says;
    };
    for (const Case& c : {
             Case{{true, true}, "Invitation copied to the clipboard, picture opened: paste it where you share"},
             Case{{true, false}, "Invitation copied to the clipboard; the picture is in the temporary folder"},
             Case{{false, true}, "Picture opened; the invitation could not be copied"},
             Case{{false, false}, "Nothing here can share: the picture is in the temporary folder"},
             // In a browser the picture lives in the page's own files.
             Case{{true, false, false}, "Invitation copied to the clipboard: paste it where you share"},
             Case{{false, false, false}, "Nothing here can share or copy the invitation"},
         }) {
        share.outcome = c.outcome;
        pressShare();
        rt::Object* notice = game.find("ShareNotice");
        ASSERT_NE(notice, nullptr) << c.says;
        EXPECT_TRUE(notice->activeInHierarchy()) << c.says;
        EXPECT_EQ(notice->child("Text")->get<rt::Text>()->text, c.says);
        // The notice is switched off, not destroyed, so the pointer is still good in the check
        // below. Waiting it out also lets the next row start with no notice showing.
        game.stepSeconds(Common::Services::ShareNotice::kSeconds + 0.1);
        EXPECT_FALSE(notice->activeSelf()) << c.says;
    }
}

TEST_F(ShareTest, AScreenThatCannotBeReadBackSharesNothingAndWarns) {
    share.canCapture = false;
    // The press itself must still pass; only what follows it, the file and the sharing, is left
    // out.
    pressShare();
    EXPECT_TRUE(share.shared.empty());
    EXPECT_FALSE(fs::exists(dir / "tmp" / "myImage.png"));
    EXPECT_TRUE(game.logs().contains("screenshot: this screen cannot be read back"));
}

}  // namespace
