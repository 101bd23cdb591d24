// Message connections through Boost.Beast against WebSocket servers the test
// runs itself on 127.0.0.1 (ports the system picks), in the clear and over
// TLS with a certificate made for the test. Everything runs on this thread:
// the test polls the servers and the provider in turn, for a bounded time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "beast/BeastSocket.h"

namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using boost::beast::error_code;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;
using ::testing::StartsWith;

using PlainStream = websocket::stream<boost::beast::tcp_stream>;
using TlsStream = websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

// The server's side of one connection: what it was sent, and what the test has it do.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void send(std::string text, bool binary = false) = 0;
    virtual void close(const std::string& reason) = 0;  // after what was sent
    virtual void drop() = 0;                            // hangs up without a word
    std::string target;                                 // the path the client asked for
    std::vector<std::string> received;
    // Set by end() once this side has closed its socket. Tests wait on it to know that the server
    // has seen the connection go.
    bool ended = false;
    int clientCloseCode = 0;  // of the client's close frame; 0 while none came
};

// One implementation serves both stream types. Each pending operation captures a shared_ptr to the
// peer, so the peer and its buffers live until the last handler has run or been destroyed. Reading
// is a chain in which each handler starts the next read, and writing is a second chain that drains
// outbox_.
template <class Stream>
class PeerOf final : public Peer, public std::enable_shared_from_this<PeerOf<Stream>> {
public:
    // The arguments after echo build the stream: a socket for a plain connection, a socket and a
    // TLS context for a secure one.
    template <class... Args>
    PeerOf(bool echo, Args&&... args) : ws_(std::forward<Args>(args)...), echo_(echo) {}

    // Kept apart from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the object. Call it once, after make_shared.
    void start() {
        auto self = this->shared_from_this();
        // The choice must be made at compile time: the layer under a plain WebSocket stream is a
        // tcp_stream, which has no async_handshake, so an ordinary if would not compile for it.
        if constexpr (std::is_same_v<Stream, TlsStream>)
            ws_.next_layer().async_handshake(ssl::stream_base::server, [self](error_code ec) {
                if (ec) return self->end();
                self->readRequest();
            });
        else
            readRequest();
    }
    // Queues the message and starts a write only when none is running, since a Beast stream takes
    // one async_write at a time. A running write picks up the rest from its handler.
    void send(std::string text, bool binary) override {
        outbox_.push_back({std::move(text), binary});
        if (!writing_) write();
    }
    // Storing the reason also marks the close as wanted. With a write running, the close waits
    // until write() finds the outbox empty, so queued messages go out first.
    void close(const std::string& reason) override {
        closeReason_ = reason;
        if (!writing_) closeNow();
    }
    // Closes the TCP stream beneath TLS and WebSocket, so the client gets no close frame. The
    // pending read then fails, and its handler calls end().
    void drop() override { boost::beast::get_lowest_layer(ws_).close(); }

private:
    void readRequest() {
        // The upgrade request is read here, not inside async_accept, so that its path can be
        // recorded and a refusal can be sent as plain HTTP before any WebSocket exists.
        http::async_read(ws_.next_layer(), buffer_, request_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec) return self->end();
            self->target = std::string(self->request_.target());
            if (self->target == "/refuse") return self->refuse();
            self->ws_.async_accept(self->request_, [self](error_code e) {
                if (e) return self->end();
                self->read();
            });
        });
    }
    // The response is a member because async_write needs it alive until the handler runs. The 11
    // is Beast's way to write HTTP/1.1, and prepare_payload() sets the length header from the
    // body, so the body must be filled first.
    void refuse() {
        refusal_ = {http::status::forbidden, 11};
        refusal_.body() = "not here";
        refusal_.prepare_payload();
        http::async_write(ws_.next_layer(), refusal_, [self = this->shared_from_this()](error_code, std::size_t) { self->end(); });
    }
    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            // The error `closed` means that a close frame arrived, and only then does reason()
            // hold the client's code. After a hang-up or another failure the code stays 0.
            if (ec == websocket::error::closed) self->clientCloseCode = self->ws_.reason().code;
            if (ec) return self->end();
            std::string text = boost::beast::buffers_to_string(self->buffer_.data());
            // async_read appends to the buffer, so without this the next message would begin with
            // the text of this one.
            self->buffer_.consume(self->buffer_.size());
            // The echo takes a copy of the text and has to come before the move into received on
            // the next line. It goes out as a text message whatever kind came in.
            if (self->echo_) self->send(text, false);
            self->received.push_back(std::move(text));
            self->read();
        });
    }
    // Needs a message in the outbox and no other write running; send() and the handler below see
    // to both.
    void write() {
        writing_ = true;
        // The kind of message is a setting of the stream that stays in force, so it is set again
        // before each write.
        ws_.binary(outbox_.front().second);
        // The buffer only points at the string, so the message stays at the front of the queue
        // until the write is over. Messages may be added meanwhile, because push_back on a deque
        // does not move the elements already there.
        ws_.async_write(asio::buffer(outbox_.front().first), [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->writing_ = false;
            // After a failed write nothing more is sent, and a close that was waiting is not
            // carried out. The read chain is what reports the end of the connection.
            if (ec) return;
            self->outbox_.pop_front();
            // The close is considered only when the queue is empty. With two messages queued and
            // close() called during the first, the second is written next and the close frame
            // follows it.
            if (!self->outbox_.empty()) self->write();
            else if (self->closeReason_) self->closeNow();
        });
    }
    // Needs closeReason_ to be set. The handler does nothing, since the pending read ends as well
    // and calls end().
    void closeNow() {
        ws_.async_close({websocket::close_code::normal, *closeReason_}, [self = this->shared_from_this()](error_code) {});
    }
    // The common end of a failed handshake, request or read, and of a refusal. The error is
    // dropped so that closing a socket that is already closed, as after drop(), does not throw.
    void end() {
        ended = true;
        error_code ignored;
        boost::beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    Stream ws_;
    bool echo_;
    boost::beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
    http::response<http::string_body> refusal_;
    std::deque<std::pair<std::string, bool>> outbox_;
    bool writing_ = false;
    // Empty while no close was asked for. An empty string inside it is still a request to close,
    // just without a reason, which is why a plain string would not do.
    std::optional<std::string> closeReason_;
};

