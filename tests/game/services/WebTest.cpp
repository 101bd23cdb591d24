// Registration and remote configuration against a recording web client: what
// is sent, when, and what each kind of answer leads to.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "scene/Image.h"
#include "services/ServiceSettings.h"
#include "services/net/InternetChecker.h"
#include "services/web/JSONLoader.h"
#include "services/web/Versions.h"

namespace {

// The paths below are joined on without a slash, so the base address has to end in one. It also
// has to come first, since the next two constants are built from it.
const std::string kBase = ServiceSettings::kDefaultServerUrl;
const std::string kRegister = kBase + "php_scripts/registerGamer.php";
const std::string kConfig = kBase + "json/android_fourpawns.json";

class WebTest : public ::testing::Test {
protected:
    // The flag is set before the screen loads because the loader reads it as it starts: true sends
    // the requests at once, false makes it wait a frame.
    void startLoader(bool online) {
        InternetChecker::internetConnectBool = online;
        game.screens().add("Loader", [](rt::Runtime&, rt::Object& root) {
            rt::Object& o = root.createChild("JSONLoader");
            // Tests open the title screen after this one, and the loader with its pending requests
            // must still be there.
            o.setSurvivesScreenChange(true);
            o.add<JSONLoader>();
        });
        // Loads without stepping a frame, so that a test can tell what was sent during the start
        // from what was sent one frame later.
        ASSERT_TRUE(game.runtime().loadScreenNow("Loader"));
    }
    const ludo::testing::RecordingHttp::Sent& sent(const std::string& url) {
        const auto* s = http.find(url);
        // A request that was never sent ends the test with its address in the message, instead of
        // a null pointer being followed.
        if (!s) throw std::runtime_error("nothing sent to " + url);
        return *s;
    }
    // Looked up afresh on each call, because the line comes with the title screen and is not there
    // before that screen opens.
    rt::Object* versionLine() { return game.find("NewVersion"); }

    // The game is given the addresses of both, so they stand before it.
    ludo::testing::RecordingHttp http;
    ludo::testing::FixedDeviceId device{"d3adbeef"};
    ludo::testing::TestGame game{{.http = &http, .deviceId = &device}};
};

TEST_F(WebTest, OnlineAtStartBothRequestsGoDuringTheStartItself) {
    startLoader(true);
    ASSERT_EQ(http.sent.size(), 2u);
    // The order is fixed: registration first, then the configuration.
    EXPECT_EQ(http.sent[0].url, kRegister);
    EXPECT_EQ(http.sent[1].url, kConfig);
}

TEST_F(WebTest, OfflineAtStartBothRequestsGoOneFrameLater) {
    startLoader(false);
    EXPECT_TRUE(http.sent.empty());
    game.stepFrames(1);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_EQ(http.sent[0].url, kRegister);
}

TEST_F(WebTest, TheRegistrationIsOneCompactJsonMemberWithItsContentType) {
    startLoader(true);
    const auto& post = sent(kRegister);
    EXPECT_EQ(post.method, rt::HttpMethod::Post);
    // Compared as exact text, so a space or a second member would fail the test.
    EXPECT_EQ(post.body, R"({"uid":"d3adbeef"})");
    ASSERT_EQ(post.headers.size(), 1u);
    EXPECT_EQ(post.headers[0].name, "Content-Type");
    EXPECT_EQ(post.headers[0].value, "application/json");
    const auto& get = sent(kConfig);
    EXPECT_EQ(get.method, rt::HttpMethod::Get);
    EXPECT_TRUE(get.headers.empty());
    EXPECT_TRUE(get.body.empty());
    EXPECT_TRUE(game.logs().contains("Device ID d3adbeef"));
}

TEST_F(WebTest, AnAnswerToTheRegistrationIsOnlyLogged) {
    startLoader(true);
    // Completing the request only stores the answer; the routine that waits for it goes on in the
    // next frame.
    sent(kRegister).request->complete(200, "whatever the server says");
    game.stepFrames(1);
    EXPECT_EQ(game.logs().levelOf("Successfull : whatever the server says"), rt::LogLevel::Info);
    // Still the two requests from the start: the answer leads to no further one.
    EXPECT_EQ(http.sent.size(), 2u);
}

TEST_F(WebTest, ServerAndNetworkErrorsGoToTheErrorLines) {
    startLoader(true);
    // Two kinds of failure: a server that answers with an error status, and a connection that
    // never got an answer. The first is logged by its status and the second by its message.
    sent(kRegister).request->complete(500, "oops");
    sent(kConfig).request->fail("Connection refused");
    game.stepFrames(1);
    // Failures, so warnings: the game goes on without them.
    EXPECT_EQ(game.logs().levelOf("Error Occurs : HTTP 500"), rt::LogLevel::Warning);
    EXPECT_EQ(game.logs().levelOf("JSON Error : Connection refused"), rt::LogLevel::Warning);
    EXPECT_FALSE(JSONLoader::_instance->version.has_value());
}

TEST_F(WebTest, AConfigurationThatIsNotJsonIsAWarning) {
    startLoader(true);
    // A status of 200 is not enough: the body is parsed before its text is logged, so a page that
    // is not JSON leaves no data line.
    sent(kConfig).request->complete(200, "<html>not json</html>");
    game.stepFrames(1);
    EXPECT_EQ(game.logs().levelOf("JSON Error : the configuration is not JSON"), rt::LogLevel::Warning);
    EXPECT_FALSE(game.logs().contains("data Json"));
}

// One answer from the server and what it leads to. The version text is compared only when
// versionSet is true; the other rows leave it empty.
struct ConfigCase {
    const char* answer;
    bool versionSet;
    const char* version;
    bool lineShown;
};

class ConfigAnswers : public WebTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigAnswers, TheTitleShowsANewVersionOnlyWhenOneIsNamed) {
    const ConfigCase& c = GetParam();
    startLoader(true);
    // The loader has to start first and the title has to be open before the answer is completed,
    // or the line would have no screen to appear on.
    ASSERT_TRUE(game.loadScreen("IntroScreen"));  // the download finishes while the title is up
    sent(kConfig).request->complete(200, c.answer);
    game.stepFrames(1);
    ASSERT_NE(JSONLoader::_instance, nullptr);
    // Storing a version and showing it are separate steps: an old or unreadable version is kept
    // but not shown.
    EXPECT_EQ(JSONLoader::_instance->version.has_value(), c.versionSet);
    if (c.versionSet) {
        EXPECT_EQ(*JSONLoader::_instance->version, c.version);
    }
    ASSERT_NE(versionLine(), nullptr);
    EXPECT_EQ(versionLine()->activeSelf(), c.lineShown);
}

