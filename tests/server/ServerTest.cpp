// ludo-server in this process on 127.0.0.1, a port the system picks: the
// game's own requests through its web client, and raw bytes for what no
// well-behaved client sends. The server runs only while a test polls its
// io_context, so every wait below is a bounded loop of polls.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "LudoTesting.h"
#include "Server.h"
#include "ServiceStandIns.h"
#include "curl/CurlHttp.h"
#include "services/net/InternetChecker.h"
#include "services/web/JSONLoader.h"

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

// Creates missing parent folders first, since opening a stream does not. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and complete before a
// server can read it. Binary mode keeps the bytes as given.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A client that sends bytes as given and reads what comes back, polling the server meanwhile.
class RawClient {
public:
    // The connect can block without a poll of the server: the system completes the handshake for a
    // listening socket before the server accepts it. Non-blocking mode is set only afterwards, so
    // that connect itself still waits.
    RawClient(asio::io_context& io, const tcp::endpoint& at) : io_(io), socket_(io) {
        socket_.connect(at);
        socket_.non_blocking(true);
    }
    // On a non-blocking socket a full send buffer makes this throw instead of wait, so requests
    // must stay small; the largest here is a little over 4 KB.
    void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    // Reads until `done` holds, the server hangs up, or `limit` passes.
    void pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tested before each read, so bytes left from an earlier pump can satisfy
        // it at once, and a closed connection is not read again.
        while (!closed && !done() && std::chrono::steady_clock::now() < end) {
            // Runs only the handlers that are ready and returns, so client and server take turns
            // on this one thread.
            io_.poll();
            char buf[65536];
            boost::system::error_code ec;
            const std::size_t n = socket_.read_some(asio::buffer(buf), ec);
            // Nothing has arrived yet, which is no failure; the short sleep keeps the loop from
            // spinning.
            if (ec == asio::error::would_block) std::this_thread::sleep_for(1ms);
            else if (ec) closed = true;
            else received.append(buf, n);
        }
    }
    // With a condition that never holds, only a hang-up or the limit ends the wait. After a
    // timeout `closed` is still false, which is how a caller tells the two apart.
    void pumpUntilClosed(std::chrono::milliseconds limit = 3000ms) {
        pump([] { return false; }, limit);
    }
    // How many whole answers have arrived (each with its Content-Length).
    int answers() const {
        // Walks the received bytes answer by answer: each step finds the blank line, reads the
        // length from the head before it and jumps over the body. With the blank line at 60 and a
        // length of 3, the next answer starts at 60 + 4 + 3 = 67.
        int count = 0;
        std::size_t at = 0;
        while (true) {
            const auto end = received.find("\r\n\r\n", at);
            if (end == std::string::npos) return count;
            const auto head = received.substr(at, end - at);
            const auto cl = head.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", matched in exactly this case; the number
            // ends at the line break. A head without the field counts as having no body.
            std::size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
            // Stops at a body still arriving, or at bytes that do not begin with a status line, so
            // a partial answer is not counted.
            if (head.find("HTTP/1.1 ") != 0 || received.size() < end + 4 + length) return count;
            ++count;
            at = end + 4 + length;
        }
    }

    // Gathers everything the connection has sent, across all pumps; it is not cleared between
    // requests.
    std::string received;
    bool closed = false;

private:
    // Held by reference, so the io_context must outlive the client.
    asio::io_context& io_;
    tcp::socket socket_;
};

// In "HTTP/1.1 200" the code sits at offsets 9 to 11, so 12 characters are needed. A missing or
// cut-off reply gives 0, which fails the comparison in the test instead of throwing.
int status(const std::string& reply) { return reply.size() >= 12 ? std::atoi(reply.substr(9, 3).c_str()) : 0; }
// The line break in front of the name makes it match only at the start of a line, so a longer
// field name ending in the same letters is not taken for it. Case must match, and an absent field
// gives an empty string.
std::string header(const std::string& reply, const std::string& name) {
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    // The 4 covers the line break before the name and the colon and space after it.
    const auto from = at + name.size() + 4;
    return reply.substr(from, reply.find("\r\n", from) - from);
}
// Takes everything after the first blank line, so it suits a reply holding a single answer. No
// blank line and an empty body both give an empty string.
std::string body(const std::string& reply) {
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string{} : reply.substr(at + 4);
}