// A WebSocket server on 127.0.0.1: every connection it takes becomes a peer;
// with `echo` each message comes straight back. `/refuse` is answered with
// HTTP 403 instead of a WebSocket.
class Server {
public:
    // The context is borrowed and must outlive the server; null means plain connections. The first
    // accept is only started here, and nothing is taken until someone polls io.
    explicit Server(ssl::context* tls = nullptr, bool echo = false) : tls_(tls), echo_(echo) {
        acceptor_.open(tcp::v4());
        // Port 0 lets the system pick a free port, so the real number is known only after the bind
        // and is read back two lines below.
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port = acceptor_.local_endpoint().port();
        accept();
    }
    std::string url(const std::string& path) const {
        return std::string(tls_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string where() const { return "127.0.0.1:" + std::to_string(port); }

    // Declared before peers and acceptor_, so it is built before the acceptor that uses it and
    // destroyed after both. Destroying it also frees the handlers still waiting, and with them the
    // peers they hold.
    asio::io_context io;
    // In the order the connections were accepted. A peer is added before its handshake, so its
    // presence does not mean that a WebSocket is open, and it stays here after it has ended.
    std::vector<std::shared_ptr<Peer>> peers;
    unsigned short port = 0;

private:
    // Takes one connection and then starts the next accept, so there is one accept waiting at a
    // time. An error ends the chain.
    void accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (ec) return;
            if (tls_) {
                // The peer keeps its concrete type here because start() is not part of Peer. The
                // list holds it through the base.
                auto peer = std::make_shared<PeerOf<TlsStream>>(echo_, std::move(socket), *tls_);
                peers.push_back(peer);
                peer->start();
            } else {
                auto peer = std::make_shared<PeerOf<PlainStream>>(echo_, std::move(socket));
                peers.push_back(peer);
                peer->start();
            }
            accept();
        });
    }

    ssl::context* tls_;
    bool echo_;
    tcp::acceptor acceptor_{io};
};

