// Registration and configuration through libcurl against a real web server
// on 127.0.0.1, started by the test on a port the system picks.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <thread>

#include "LudoTesting.h"
#include "ServiceStandIns.h"
#include "curl/CurlHttp.h"
#include "services/net/InternetChecker.h"
#include "services/web/JSONLoader.h"

namespace {

using namespace std::chrono_literals;

// The game's server: what it was sent, and answers the test chooses.
class TestServer {
public:
    // The port is bound before the thread starts, so base() is right from then on. The constructor
    // returns only once the server runs, so no test can send a request or reach stop() earlier.
    TestServer() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // stop() makes the listening call return, which lets join() end; destroying a thread that is
    // still joinable would terminate the process.
    ~TestServer() {
        server.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/games/android/fourpawns/"; }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// A server that answers every connection on 127.0.0.1 with the same bytes and
// hangs up: a reply cut off in the middle, or anything else no web server sends.
class RawServer {
public:
    // Port 0 in the zeroed address lets the system choose, and getsockname reads the choice back
    // in network byte order. The port member stays 0 if bind, listen or getsockname fails, which
    // is what the tests assert on before they use the server.
    explicit RawServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                int c = ::accept(fd_, nullptr, nullptr);
                // A failed accept goes back to the check of stop_; this is how the thread leaves
                // once the destructor has shut the socket down.
                if (c < 0) continue;
                char buf[4096];
                (void)::recv(c, buf, sizeof buf, 0);  // the request, whatever it is
                (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~RawServer() {
        // Set before the shutdown that wakes accept: otherwise the loop could find it still false
        // and go on accepting, and join() would not return.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/games/android/fourpawns/"; }
    int port = 0;

private:
    std::string reply_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the game's JSONLoader over libcurl against a server of the test's own. The order of the
// members matters: the game is given pointers to http and device, and http is given clientLog, so
// each is built before its user and destroyed after it.
class WebServerTest : public ::testing::Test {
protected:
    // Only registers the screen. The loader is created when start() loads it, so a test can still
    // add handlers or change ServerUrl before that.
    void SetUp() override {
        InternetChecker::internetConnectBool = true;
        game.store().setString("ServerUrl", web.base());
        game.screens().add("Loader", [](rt::Runtime&, rt::Object& root) { root.createChild("JSONLoader").add<JSONLoader>(); });
    }
    // Runs frames at the wall clock's pace until a log line holds `text`.
    bool waitForLine(const std::string& text, std::chrono::milliseconds limit = 5000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (game.logs().contains(text)) return true;
            game.stepFrames(1);
            std::this_thread::sleep_for(2ms);
        }
        // One last look, for a line logged by the frame during which the time ran out.
        return game.logs().contains(text);
    }
    // A failed ASSERT in here returns from start() only; the calling test goes on to its own
    // checks.
    void start() { ASSERT_TRUE(game.loadScreen("Loader")); }

    TestServer web;
    rt::Log clientLog;
    // The tests below lean on these limits: one second for a slow answer, and 64 * 1024 = 65536
    // bytes for a large one.
    rt::curl::CurlHttp http{clientLog, {.timeoutSeconds = 1, .connectTimeoutSeconds = 1, .maxAnswerBytes = 64 * 1024}};
    ludo::testing::FixedDeviceId device{"0123abcd"};
    ludo::testing::TestGame game{{.http = &http, .deviceId = &device}};
};

TEST_F(WebServerTest, TheServerGetsTheRegistrationAndTheConfigurationIsRead) {
    std::string body, contentType, expect;
    // The handler runs on the server's thread. The strings it fills are read only after the game
    // has logged the answer, which is sent after the handler returns.
    web.server.Post("/games/android/fourpawns/php_scripts/registerGamer.php", [&](const httplib::Request& q, httplib::Response& r) {
        body = q.body;
        contentType = q.get_header_value("Content-Type");
        expect = q.get_header_value("Expect");
        r.set_content("registered", "text/plain");
    });
    web.server.Get("/games/android/fourpawns/json/android_fourpawns.json", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"cur_ver":"3.4.5","extra":[1,2]})", "application/json");
    });
    start();
    // The wait also finds lines logged earlier, so it does not matter which of the two answers
    // arrives first.
    ASSERT_TRUE(waitForLine("Successfull : registered"));
    ASSERT_TRUE(waitForLine("data Json"));
    EXPECT_EQ(body, R"({"uid":"0123abcd"})");
    EXPECT_EQ(contentType, "application/json");
    // libcurl can announce a POST body with an Expect header and hold the body back for a
    // go-ahead. A header that was not sent reads as an empty string here.
    EXPECT_TRUE(expect.empty());
    EXPECT_EQ(JSONLoader::_instance->version.value_or(""), "3.4.5");
}

TEST_F(WebServerTest, ServerErrorsAndNonJsonAnswersFailThroughTheirLogLines) {
    web.server.Post("/games/android/fourpawns/php_scripts/registerGamer.php",
                    [](const httplib::Request&, httplib::Response& r) { r.status = 503; });
    // The status stays 200, so this answer can fail only on its content, unlike the registration
    // above, which fails on its status.
    web.server.Get("/games/android/fourpawns/json/android_fourpawns.json",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("<html>maintenance</html>", "text/html"); });
    start();
    EXPECT_TRUE(waitForLine("Error Occurs : HTTP 503"));
    EXPECT_TRUE(waitForLine("JSON Error : the configuration is not JSON"));
    EXPECT_FALSE(JSONLoader::_instance->version.has_value());
}

TEST_F(WebServerTest, AMissingConfigurationIsAnError) {
    start();  // no handlers: the server answers 404
    EXPECT_TRUE(waitForLine("JSON Error : HTTP 404"));
}

TEST_F(WebServerTest, ASlowServerRunsIntoTheTimeLimit) {
    web.server.Get("/games/android/fourpawns/json/android_fourpawns.json", [](const httplib::Request&, httplib::Response& r) {
        // Longer than the client's one second but shorter than the 4000 ms wait below, so a client
        // that ignored its limit would receive the answer and log "data Json" within the test.
        std::this_thread::sleep_for(2500ms);
        r.set_content(R"({"cur_ver":"9"})", "application/json");
    });
    start();
    EXPECT_TRUE(waitForLine("JSON Error : ", 4000ms));
    EXPECT_FALSE(game.logs().contains("data Json"));
}

TEST_F(WebServerTest, AnAnswerOverTheSizeLimitIsCutOffAndFails) {
    web.server.Get("/games/android/fourpawns/json/android_fourpawns.json", [](const httplib::Request&, httplib::Response& r) {
        // Leading spaces are legal in JSON, so without the size limit this would be a valid
        // configuration: 204800 spaces and then the object.
        r.set_content(std::string(200 * 1024, ' ') + R"({"cur_ver":"9"})", "application/json");
    });
    start();
    EXPECT_TRUE(waitForLine("JSON Error : the answer is larger than 65536 bytes"));
}

// What a broken or hostile server may send: each only fails through the logged error lines.
TEST_F(WebServerTest, BadAnswersOnlyFailThroughTheirLogLines) {
    struct Case { const char* what; std::string body; const char* line; };
    // The first two bodies cannot be parsed. The other three are valid JSON without a version
    // string, so they get as far as "data Json" and still leave the version unset. The nested one
    // is 60,000 bytes, under the 65536 limit, so it tests the parsing and not the size check.
    const Case cases[] = {
        {"invalid UTF-8", "{\"cur_ver\":\"9.\xff\xfe\"}", "JSON Error : the configuration is not JSON"},
        {"truncated JSON", "{\"cur_ver\":\"9", "JSON Error : the configuration is not JSON"},
        {"a number for the version", "{\"cur_ver\":9}", "data Json"},
        {"an array", "[1,2,3]", "data Json"},
        {"nesting 30,000 deep", std::string(30000, '[') + std::string(30000, ']'), "data Json"},
    };
    std::string body;  // one handler, each case's answer
    // The server's thread reads body while the test's thread replaces it between cases.
    std::mutex bodyLock;
    web.server.Get("/games/android/fourpawns/json/android_fourpawns.json", [&](const httplib::Request&, httplib::Response& r) {
        std::lock_guard<std::mutex> hold(bodyLock);
        r.set_content(body, "application/json");
    });
    for (const Case& c : cases) {
        // Several cases wait for the same line, so one left over from the case before would
        // satisfy the wait at once.
        game.logs().clear();
        {
            std::lock_guard<std::mutex> hold(bodyLock);
            body = c.body;
        }
        start();
        EXPECT_TRUE(waitForLine(c.line)) << c.what;
        ASSERT_NE(JSONLoader::_instance, nullptr);
        EXPECT_FALSE(JSONLoader::_instance->version.has_value()) << c.what;
    }
}

TEST_F(WebServerTest, AnAnswerCutOffMidwayIsAnError) {
    // The header promises 5000 bytes, but only 13 follow before the connection closes. Both
    // requests get this same reply, so both error lines are expected.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n\r\n{\"cur_ver\":\"9");
    ASSERT_NE(cut.port, 0);
    game.store().setString("ServerUrl", cut.base());
    start();
    EXPECT_TRUE(waitForLine("Error Occurs : "));
    EXPECT_TRUE(waitForLine("JSON Error : "));
    EXPECT_FALSE(game.logs().contains("data Json"));
}

TEST_F(WebServerTest, GarbageInsteadOfHttpIsAnError) {
    RawServer junk(std::string("\x16\x03\x01\xff\xff not a web server\r\n\r\n"));
    ASSERT_NE(junk.port, 0);
    game.store().setString("ServerUrl", junk.base());
    start();
    EXPECT_TRUE(waitForLine("JSON Error : "));
    EXPECT_FALSE(game.logs().contains("data Json"));
}

TEST_F(WebServerTest, AFailedTlsHandshakeIsAnError) {
    // A plain-HTTP server at an https address: the handshake fails, nothing is read.
    std::string base = web.base();
    game.store().setString("ServerUrl", "https" + base.substr(4));
    start();
    EXPECT_TRUE(waitForLine("Error Occurs : "));
    EXPECT_TRUE(waitForLine("JSON Error : "));
    EXPECT_FALSE(game.logs().contains("data Json"));
}

TEST_F(WebServerTest, NothingListeningIsAnErrorNotAHang) {
    // Nothing normally listens on port 1, so the connection is refused; if it were not, the
    // one-second connect limit would still end the attempt within the five-second wait.
    game.store().setString("ServerUrl", "http://127.0.0.1:1/games/");
    start();
    EXPECT_TRUE(waitForLine("Error Occurs : "));
    EXPECT_TRUE(waitForLine("JSON Error : "));
}

TEST(CurlHttpTest, OnlyWebAddressesAreFetched) {
    rt::Log log;
    rt::curl::CurlHttp http(log);
    auto r = http.send(rt::HttpMethod::Get, "file:///etc/hostname", {}, {});
    // No game runs here, so the test polls the client itself, at most 100 times.
    for (int i = 0; i < 100 && !r->isDone(); ++i) {
        http.poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_FALSE(r->error().empty());
    // Many Linux machines have this file with text in it, so an empty text tells a refused address
    // from one that was read.
    EXPECT_TRUE(r->text().empty());
}

}  // namespace