// Builds a small site with a secret file beside it, then starts a server on it. Tests talk to that
// server through RawClient or `ask`, and change nothing in the settings once it runs.
class ServerTest : public ::testing::Test {
protected:
    ServerTest() {
        // The fresh home every test runs in: nothing here outlives the run.
        const fs::path home = std::getenv("HOME");
        web = home / "web";
        outside = home / "outside";
        writeFile(web / "index.html", "<!doctype html><title>ludo</title>");
        writeFile(web / "ludo.js", "var ludo;");
        // The length is given because the text starts with a zero byte; without it the string
        // would come out empty.
        writeFile(web / "ludo.wasm", std::string("\0asm", 4));
        writeFile(web / "ludo.data", "packed");
        writeFile(web / "data.json", "{}");
        writeFile(web / "manifest.webmanifest", "{}");
        writeFile(web / "icon.png", "\x89PNG");
        writeFile(web / "icon.svg", "<svg/>");
        writeFile(web / "font.woff2", "wOF2");
        writeFile(web / "sw.js", "self;");
        writeFile(outside / "secret.txt", "SECRET");
        // A link inside the served folder that leads out of it: a request for /out/secret.txt has
        // a harmless-looking path, and only following the link shows where it ends.
        fs::create_directory_symlink(outside, web / "out");
        settings.listen = tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0);
        settings.webDir = web;
        settings.version = "7.8.9";
        // Short, so that the stalled-client test ends quickly.
        settings.readTimeout = 300ms;
        // Comes last, once the files exist and the settings are filled in. The real port is known
        // only from here on, through `endpoint()`.
        server.emplace(io, settings);
    }
    // One request on its own connection, closed after the answer.
    std::string ask(const std::string& request) {
        // Returns when the server hangs up, so requests normally carry "Connection: close"; on a
        // connection left open this would wait out the full three seconds.
        RawClient c(io, server->endpoint());
        c.send(request);
        c.pumpUntilClosed();
        return c.received;
    }

    fs::path web, outside;
    // Declared before the server, so it is destroyed after it; the server's sockets need a living
    // io_context.
    asio::io_context io;
    ludo::server::ServerSettings settings;
    // Optional because the server can be built only after the constructor's body has filled in the
    // settings.
    std::optional<ludo::server::Server> server;
};