// Polls the client (while it lives) and the servers until `done`, at most `limit`.
bool until(rt::Socket* client, std::initializer_list<Server*> servers, const std::function<bool()>& done,
           std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time limit and before any polling, so one that already
    // holds succeeds at once. It runs once a pass, which lets callers collect messages or note
    // states inside it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Null once a test has destroyed the provider and wants only the servers to go on.
        if (client) client->poll();
        size_t ran = 0;
        for (Server* s : servers) {
            // An io_context that runs out of work counts as stopped, and poll() would then do
            // nothing until it is restarted.
            s->io.restart();
            ran += s->io.poll();
        }
        // Sleeps only when no server handler ran, so a busy exchange goes at full speed and an
        // idle wait does not spin.
        if (!ran) std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Appends what has arrived and returns the same vector, so a condition can fetch and check the
// size in one expression. Earlier messages are kept.
const std::vector<std::string>& takeAll(rt::SocketConnection& c, std::vector<std::string>& into) {
    std::string text;
    while (c.receive(text)) into.push_back(text);
    return into;
}

rt::Log quietLog() {
    rt::Log log;
    log.setQuiet(true);
    return log;
}

TEST(BeastSocketTest, MessagesGoBothWaysInOrder) {
    Server server;
    rt::Log log = quietLog();
    rt::beast::BeastSocket client(log);
    auto c = client.connect(server.url("/play?room=1"));
    // Holds for sure because nothing has been polled yet: the handshake can only progress inside
    // until().
    EXPECT_EQ(c->state(), rt::SocketState::Connecting);
    EXPECT_TRUE(client.busy());
    EXPECT_FALSE(c->send("too early"));
    ASSERT_TRUE(until(&client, {&server}, [&] { return c->open(); })) << c->error();
    ASSERT_EQ(server.peers.size(), 1u);
    Peer& peer = *server.peers[0];
    EXPECT_EQ(peer.target, "/play?room=1");

    // Many at once, one of them 60 KB: they go out one write after another.
    std::vector<std::string> up, down;
    // Each list gets 301 messages, with the large one after number 150. A small message that
    // overtook it would show up in the comparison of the whole lists.
    for (int i = 0; i < 300; ++i) {
        up.push_back("{\"t\":\"up\",\"i\":" + std::to_string(i) + "}");
        down.push_back("{\"t\":\"down\",\"i\":" + std::to_string(i) + "}");
        if (i == 150) {
            up.push_back(std::string(60 * 1024, 'u'));
            down.push_back(std::string(60 * 1024, 'd'));
        }
    }
    for (const std::string& m : up) ASSERT_TRUE(c->send(m));
    // The first call starts a write and the others only join the peer's queue, as no handler runs
    // before the next poll.
    for (const std::string& m : down) peer.send(m);
    std::vector<std::string> got;
    ASSERT_TRUE(until(&client, {&server}, [&] {
        // Collected on every pass; the wait is over when both directions have delivered their full
        // count.
        takeAll(*c, got);
        return peer.received.size() >= up.size() && got.size() >= down.size();
    }));
    EXPECT_EQ(peer.received, up);
    EXPECT_EQ(got, down);
    EXPECT_TRUE(c->open());
    EXPECT_TRUE(c->error().empty());
    EXPECT_TRUE(client.busy());
}

// What the server does to an open connection, and what the game is told.
TEST(BeastSocketTest, TheServerEndingAConnectionReachesError) {
    struct Case {
        const char* what;
        std::function<void(Peer&)> act;
        std::string error;    // PORT: the server's
        int clientCloseCode;  // of the close frame the client ends with itself (0: none)
    };
    // The last two break a rule of the client's, so it ends the connection with a code of its own.
    // The oversized message is 65537 bytes, one more than the limit.
    const std::vector<Case> cases = {
        {"a close with a reason", [](Peer& p) { p.close("the room closed"); },
         "the server closed the connection: the room closed", 0},
        {"a close without one", [](Peer& p) { p.close(""); }, "the server closed the connection", 0},
        {"a hang-up", [](Peer& p) { p.drop(); }, "the connection to 127.0.0.1:PORT was lost (the server hung up)", 0},
        {"a binary message", [](Peer& p) { p.send("\x01\x02", true); }, "the server sent a message that is not text", 1003},
        {"a message over 64 KiB", [](Peer& p) { p.send(std::string(64 * 1024 + 1, 'x')); },
         "the server sent a message larger than 64 KiB", 1009},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Server server;
        rt::Log log = quietLog();
        rt::beast::BeastSocket client(log);
        auto c = client.connect(server.url("/"));
        ASSERT_TRUE(until(&client, {&server}, [&] { return c->open(); })) << c->error();
        Peer& peer = *server.peers[0];
        // A message at the limit still arrives, before whatever ends the connection.
        peer.send(std::string(64 * 1024, 'k'));
        std::vector<std::string> got;
        ASSERT_TRUE(until(&client, {&server}, [&] { return !takeAll(*c, got).empty(); }));
        k.act(peer);
        // Three separate ends: the game's handle is closed, the server has closed its socket, and
        // the provider has no work left. The close code can be read only after the server's end.
        ASSERT_TRUE(until(&client, {&server}, [&] { return c->closed() && peer.ended && !client.busy(); }));
        std::string expected = k.error;
        // The port differs from run to run, so the table holds a placeholder of four letters that
        // is replaced here.
        if (auto at = expected.find("PORT"); at != std::string::npos) expected.replace(at, 4, std::to_string(server.port));
        EXPECT_EQ(c->error(), expected);
        if (k.clientCloseCode) {
            EXPECT_EQ(peer.clientCloseCode, k.clientCloseCode);
        }
        EXPECT_EQ(got.size(), 1u);
        EXPECT_FALSE(c->send("after"));
    }
}

TEST(BeastSocketTest, ConnectionsThatNeverOpenSayWhy) {
    Server server;
    // Listening, so the connection is taken, and never answering: the
    // opening handshake waits until the time limit.
    asio::io_context idle;
    tcp::acceptor silent(idle, {asio::ip::make_address("127.0.0.1"), 0});
    const std::string silentAt = "127.0.0.1:" + std::to_string(silent.local_endpoint().port());
    // Filled inside the block below. The acceptor there closes at the end of the block, leaving an
    // address where nobody listens, so connecting to it is refused.
    std::string closedAt;
    {
        tcp::acceptor gone(idle, {asio::ip::make_address("127.0.0.1"), 0});
        closedAt = "127.0.0.1:" + std::to_string(gone.local_endpoint().port());
    }
    struct Case {
        std::string url, error;
        bool prefix;
    };
    // The last case speaks TLS to a plain server, which cannot read the greeting as HTTP and hangs
    // up. The text in the brackets comes from below the client, so only the start is compared.
    const std::vector<Case> cases = {
        {"ws://" + closedAt + "/", "could not reach " + closedAt + ": Connection refused", false},
        {server.url("/refuse"), "the server at " + server.where() + " refused the connection (HTTP 403 Forbidden)", false},
        {"ws://" + silentAt + "/", "no answer from " + silentAt + " within 300 ms", false},
        {"wss://" + server.where() + "/", "could not agree a secure connection with " + server.where() + " (", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        rt::Log log = quietLog();
        rt::beast::BeastSocket client(log, {.connectTimeout = 300ms});
        const auto start = std::chrono::steady_clock::now();
        auto c = client.connect(k.url);
        bool everOpen = false;
        ASSERT_TRUE(until(&client, {&server}, [&] {
            // Looked at on every pass, so that a connection that opened for a moment and then
            // closed would still be noticed.
            everOpen = everOpen || c->open();
            return c->closed() && !client.busy();
        }));
        if (k.prefix) {
            EXPECT_THAT(c->error(), StartsWith(k.error));
        } else {
            EXPECT_EQ(c->error(), k.error);
        }
        EXPECT_FALSE(everOpen);
        // Only the silent server has to use up the whole limit; the others may fail sooner.
        // Without this check, giving up early with the right text would pass.
        if (k.url.find(silentAt) != std::string::npos) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
        }
    }
}

TEST(BeastSocketTest, AddressesNoServerHasFailAtOnce) {
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"http://127.0.0.1/", "does not start with ws:// or wss://"},
        {"127.0.0.1:80", "does not start with ws:// or wss://"},
        {"ws://", "names no host"},
        {"ws://:8080/play", "names no host"},
        {"ws://127.0.0.1:0/", "has a port that is not a number from 1 to 65535"},
        {"ws://127.0.0.1:65536/", "has a port that is not a number from 1 to 65535"},
        {"ws://127.0.0.1:80x/", "has a port that is not a number from 1 to 65535"},
        {"ws://127.0.0.1:/", "has a port that is not a number from 1 to 65535"},
        {"ws://player@127.0.0.1/", "names a user, which the game never sends"},
        {"ws://127.0.0.1/a room", "holds a space or a character no address holds"},
        {"ws://127.0.0.1/play#lobby", "has a #fragment, which a WebSocket address cannot have"},
        {"ws://[::1/", "has a [ without its ]"},
        {"ws://[127.0.0.1]/", "has something other than an IPv6 address in [ ]"},
        {"ws://game_server/", "has a host name with a character no name holds"},
    };
    rt::Log log = quietLog();
    rt::beast::BeastSocket client(log);
    for (const auto& [url, why] : bad) {
        SCOPED_TRACE(url);
        // No polling follows: the handle must come back already closed, with its error set. One
        // provider serves the whole list, and it must have no work left at the end.
        auto c = client.connect(url);
        EXPECT_TRUE(c->closed());
        EXPECT_EQ(c->error(), "the server address \"" + url + "\" " + why);
        EXPECT_FALSE(c->send("x"));
    }
    EXPECT_FALSE(client.busy());
}