// 99.0 is newer than the game, so it is stored and shown. 0.0.1 is older and "soon" is no number,
// so both are stored but stay hidden. A missing member, a number in place of a string and a page
// that is not JSON all leave the version unset.
INSTANTIATE_TEST_SUITE_P(Answers, ConfigAnswers,
                         ::testing::Values(ConfigCase{R"({"cur_ver":"99.0","other":1})", true, "99.0", true},
                                           ConfigCase{R"({"cur_ver":"0.0.1"})", true, "0.0.1", false},
                                           ConfigCase{R"({"cur_ver":"soon"})", true, "soon", false},
                                           ConfigCase{R"({"latest":"9"})", false, "", false},
                                           ConfigCase{R"({"cur_ver":7})", false, "", false},
                                           ConfigCase{"<html>not json</html>", false, "", false}));

TEST_F(WebTest, AConfigurationWithoutAVersionStillLogsAndRunsTheCheck) {
    startLoader(true);
    ASSERT_TRUE(game.loadScreen("IntroScreen"));
    sent(kConfig).request->complete(200, R"({"latest":"9"})");
    game.stepFrames(1);
    // The text is logged as it arrived, whether or not it names a version.
    EXPECT_TRUE(game.logs().contains(R"(data Json{"latest":"9"})"));
}

TEST_F(WebTest, AVersionThatArrivedEarlierShowsWhenTheTitleOpens) {
    startLoader(true);
    sent(kConfig).request->complete(200, R"({"cur_ver":"99.1"})");
    game.stepFrames(1);  // no title screen yet: nothing to tell, nothing breaks
    // The title looks at the stored version as it opens, so the two can come in either order.
    ASSERT_TRUE(game.loadScreen("IntroScreen"));
    ASSERT_NE(versionLine(), nullptr);
    EXPECT_TRUE(versionLine()->activeSelf());
    EXPECT_EQ(versionLine()->child("Text")->get<rt::Text>()->text, "New version 99.1 available");
}

TEST_F(WebTest, AFailedDownloadLeavesTheVersionAsItWas) {
    startLoader(true);
    sent(kConfig).request->complete(200, R"({"cur_ver":"99.1"})");
    game.stepFrames(1);
    // Starts a second download by hand on the same loader, which already holds 99.1.
    JSONLoader::_instance->startRoutine(JSONLoader::_instance->FetchJSONData());
    // The newest request is the second download; the first one has already been completed.
    http.sent.back().request->fail("timed out");
    game.stepFrames(1);
    EXPECT_EQ(JSONLoader::_instance->version.value_or(""), "99.1");
}

TEST(WebDeviceTest, WithoutADeviceIdTheFallbackIsSent) {
    ludo::testing::RecordingHttp http;
    // No device id is given to the game, which is what leads to the fixed id in the body below.
    ludo::testing::TestGame game{{.http = &http}};
    InternetChecker::internetConnectBool = true;
    // No other screen follows, so this loader need not survive a change.
    game.screens().add("Loader", [](rt::Runtime&, rt::Object& root) { root.createChild("L").add<JSONLoader>(); });
    ASSERT_TRUE(game.loadScreen("Loader"));
    ASSERT_FALSE(http.sent.empty());
    EXPECT_EQ(http.sent[0].body, R"({"uid":"123456789"})");
}