// Registration and configuration as the game itself asks: JSONLoader through libcurl.
TEST_F(ServerTest, TheGameRegistersAndReadsTheServersVersion) {
    InternetChecker::internetConnectBool = true;
    rt::Log clientLog;
    rt::curl::CurlHttp http{clientLog, {.timeoutSeconds = 2, .connectTimeoutSeconds = 2, .maxAnswerBytes = 64 * 1024}};
    const std::string id = "0123456789abcdef0123456789abcdef";
    ludo::testing::FixedDeviceId device{id};
    ludo::testing::TestGame game{{.http = &http, .deviceId = &device}};
    // Stored before the screen is loaded, so the address is there from the loader's first moment.
    game.store().setString("ServerUrl", "http://127.0.0.1:" + std::to_string(server->endpoint().port()) +
                                            ludo::server::RequestHandler::kGamePath);
    game.screens().add("Loader", [](rt::Runtime&, rt::Object& root) { root.createChild("JSONLoader").add<JSONLoader>(); });
    ASSERT_TRUE(game.loadScreen("Loader"));
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Waits for both log lines, since registration and configuration are separate answers, and
    // gives up after five seconds so that a failure shows in the checks below.
    while (!(game.logs().contains("Successfull : registered") && game.logs().contains("data Json")) &&
           std::chrono::steady_clock::now() < end) {
        // Server and game share this thread, so each round gives both a turn; without the poll no
        // request would be answered.
        io.poll();
        game.stepFrames(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(game.logs().contains("Successfull : registered"));
    ASSERT_NE(JSONLoader::_instance, nullptr);
    // A version that was never read becomes an empty string and fails the comparison instead of
    // throwing.
    EXPECT_EQ(JSONLoader::_instance->version.value_or(""), "7.8.9");
    EXPECT_TRUE(server->registrations().contains(id));
}

TEST_F(ServerTest, RegistrationTakesOnlyWhatTheGameSends) {
    // `status` is the answer expected and `kept` says whether the id must then be on the server's
    // list.
    struct Case { const char* what; std::string method, type, body; int status; bool kept; };
    const std::string id = "fedcba9876543210fedcba9876543210";
    const Case cases[] = {
        {"the game's body", "POST", "application/json", R"({"uid":")" + id + R"("})", 200, true},
        {"no device id: answered, not kept", "POST", "application/json", R"({"uid":"123456789"})", 200, false},
        {"upper-case hex", "POST", "application/json", R"({"uid":"FEDCBA9876543210FEDCBA9876543210"})", 400, false},
        {"too short", "POST", "application/json", R"({"uid":"fedcba98"})", 400, false},
        {"not JSON", "POST", "application/json", "uid=" + id, 400, false},
        {"a number", "POST", "application/json", R"({"uid":12})", 400, false},
        {"another member", "POST", "application/json", R"({"uid":")" + id + R"(","x":1})", 400, false},
        {"form data", "POST", "application/x-www-form-urlencoded", R"({"uid":")" + id + R"("})", 415, false},
        {"a GET", "GET", "", "", 405, false},
    };
    std::size_t kept = 0;  // only the first case's id, whatever follows
    for (const Case& c : cases) {
        std::string request = c.method + " /games/android/fourpawns/php_scripts/registerGamer.php HTTP/1.1\r\nHost: x\r\n";
        if (!c.type.empty()) request += "Content-Type: " + c.type + "\r\n";
        // The length is computed from the body, so a refusal comes from the method, type or
        // content and not from bad framing.
        request += "Content-Length: " + std::to_string(c.body.size()) + "\r\nConnection: close\r\n\r\n" + c.body;
        const std::string reply = ask(request);
        EXPECT_EQ(status(reply), c.status) << c.what;
        if (c.kept) kept = 1;
        // Checked after each case, so a refused request that still left an entry is caught at the
        // case that caused it.
        EXPECT_EQ(server->registrations().size(), kept) << c.what;
    }
    EXPECT_TRUE(server->registrations().contains(id));
    EXPECT_EQ(server->registrations().size(), 1u);
}

// With room for two, "a" fills one place and its repeat is Known without using another, "b" fills
// the second, and "c" is Full and must not be stored.
TEST(ServerRegistrations, StopAtTheirBound) {
    ludo::server::Registrations r(2);
    using O = ludo::server::Registrations::Outcome;
    EXPECT_EQ(r.add(std::string(32, 'a')), O::Added);
    EXPECT_EQ(r.add(std::string(32, 'a')), O::Known);
    EXPECT_EQ(r.add(std::string(32, 'b')), O::Added);
    EXPECT_EQ(r.add(std::string(32, 'c')), O::Full);
    EXPECT_FALSE(r.contains(std::string(32, 'c')));
}

TEST_F(ServerTest, ThePagesFilesAndNothingOutsideTheirFolder) {
    // A null type or body is not checked. An empty body matches any content, so the wasm and png
    // rows check only status, type and caching.
    struct Case { std::string target; int status; const char* type; const char* body; bool noCache; };
    const std::string secret = (outside / "secret.txt").string();
    const Case cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html>", true},
        {"/index.html?v=2", 200, "text/html; charset=utf-8", "<!doctype html>", true},
        {"/ludo.js", 200, "text/javascript; charset=utf-8", "var ludo;", false},
        {"/sw.js", 200, "text/javascript; charset=utf-8", "self;", true},
        {"/ludo.wasm", 200, "application/wasm", "", false},
        {"/ludo.data", 200, "application/octet-stream", "packed", false},
        {"/data.json", 200, "application/json", "{}", false},
        {"/manifest.webmanifest", 200, "application/manifest+json", "{}", false},
        {"/icon.png", 200, "image/png", "", false},
        {"/icon.svg", 200, "image/svg+xml", "<svg/>", false},
        {"/font.woff2", 200, "font/woff2", "wOF2", false},
        {"/healthz", 200, "text/plain; charset=utf-8", "ok", false},
        {"/games/android/fourpawns/json/android_fourpawns.json", 200, "application/json", R"({"cur_ver":"7.8.9"})", true},
        {"/missing.html", 404, nullptr, nullptr, false},
        {"/../outside/secret.txt", 404, nullptr, nullptr, false},
        {"/%2e%2e/outside/secret.txt", 404, nullptr, nullptr, false},
        {"/%2E%2E%2Foutside%2Fsecret.txt", 404, nullptr, nullptr, false},
        {"//etc/passwd", 404, nullptr, nullptr, false},
        {"/" + secret, 404, nullptr, nullptr, false},
        {"/out/secret.txt", 404, nullptr, nullptr, false},
        {"/ludo.js%00.html", 404, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string reply = ask("GET " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(status(reply), c.status) << c.target;
        // Searches the whole reply, headers included, and whatever the status, so an error page
        // quoting the file would fail too.
        EXPECT_EQ(reply.find("SECRET"), std::string::npos) << c.target;
        if (c.type) {
            EXPECT_EQ(header(reply, "Content-Type"), c.type) << c.target;
        }
        if (c.body) {
            // Position 0 means the body begins with the expected text; "ok" therefore matches an
            // answer of "ok" and a line break.
            EXPECT_EQ(body(reply).find(c.body), 0u) << c.target;
        }
        // Compares two truth values, so the header must be there where expected and must not say
        // no-cache anywhere else.
        EXPECT_EQ(header(reply, "Cache-Control") == "no-cache", c.noCache) << c.target;
    }
    EXPECT_EQ(status(ask("POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")), 405);
}

TEST_F(ServerTest, HeadGivesTheLengthWithoutTheBytes) {
    const std::string reply = ask("HEAD /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status(reply), 200);
    // Measured from the file on disk, so the length must be that of the body a GET would send,
    // though none follows.
    EXPECT_EQ(header(reply, "Content-Length"), std::to_string(fs::file_size(web / "index.html")));
    EXPECT_TRUE(body(reply).empty());
}

// /metrics as Prometheus scrapes it: the provider's text made afresh each time,
// never cached; not found until the server hands the handler a provider.
TEST(ServerMetrics, AreScrapedAfreshAndOnlyWhenProvided) {
    namespace http = boost::beast::http;
    using ludo::server::RequestHandler;
    RequestHandler handler("1.0", std::nullopt, 10);
    // Calls the handler directly, with no socket or server. 11 is Beast's number for HTTP/1.1, and
    // `std::get` throws if the answer is of another kind than text.
    auto ask = [&](http::verb method, const char* target = "/metrics") {
        RequestHandler::Request request{method, target, 11};
        request.keep_alive(true);
        auto answer = handler.handle(request);
        return std::get<RequestHandler::TextResponse>(std::move(answer));
    };
    EXPECT_EQ(ask(http::verb::get).result(), http::status::not_found);

    // Counts the provider's calls. The number is part of the text, so an answer reused from an
    // earlier scrape would show the old count.
    int scrapes = 0;
    handler.setMetrics([&] { return "# TYPE scrapes counter\nscrapes " + std::to_string(++scrapes) + "\n"; });
    for (const int expected : {1, 2}) {
        const auto res = ask(http::verb::get);
        EXPECT_EQ(res.result(), http::status::ok);
        EXPECT_EQ(res[http::field::content_type], "text/plain; version=0.0.4; charset=utf-8");
        EXPECT_EQ(res[http::field::cache_control], "no-store");
        EXPECT_EQ(res.body(), "# TYPE scrapes counter\nscrapes " + std::to_string(expected) + "\n");
        EXPECT_TRUE(res.keep_alive());
    }
    // The query does not change which path is found, and this is the third call of the provider.
    EXPECT_EQ(ask(http::verb::get, "/metrics?name=x").body(), "# TYPE scrapes counter\nscrapes 3\n");
    // A HEAD runs the provider too, as the fourth call: 23 bytes for the TYPE line and 10 for the
    // count line make 33.
    const auto head = ask(http::verb::head);
    EXPECT_EQ(head.result(), http::status::ok);
    EXPECT_TRUE(head.body().empty());
    EXPECT_EQ(head[http::field::content_length], "33");  // the GET's length: "...scrapes 4\n"
    const auto post = ask(http::verb::post);
    EXPECT_EQ(post.result(), http::status::method_not_allowed);
    EXPECT_EQ(post[http::field::allow], "GET, HEAD");
    // Only the exact path is the metrics page, even with a provider set.
    EXPECT_EQ(ask(http::verb::get, "/metrics/x").result(), http::status::not_found);
}

TEST_F(ServerTest, KeepAliveAnswersTwoRequestsOnOneConnection) {
    RawClient c(io, server->endpoint());
    c.send("GET /ludo.js HTTP/1.1\r\nHost: x\r\n\r\n");
    // Waits for a counted answer rather than a hang-up, since HTTP/1.1 keeps the connection open
    // unless told otherwise.
    c.pump([&] { return c.answers() == 1; });
    ASSERT_EQ(c.answers(), 1);
    EXPECT_FALSE(c.closed);
    c.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    // The count covers the whole connection, so the second answer brings it to 2, and only if it
    // begins right where the first one's body ends.
    c.pump([&] { return c.answers() == 2; });
    EXPECT_EQ(c.answers(), 2);
    EXPECT_NE(c.received.find("\r\n\r\nok\n"), std::string::npos);
}

TEST_F(ServerTest, AnOversizeBodyIsRefused) {
    // One byte more than 4096, with a matching Content-Length, so size is the only thing wrong
    // with the request.
    const std::string big(4097, 'x');
    const std::string reply = ask("POST /games/android/fourpawns/php_scripts/registerGamer.php HTTP/1.1\r\nHost: x\r\n"
                                  "Content-Type: application/json\r\nContent-Length: 4097\r\n\r\n" + big);
    EXPECT_EQ(status(reply), 413);
}

TEST_F(ServerTest, GarbageClosesOnlyItsOwnConnection) {
    // Opened before the bad client and left waiting, so it shows that an existing connection
    // survives the other's failure.
    RawClient good(io, server->endpoint());
    RawClient bad(io, server->endpoint());
    // Ends in a blank line, so the server has a finished head to judge and need not wait for more
    // bytes.
    bad.send("\x16\x03\x01\xff\xff not a web client\r\n\r\n");
    bad.pumpUntilClosed();
    EXPECT_TRUE(bad.closed);
    EXPECT_EQ(status(bad.received), 400);
    good.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    good.pump([&] { return good.answers() == 1; });
    EXPECT_EQ(status(good.received), 200);
    EXPECT_FALSE(good.closed);
}

TEST_F(ServerTest, AStalledClientIsDroppedAfterTheTimeout) {
    RawClient slow(io, server->endpoint());
    const auto start = std::chrono::steady_clock::now();
    slow.send("GET /index.html HTTP/1.1\r\nHost: x\r\n");  // and never the blank line
    slow.pumpUntilClosed(3000ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(slow.closed);
    // The server hangs up without sending any answer, not even an error status.
    EXPECT_TRUE(slow.received.empty());
    // Allows 50 ms below the 300 ms timeout for timer differences, while still proving that the
    // server waited. The upper bound lies under the pump's own 3000 ms, so a wait that merely ran
    // out cannot pass.
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 2500ms);
}

}  // namespace