TEST(BeastSocketTest, ServerAddressesAreTakenApart) {
    struct Case {
        std::string url;
        bool secure;
        std::string host;
        int port;
        std::string target, where;
    };
    // The cases cover what is filled in or kept: port 443 or 80 when none is given, "/" for a
    // missing path, "/?v=1" for a query without one, and a scheme in capitals. An IPv6 host loses
    // its brackets in `host` and has them again in `where`.
    const std::vector<Case> cases = {
        {"ws://127.0.0.1:8080/play?v=1", false, "127.0.0.1", 8080, "/play?v=1", "127.0.0.1:8080"},
        {"WSS://Ludo.example", true, "Ludo.example", 443, "/", "Ludo.example:443"},
        {"ws://ludo.example?v=1", false, "ludo.example", 80, "/?v=1", "ludo.example:80"},
        {"wss://[::1]:9443/play", true, "::1", 9443, "/play", "[::1]:9443"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        rt::SocketUrl u;
        // An empty result means success; otherwise it would be the complaint.
        ASSERT_EQ(rt::parseSocketUrl(k.url, u), "");
        EXPECT_EQ(u.secure, k.secure);
        EXPECT_EQ(u.host, k.host);
        EXPECT_EQ(u.port, k.port);
        EXPECT_EQ(u.target, k.target);
        EXPECT_EQ(u.where(), k.where);
    }
}

TEST(BeastSocketTest, OurCloseSendsWhatWasQueuedThenACloseFrameAndNothingMoreArrives) {
    Server server;
    rt::Log log = quietLog();
    rt::beast::BeastSocket client(log);
    auto c = client.connect(server.url("/"));
    ASSERT_TRUE(until(&client, {&server}, [&] { return c->open(); })) << c->error();
    Peer& peer = *server.peers[0];
    EXPECT_TRUE(c->send(std::string(60 * 1024, 'a')));
    EXPECT_TRUE(c->send("leave"));
    c->close();
    // The handle reads closed at once, although the two messages and the close frame still have to
    // go out during later polls.
    EXPECT_TRUE(c->closed());
    EXPECT_FALSE(c->send("more"));
    // Sent before the server has polled in the client's messages, so these are on their way while
    // the client is closing. The game must not receive them.
    for (int i = 0; i < 20; ++i) peer.send("late " + std::to_string(i));
    ASSERT_TRUE(until(&client, {&server}, [&] { return peer.ended && !client.busy(); }));
    ASSERT_EQ(peer.received.size(), 2u);
    EXPECT_EQ(peer.received[1], "leave");
    EXPECT_EQ(peer.clientCloseCode, 1000);
    std::string text;
    EXPECT_FALSE(c->receive(text)) << text;
    // A close the game asked for is no failure, so no error is left.
    EXPECT_EQ(c->error(), "");
}

TEST(BeastSocketTest, AConnectionTheGameLetsGoOfIsClosed) {
    Server server;
    rt::Log log = quietLog();
    rt::beast::BeastSocket client(log);
    auto c = client.connect(server.url("/"));
    ASSERT_TRUE(until(&client, {&server}, [&] { return c->open(); })) << c->error();
    // Letting go of the handle without close() must have the same effect: the provider ends the
    // connection with the normal code 1000 during the polls that follow.
    c.reset();
    ASSERT_TRUE(until(&client, {&server}, [&] { return server.peers[0]->ended && !client.busy(); }));
    EXPECT_EQ(server.peers[0]->clientCloseCode, 1000);
}

// Handlers still waiting in Asio go with the provider: none may run on what
// it freed (the sanitizer build watches), and the handles the game keeps stay usable.
TEST(BeastSocketTest, DestroyedWithConnectionsOpenAndOpening) {
    Server server;
    asio::io_context idle;
    // Takes the TCP connection through the system's queue but never answers, which keeps the
    // second connection in its opening handshake.
    tcp::acceptor silent(idle, {asio::ip::make_address("127.0.0.1"), 0});
    rt::Log log = quietLog();
    auto client = std::make_unique<rt::beast::BeastSocket>(log);
    auto open = client->connect(server.url("/"));
    auto opening = client->connect("ws://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/");
    ASSERT_TRUE(until(client.get(), {&server}, [&] { return open->open(); })) << open->error();
    Peer& peer = *server.peers[0];
    for (int i = 0; i < 50; ++i) peer.send(std::string(4096, 'p'));
    for (int i = 0; i < 50; ++i) open->send(std::string(4096, 'g'));
    // The result is not checked: the wait is there to get traffic moving, so that reads and writes
    // are under way when the provider is destroyed.
    until(client.get(), {&server}, [&] { return !peer.received.empty(); });
    client.reset();
    for (auto* c : {open.get(), opening.get()}) {
        EXPECT_TRUE(c->closed());
        EXPECT_EQ(c->error(), "the game closed the connection");
        EXPECT_FALSE(c->send("x"));
        c->close();
    }
    // The server sees the connection go: its socket was closed, not left behind.
    EXPECT_TRUE(until(nullptr, {&server}, [&] { return peer.ended; }));
}

// A certificate and key of the test's own, for 127.0.0.1 and localhost, and
// one for another name; the client trusts what SSL_CERT_FILE names.
class BeastSocketTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string dir = (std::filesystem::temp_directory_path() / "ludo-tls-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, so it needs the string's own writable
        // memory, and `dir` holds the real path only afterwards.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        folder = dir;
        std::filesystem::create_directory(folder / "no-certificates");
        std::ofstream(folder / "empty.pem").close();
        make("here", "127.0.0.1", "IP:127.0.0.1,DNS:localhost");
        make("elsewhere", "ludo.example", "DNS:ludo.example");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    // Makes a certificate that is its own issuer, so a client trusts it by having that same file
    // as its authority. The key has no passphrase, which lets the server load it unattended. A
    // command that fails stops the set-up here.
    static void make(const std::string& name, const std::string& cn, const std::string& names) {
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout '" +
                                    (folder / (name + ".key")).string() + "' -out '" + (folder / (name + ".pem")).string() +
                                    "' -subj '/CN=" + cn + "' -addext 'subjectAltName=" + names + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // What the client trusts: that file alone (SSL_CERT_DIR an empty folder),
    // or with `systemFolder` the system's folder of authorities besides.
    static void trust(const std::string& file, bool systemFolder = false) {
        setenv("SSL_CERT_FILE", (folder / file).c_str(), 1);
        if (systemFolder) unsetenv("SSL_CERT_DIR");
        else setenv("SSL_CERT_DIR", (folder / "no-certificates").c_str(), 1);
    }
    // The caller keeps the context and has to declare it before the Server, which holds only a
    // pointer to it.
    static std::unique_ptr<ssl::context> serverContext(const std::string& name) {
        auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
        context->use_certificate_chain_file((folder / (name + ".pem")).string());
        context->use_private_key_file((folder / (name + ".key")).string(), ssl::context::pem);
        return context;
    }

    // Static because the certificates are made once for the whole suite and removed after its last
    // test.
    static inline std::filesystem::path folder;
};

TEST_F(BeastSocketTlsTest, ATrustedCertificateForThisAddressCarriesMessages) {
    trust("here.pem");
    auto tls = serverContext("here");
    Server server(tls.get(), true);
    rt::Log log = quietLog();
    rt::beast::BeastSocket client(log);
    auto c = client.connect(server.url("/play"));
    ASSERT_TRUE(until(&client, {&server}, [&] { return c->open(); })) << c->error();
    std::vector<std::string> sent;
    for (int i = 0; i < 100; ++i) sent.push_back("message " + std::to_string(i));
    sent.push_back(std::string(60 * 1024, 's'));
    for (const std::string& m : sent) ASSERT_TRUE(c->send(m));
    std::vector<std::string> got;
    // The server echoes, so the full list coming back in order shows that both directions work
    // over TLS, the 60 KB message included.
    ASSERT_TRUE(until(&client, {&server}, [&] { return takeAll(*c, got).size() >= sent.size(); }));
    EXPECT_EQ(got, sent);
    c->close();
    ASSERT_TRUE(until(&client, {&server}, [&] { return server.peers[0]->ended && !client.busy(); }));
    EXPECT_EQ(server.peers[0]->clientCloseCode, 1000);
}

// As in the clear: the TLS streams go with the provider, one open with
// messages on their way, one within its handshake.
TEST_F(BeastSocketTlsTest, DestroyedWithSecureConnectionsOpenAndOpening) {
    trust("here.pem");
    auto tls = serverContext("here");
    Server server(tls.get(), true);
    rt::Log log = quietLog();
    auto client = std::make_unique<rt::beast::BeastSocket>(log);
    auto open = client->connect(server.url("/"));
    ASSERT_TRUE(until(client.get(), {&server}, [&] { return open->open(); })) << open->error();
    for (int i = 0; i < 50; ++i) open->send(std::string(4096, 'g'));
    auto opening = client->connect(server.url("/"));
    // Two peers mean that the second TCP connection was taken, not that its handshake is over. The
    // first must have received something, so that its messages are partly delivered when the
    // provider goes.
    until(client.get(), {&server}, [&] { return server.peers.size() == 2 && !server.peers[0]->received.empty(); });
    client.reset();
    for (auto* c : {open.get(), opening.get()}) {
        EXPECT_EQ(c->error(), "the game closed the connection");
        EXPECT_FALSE(c->send("x"));
    }
    // The second peer also reaches its end: its handshake fails when the client's socket closes,
    // and that handler calls end().
    EXPECT_TRUE(until(nullptr, {&server}, [&] { return server.peers[0]->ended && server.peers[1]->ended; }));
}

TEST_F(BeastSocketTlsTest, AnUntrustedCertificateOrAnotherNameIsRefused) {
    struct Case {
        const char* what;
        std::string serverCertificate, trusted;
        bool systemFolder;
        std::string error;
    };
    // The first case trusts the very certificate the server shows, so only the name can be at
    // fault. The other two show the right name without trust in it. Their text stops at "self"
    // because OpenSSL releases differ in writing "self-signed" with or without the hyphen.
    const std::vector<Case> cases = {
        {"a certificate for another name", "elsewhere", "elsewhere.pem", false,
         "the server's certificate is not trusted (it is not for 127.0.0.1)"},
        {"the system's authorities only", "here", "empty.pem", true, "the server's certificate is not trusted (self"},
        {"a trusted certificate, but not this one", "here", "elsewhere.pem", false,
         "the server's certificate is not trusted (self"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trust(k.trusted, k.systemFolder);
        auto tls = serverContext(k.serverCertificate);
        Server server(tls.get(), true);
        rt::Log log = quietLog();
        rt::beast::BeastSocket client(log);
        auto c = client.connect(server.url("/play"));
        bool everOpen = false;
        ASSERT_TRUE(until(&client, {&server}, [&] {
            everOpen = everOpen || c->open();
            return c->closed() && !client.busy();
        }));
        EXPECT_THAT(c->error(), StartsWith(k.error));
        EXPECT_FALSE(everOpen);
        // The server never got as far as a WebSocket request.
        ASSERT_EQ(server.peers.size(), 1u);
        // The path is stored only once a request has been read, which comes after the TLS
        // handshake, so an empty one shows that the client gave up before sending it.
        EXPECT_EQ(server.peers[0]->target, "");
    }
}

}  // namespace