// Settings come from the environment first, then from the settings file.
class EnvironmentPlatform : public rt::Platform {
public:
    std::string environment(const std::string& name) const override {
        // An empty answer means that the variable is not set, and the lookup goes on to the
        // settings file.
        return name == "LUDO_SERVER_URL" ? "http://127.0.0.1:9/games/" : "";
    }
};

TEST(WebSettingsTest, TheEnvironmentComesBeforeTheSettingsFile) {
    EnvironmentPlatform platform;
    ludo::testing::TestGame game{{.platform = &platform}};
    game.store().setString("ServerUrl", "http://127.0.0.1:8/file/");
    game.store().setString("PingAddress", "127.0.0.2");
    // Each setting ends at a different step: the server at the environment although the file has
    // one too, the ping address at the file, and the store at the built-in default.
    EXPECT_EQ(ServiceSettings::serverUrl(game.runtime()), "http://127.0.0.1:9/games/");
    EXPECT_EQ(ServiceSettings::pingAddress(game.runtime()), "127.0.0.2");
    EXPECT_EQ(ServiceSettings::storeUrl(game.runtime()), ServiceSettings::kDefaultStoreUrl);
}

// A game served by a web page: what the player saved still comes first, and
// only where nothing is saved do the services go to the page's own server, at
// the paths of the usual defaults; the environment (where there is one) wins.
class ServedPlatform : public rt::Platform {
public:
    // A row with an empty variable name sets nothing, because the services ask by real names.
    std::string environment(const std::string& name) const override { return name == variable ? value : ""; }
    std::string origin() const override { return "http://127.0.0.1:43117"; }
    std::string variable, value;
};

TEST(WebSettingsTest, AServedGameDefaultsToItsOwnServerUnderWhatIsSaved) {
    struct Case {
        const char* variable;  // set in the environment, to "http://127.0.0.1:9/env/"
        const char* savedKey;  // saved in the settings file, as "http://127.0.0.1:8/file/"
        const char* server;
        const char* ping;
        const char* store;
    };
    // Row by row: nothing saved, so all three come from the page's server; a saved server or ping
    // address replaces only itself; and the environment beats a saved store address. The default
    // ping address is the origin without its scheme, while a saved one is passed on as it stands.
    for (const Case& c : {Case{"", "", "http://127.0.0.1:43117/games/android/fourpawns/", "127.0.0.1:43117",
                               "http://127.0.0.1:43117/store/apps/details"},
                          Case{"", "ServerUrl", "http://127.0.0.1:8/file/", "127.0.0.1:43117",
                               "http://127.0.0.1:43117/store/apps/details"},
                          Case{"", "PingAddress", "http://127.0.0.1:43117/games/android/fourpawns/",
                               "http://127.0.0.1:8/file/", "http://127.0.0.1:43117/store/apps/details"},
                          Case{"LUDO_STORE_URL", "StoreUrl", "http://127.0.0.1:43117/games/android/fourpawns/",
                               "127.0.0.1:43117", "http://127.0.0.1:9/env/"}}) {
        ServedPlatform platform;
        platform.variable = c.variable;
        platform.value = "http://127.0.0.1:9/env/";
        // A new game for each row, so that what one row saves does not reach the next.
        ludo::testing::TestGame game{{.platform = &platform}};
        if (*c.savedKey) game.store().setString(c.savedKey, "http://127.0.0.1:8/file/");
        // Names the row in a failure, since the checks below are the same for all of them.
        SCOPED_TRACE(std::string(c.variable) + " / " + c.savedKey);
        EXPECT_EQ(ServiceSettings::serverUrl(game.runtime()), c.server);
        EXPECT_EQ(ServiceSettings::pingAddress(game.runtime()), c.ping);
        EXPECT_EQ(ServiceSettings::storeUrl(game.runtime()), c.store);
    }
}

TEST(VersionsTest, DottedNumbersCompareByPart) {
    struct Case {
        const char* offered;
        const char* own;
        bool newer;
    };
    // Parts compare as numbers: 0.1.10 beats 0.1.9, although as text "10" sorts before "9". A
    // missing part counts as 0, so 0.1 equals 0.1.0. Text that is empty, has a part that is not a
    // number or is blank, or has one too large, as 99999999999, is never newer.
    for (const Case& c : {Case{"0.2.0", "0.1.0", true}, Case{"0.1.10", "0.1.9", true}, Case{"1", "0.9.9", true},
                          Case{"0.1", "0.1.0", false}, Case{"0.1.0", "0.1.0", false}, Case{"0.0.9", "0.1.0", false},
                          Case{"", "0.1.0", false}, Case{"1.x", "0.1.0", false}, Case{"1..2", "0.1", false},
                          Case{"99999999999", "1", false}})
        EXPECT_EQ(Versions::isNewer(c.offered, c.own), c.newer) << c.offered << " vs " << c.own;
}

}  // namespace
