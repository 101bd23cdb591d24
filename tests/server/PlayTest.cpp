// ludo-server as players meet it: the program itself, started by the test on
// 127.0.0.1 at a port the system picks, and WebSocket clients of the test's
// own (Beast) playing whole matches through /play; clients that misbehave in
// the ways one can, each refused or closed while the others play on; one that
// drops and comes back; and the same over wss:// with a certificate made for
// the test. Every wait is bounded.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "online/Protocol.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// gets the test's own environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
namespace ev = online::ev;
namespace msg = online::msg;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using online::ServerEvent;
using online::Why;

// The server program, from its start to a SIGTERM at the end of the test.
class ServerProcess {
public:
    // Returns once the server has said which port it got, so a client made afterwards can connect
    // at once. Throws if the program cannot be started or does not say so within 10 s.
    explicit ServerProcess(const std::vector<std::string>& options) {
        std::vector<std::string> args{LUDO_SERVER_PROGRAM, "--listen", "127.0.0.1:0"};
        args.insert(args.end(), options.begin(), options.end());
        // These point into the strings of args, so args must not change from here until the spawn.
        // The list ends with a null pointer, as exec requires.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end, and the child has no use for
        // the read end.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its own copy of the write end. Otherwise a server that dies early
        // would never show as end of file below, and the loop would wait out its 10 s.
        close(out[1]);
        if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
        // Its one line says where it listens.
        std::string line;
        const auto end = Clock::now() + 10s;
        // The line may come in pieces, so they are gathered until a newline. poll waits 100 ms at
        // a time so that the deadline is looked at even when nothing arrives.
        while (line.find('\n') == std::string::npos && Clock::now() < end) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, size_t(n));
        }
        close(out[0]);
        const std::string marker = "listening on 127.0.0.1:";
        const auto at = line.find(marker);
        if (at == std::string::npos) throw std::runtime_error("the server said: " + line);
        // stoi stops at the first character that is not a digit, so whatever follows the port on
        // the line does no harm.
        port = static_cast<unsigned short>(std::stoi(line.substr(at + marker.size())));
        said = line;
    }
    // Asks with SIGTERM and looks every 10 ms for up to 5 s; waitpid gives 0 while the process
    // still runs. After that SIGKILL ends it and a blocking waitpid collects it, so no process is
    // left behind, and the test fails.
    ~ServerProcess() {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto end = Clock::now() + 5s;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ADD_FAILURE() << "the server did not stop on SIGTERM";
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        // A server ended by a signal fails here as well as one that exits with an error: stopping
        // on SIGTERM has to be an orderly exit with 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server's exit status " << status;
    }

    unsigned short port = 0;
    std::string said;

private:
    pid_t pid_ = 0;
};

// One WebSocket to /play, run on the test's io_context.
class Link {
public:
    virtual ~Link() = default;
    // May be called before the connection is open; the text then waits. The default for binary
    // belongs to this declaration, so it holds for calls through Link and not through WsLink.
    virtual void send(const std::string& text, bool binary = false) = 0;
    // Gone without a close frame, as a phone that loses its network.
    virtual void cut() = 0;
    // Whole messages in the order they came. The link only adds to it; whoever reads takes them
    // out.
    std::deque<std::string> inbox;
    // opened is set by the WebSocket handshake and not taken back, so a link that worked and then
    // ended has both set. One that never got through has closed alone.
    bool opened = false, closed = false;
    int closeCode = 0;  // of the server's close frame; 0 for none
};

// Plain and TLS links differ only in the stream underneath. The further constructor arguments go
// to that stream: none for plain TCP, the ssl::context for TLS. The handlers hold a bare this, so
// a link must outlive those still queued on the io_context.
template <class Next>
class WsLink final : public Link {
public:
    template <class... Args>
    WsLink(asio::io_context& io, unsigned short port, Args&&... args) : ws_(io, std::forward<Args>(args)...), port_(port) {
        // Covers the TCP connect and the TLS handshake, until upgrade() takes the deadline off.
        beast::get_lowest_layer(ws_).expires_after(10s);
        beast::get_lowest_layer(ws_).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                                                   [this](beast::error_code ec) {
                                                       if (ec) return fail();
                                                       // Decided when compiling, because a bare tcp_stream
                                                       // has no handshake to call.
                                                       if constexpr (kTls)
                                                           ws_.next_layer().async_handshake(ssl::stream_base::client,
                                                                                            [this](beast::error_code e) {
                                                                                                if (e) return fail();
                                                                                                upgrade();
                                                                                            });
                                                       else
                                                           upgrade();
                                                   });
    }
    void send(const std::string& text, bool binary) override {
        out_.push_back({text, binary});
        flush();
    }
    // Closes the socket under the WebSocket, so no close frame is sent. closed is set at once,
    // without waiting for the pending read to fail.
    void cut() override {
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
        closed = true;
    }

private:
    static constexpr bool kTls = !std::is_same_v<Next, beast::tcp_stream>;
    void fail() { closed = true; }
    void upgrade() {
        // The WebSocket stream brings its own timeouts, and the deadline of the TCP stream must be
        // off before they take over, or it would cut a long match after 10 s.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.read_message_max(1 << 20);
        ws_.async_handshake("127.0.0.1:" + std::to_string(port_), "/play", [this](beast::error_code ec) {
            if (ec) return fail();
            opened = true;
            // The one start of the read loop. The flush sends what was queued while the link was
            // still connecting.
            read();
            flush();
        });
    }
    // Each finished read starts the next, so one read is under way at a time, as Beast requires.
    // The loop ends at the first error, which is also how a close by the server is noticed.
    void read() {
        ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                closed = true;
                closeCode = ws_.reason().code;
                return;
            }
            inbox.push_back(beast::buffers_to_string(buffer_.data()));
            // async_read appends to the buffer; without this the next message would come with this
            // one in front of it.
            buffer_.consume(buffer_.size());
            read();
        });
    }
    // Beast allows one write at a time, so writing_ holds back the rest and each finished write
    // starts the next.
    void flush() {
        if (!opened || closed || writing_ || out_.empty()) return;
        writing_ = true;
        ws_.binary(out_.front().second);
        // The buffer only refers to the front string, which therefore stays in the queue until the
        // handler runs. Pushing onto the back of a deque meanwhile does not move it.
        ws_.async_write(asio::buffer(out_.front().first), [this](beast::error_code ec, std::size_t) {
            writing_ = false;
            out_.pop_front();
            // After an error nothing more is sent; the pending read is what reports the link as
            // closed.
            if (!ec) flush();
        });
    }

    websocket::stream<Next> ws_;
    unsigned short port_;
    beast::flat_buffer buffer_;
    std::deque<std::pair<std::string, bool>> out_;
    bool writing_ = false;
};

using Plain = WsLink<beast::tcp_stream>;
using Tls = WsLink<beast::ssl_stream<beast::tcp_stream>>;

// The seat to move according to a snapshot, or -1 when its match text cannot be read, which equals
// no seat a bot has been given.
int turnOf(const online::RoomView& v) {
    const auto match = rules::fromText(v.match);
    return match ? match->turn : -1;
}

// A player: rolls at its turn and picks at random, no faster than the
// server allows (its own budget a little below the server's).
struct Bot {
    // A fixed seed gives the same sequence of picks from run to run.
    explicit Bot(std::unique_ptr<Link> l, unsigned seed) : link(std::move(l)), pick(seed) {}

    void say(const online::ClientMessage& m) { outbox.push_back(online::toText(m)); }
    // With forge set, the roll names its own value. It is written by hand to carry a field beside
    // the type.
    void roll() { outbox.push_back(forge ? R"({"t":"roll","value":6})" : online::toText(msg::Roll{})); }
    // A new connection that takes the seat back.
    void comeBack(std::unique_ptr<Link> l) {
        // The old link is put aside, not destroyed, since its handlers may still run.
        gone.push_back(std::move(link));
        link = std::move(l);
        closeSeen = false;
        // Messages meant for the old connection are dropped so that the resume is the first thing
        // said on the new one. closeSeen starts over too, or the end of the new link would go
        // unnoticed.
        outbox.clear();
        say(msg::Resume{token});
    }
    bool over() const {
        return std::any_of(log.begin(), log.end(), [](const ServerEvent& e) { return std::holds_alternative<ev::Over>(e); });
    }
    template <class E> std::vector<E> all() const {
        std::vector<E> found;
        for (const auto& e : log)
            if (const auto* x = std::get_if<E>(&e)) found.push_back(*x);
        return found;
    }

    // Messages come before the close, so events that arrived just ahead of it are still taken and
    // logged. The close is acted on once for each link.
    void pump(Clock::time_point now) {
        while (!link->inbox.empty()) {
            const std::string text = std::move(link->inbox.front());
            link->inbox.pop_front();
            take(text);
        }
        if (link->closed && !closeSeen) {
            closeSeen = true;
            closes.push_back(link->closeCode);
            // Leaves at once, because the callback may have put a new link in place; its outbox
            // waits for the next round.
            if (whenClosed) return whenClosed(*this);
        }
        // budget comes last in the condition because asking it spends one message's worth, which
        // must not happen when nothing can be sent.
        while (!outbox.empty() && link->opened && !link->closed && budget(now)) {
            link->send(outbox.front());
            outbox.pop_front();
        }
    }

    void take(const std::string& text) {
        std::string why;
        const auto e = online::parseServerEvent(text, &why);
        if (!e) {
            ADD_FAILURE() << "unreadable: " << text << ": " << why;
            return;
        }
        std::visit(
            [&](const auto& x) {
                using E = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<E, ev::Welcome>) {
                    // Counting starts again from the number the snapshot stands at, so a bot that
                    // comes back sees no gap for events it missed. The seat is set before turnOf
                    // is compared with it.
                    seen = x.at;
                    seat = x.seat;
                    token = x.token;
                    code = x.code;
                    // A turn that had begun before the snapshot is picked up from the phase: a
                    // roll if one is due, else the first piece offered.
                    if (turnOf(x.snapshot) == seat && x.snapshot.phase == online::Phase::Roll) roll();
                    if (turnOf(x.snapshot) == seat && x.snapshot.phase == online::Phase::Move)
                        say(msg::Move{x.snapshot.pieces.at(0)});
                } else if constexpr (requires { x.n; }) {
                    // Numbered events must follow each other without a gap: after 7 comes 8.
                    // Before the first number is known, any is taken.
                    if (seen >= 0) {
                        EXPECT_EQ(x.n, seen + 1) << "a gap before " << E::kType;
                    }
                    seen = x.n;
                } else {
                    // Events without a number of their own name the last numbered one instead, or
                    // 0 if there was none.
                    EXPECT_EQ(x.at, std::max(seen, 0)) << E::kType;
                }
                if constexpr (std::is_same_v<E, ev::Turn>)
                    if (x.seat == seat) roll();
                if constexpr (std::is_same_v<E, ev::Rolled>)
                    if (x.seat == seat && x.ms > 0) say(msg::Move{x.pieces[pick() % x.pieces.size()]});
                if constexpr (std::is_same_v<E, ev::Rejected>) refusals.push_back(x.why);
            },
            *e);
        log.push_back(*e);
        // Last, so that the hook finds the event in the log and what it says goes behind the bot's
        // own answer.
        if (hook) hook(*this, *e);
    }

    // A bucket of 18 messages refilled at 9 a second. After 18 at once the next must wait about
    // 111 ms. A refusal keeps the part refilled so far, so asking often does not slow the refill.
    bool budget(Clock::time_point now) {
        level = std::min(18.0, level + 9.0 * std::chrono::duration<double>(now - last).count());
        last = now;
        if (level < 1) return false;
        level -= 1;
        return true;
    }

    std::unique_ptr<Link> link;
    std::vector<std::unique_ptr<Link>> gone;  // kept: their handlers may still be queued
    std::mt19937 pick;
    std::deque<std::string> outbox;
    double level = 18;
    Clock::time_point last = Clock::now();
    bool forge = false;
    std::function<void(Bot&, const ServerEvent&)> hook;  // after each event
    std::function<void(Bot&)> whenClosed;
    bool closeSeen = false;
    std::vector<ServerEvent> log;
    std::vector<Why> refusals;
    std::vector<int> closes;  // the close codes of its connections that ended
    // -1 until the first Welcome.
    int seat = -1, seen = -1;
    std::string token, code;
};

// The match a bot saw: the seed is the commit's and replays the history to its end.
void checkOver(const Bot& b) {
    // Fits a bot that kept one connection throughout: exactly one start and one end in its log. A
    // failed ASSERT leaves only this function, not the test that called it.
    const auto start = b.all<ev::Start>();
    const auto over = b.all<ev::Over>();
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(over.size(), 1u);
    const auto seed = rules::seedFromHex(over[0].seed);
    ASSERT_TRUE(seed);
    // The seed shown at the end must be the one committed to at the start, so the dice cannot have
    // been chosen along the way.
    EXPECT_EQ(rules::commitmentOf(*seed), start[0].commit);
    const rules::Replay replay = rules::replayHistory(start[0].seats, *seed, over[0].history, true);
    EXPECT_TRUE(replay.ok) << replay.problem;
    EXPECT_EQ(int(over[0].ranking.size()), start[0].seats);
}

class Play : public ::testing::Test {
protected:
    // Must come before plain(), which reads the server's port.
    void serve(const std::vector<std::string>& options = {}) { server = std::make_unique<ServerProcess>(options); }
    std::unique_ptr<Link> plain() { return std::make_unique<Plain>(io, server->port); }
    // bots is a deque so that the references given out here stay good as more are added. Seeds run
    // 1, 2, 3 in the order the bots are made.
    Bot& bot(std::unique_ptr<Link> link) { return bots.emplace_back(std::move(link), unsigned(bots.size() + 1)); }
    // Runs the clients until `done`, at most `limit`.
    void pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!done() && Clock::now() < end) {
            // An io_context that has run out of work stays stopped, and run_for would return at
            // once without a restart.
            if (io.stopped()) io.restart();
            // Short slices, so that the bots answer soon after a message arrives. Running into the
            // limit is no failure here; the caller has to check what it waited for.
            io.run_for(2ms);
            const auto now = Clock::now();
            for (Bot& b : bots) b.pump(now);
        }
    }
    bool allOver(std::initializer_list<Bot*> some) {
        return std::all_of(some.begin(), some.end(), [](Bot* b) { return b->over(); });
    }
    // A room of `count` by code, which starts once its last seat is taken.
    std::vector<Bot*> room(int count) {
        std::vector<Bot*> players{&bot(plain())};
        players[0]->say(msg::Create{count, online::Colour::Blue, "Ann"});
        // The others need the code to join, and it comes with the creator's Welcome.
        pump([&] { return !players[0]->code.empty(); }, 10s);
        for (int k = 1; k < count; ++k) {
            players.push_back(&bot(plain()));
            players.back()->say(msg::Join{players[0]->code, "P" + std::to_string(k)});
        }
        pump([&] { return std::all_of(players.begin(), players.end(), [](Bot* b) { return b->seat >= 0; }); }, 10s);
        return players;
    }

    // Declared first: the links' sockets go before the loop they run on.
    asio::io_context io;
    std::unique_ptr<ServerProcess> server;
    // Destroyed before the server, so the links are gone by the time it gets its SIGTERM.
    std::deque<Bot> bots;
};

TEST_F(Play, AFourSeatRoomByCodeAndATwoSeatQuickMatchPlayToTheirEnds) {
    serve();
    // This match is already running when the two below ask for a quick one, so the server has both
    // at once.
    const auto four = room(4);
    Bot& e = bot(plain());
    Bot& f = bot(plain());
    e.say(msg::Quick{2, online::Colour::Red, "Eve"});
    f.say(msg::Quick{2, online::Colour::Green, "Fay"});
    pump([&] { return allOver({four[0], four[1], four[2], four[3], &e, &f}); }, 240s);
    for (Bot* b : {four[0], four[1], four[2], four[3], &e, &f}) {
        ASSERT_TRUE(b->over()) << "seat " << b->seat;
        checkOver(*b);
        // No refusals shows that the bots kept to the turns, the pieces offered and the server's
        // message rate.
        EXPECT_TRUE(b->refusals.empty());
        EXPECT_TRUE(b->all<ev::Away>().empty());
    }
    // The same code means the two were put into one room with each other.
    EXPECT_EQ(e.code, f.code);
    EXPECT_EQ(four[3]->all<ev::Over>(), four[0]->all<ev::Over>());
}

TEST_F(Play, AbuseIsRefusedOrClosedWhileTheOthersPlayOn) {
    serve();
    // Connections of no room, each closed for what it sent.
    struct Junk { const char* what; std::string text; bool binary; int code; };
    // The codes are WebSocket's own: 1007 for data that makes no sense as its type, 1008 for a
    // breach of policy, 1009 for a message too big. The binary text gives its length because it
    // begins with a zero byte, at which a plain C string would end.
    const Junk junk[] = {
        {"garbage", "garbage", false, 1007},
        {"binary junk", std::string("\x00\xff\x13\x37", 4), true, 1007},
        {"a 1 MiB message", std::string(1 << 20, '{'), false, 1009},
        {"another version", R"({"t":"create","v":2,"seats":2,"colour":"RED","name":"X"})", false, 1008},
    };
    std::vector<std::unique_ptr<Link>> junkLinks;
    for (const Junk& j : junk) {
        // Sent before the link is open, so each text waits in its queue and is the first message
        // after the handshake. No bot reads these links, so what the server says stays in their
        // inboxes for the checks below.
        junkLinks.push_back(plain());
        junkLinks.back()->send(j.text, j.binary);
    }

    const auto players = room(4);
    Bot &ann = *players[0], &bob = *players[1], &cat = *players[2], &dan = *players[3];
    ann.forge = true;  // every roll of hers names a value: it must change nothing
    // Ann, when the seat after hers is to move: a roll, and a move of a piece.
    ann.hook = [done = false](Bot& b, const ServerEvent& e) mutable {
        const auto* t = std::get_if<ev::Turn>(&e);
        // Only once, and only when the turn goes to the seat right after hers, so that both
        // messages come out of turn.
        if (done || !t || t->seat != b.seat + 1) return;
        done = true;
        b.roll();
        b.say(msg::Move{0});
    };
    // Bob sends a 1 MiB message, Cat a piece out of range, Dan a flood of
    // resyncs: each is closed, and comes back on a new connection with its token.
    auto misbehave = [this](Bot& b, int turn, std::function<void(Bot&)> act) {
        // Counts the turns of all the seats as this bot hears them and acts at exactly one of
        // them.
        b.hook = [turn, act, turns = 0](Bot& self, const ServerEvent& e) mutable {
            if (std::holds_alternative<ev::Turn>(e) && ++turns == turn) act(self);
        };
        b.whenClosed = [this](Bot& self) {
            // Comes back from the first close only. A second one would still be recorded in closes
            // and fail the count below.
            if (self.gone.empty()) self.comeBack(plain());
        };
    };
    // Turns 12, 24 and 36 keep the three apart. All three send on the link directly, past the
    // bot's own budget, which would otherwise spread Dan's 200 messages over many seconds.
    misbehave(bob, 12, [](Bot& b) { b.link->send(std::string(1 << 20, 'x')); });
    misbehave(cat, 24, [](Bot& b) { b.link->send(R"({"t":"move","piece":7})"); });
    misbehave(dan, 36, [](Bot& b) {
        for (int k = 0; k < 200; ++k) b.link->send(online::toText(msg::Resync{}));
    });
    pump([&] { return allOver({&ann, &bob, &cat, &dan}); }, 300s);

    for (std::size_t k = 0; k < junkLinks.size(); ++k) {
        EXPECT_TRUE(junkLinks[k]->closed) << junk[k].what;
        // A megabyte still being written may meet the reset before the close frame (see Bob's below).
        if (junk[k].code == 1009 && junkLinks[k]->closeCode == 0) continue;
        EXPECT_EQ(junkLinks[k]->closeCode, junk[k].code) << junk[k].what;
    }
    // Another version is told so before the close.
    ASSERT_EQ(junkLinks[3]->inbox.size(), 1u);
    const auto refusal = online::parseServerEvent(junkLinks[3]->inbox[0]);
    ASSERT_TRUE(refusal);
    // The 0 is the last event number, since this connection never had any.
    EXPECT_EQ(*refusal, ServerEvent(ev::Rejected{0, "create", Why::Version}));
    for (Bot* b : players) {
        ASSERT_TRUE(b->over()) << "seat " << b->seat;
    }
    checkOver(ann);
    // Just the two messages out of turn. Her forged rolls were taken as plain ones, and checkOver
    // has shown that the dice in the history are those of the seed, not her sixes.
    EXPECT_EQ(ann.refusals, (std::vector<Why>{Why::NotYourTurn, Why::NotYourTurn}));
    EXPECT_TRUE(ann.closes.empty());
    // 1009, or no close frame at all: the server closes while Bob is still
    // writing his megabyte, and on a busy machine the kernel's reset to the
    // unread rest can reach him before the close frame he has not read yet.
    ASSERT_EQ(bob.closes.size(), 1u);
    EXPECT_TRUE(bob.closes[0] == 1009 || bob.closes[0] == 0) << bob.closes[0];
    EXPECT_EQ(cat.closes, std::vector<int>{1007});
    EXPECT_EQ(dan.closes, std::vector<int>{1008});
    // How many depends on timing, so only that there were some before the close.
    EXPECT_GT(std::count(dan.refusals.begin(), dan.refusals.end(), Why::TooFast), 0);
    // Each came back to the seat it had, and played it again.
    EXPECT_EQ(ann.all<ev::Back>().size(), 3u);
    for (Bot* b : {&bob, &cat, &dan}) {
        // The first from joining and the second from resuming. A move by the same seat, numbered
        // after the second and marked as the player's own, shows that the seat was really played
        // again.
        EXPECT_EQ(b->all<ev::Welcome>().size(), 2u);
        const auto moves = ann.all<ev::Moved>();
        const int backAt = b->all<ev::Welcome>().back().at;
        EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [&](const ev::Moved& m) {
            return m.seat == b->seat && m.n > backAt && m.by == online::By::Player;
        })) << "seat " << b->seat;
    }
}

TEST_F(Play, AClientThatDropsMidMatchComesBackWithItsToken) {
    serve({"--turn-seconds", "3", "--away-seconds", "5"});
    const auto players = room(3);
    Bot &ann = *players[0], &bob = *players[1], &cat = *players[2];
    Clock::time_point cutAt{};
    bob.hook = [&, turns = 0](Bot& b, const ServerEvent& e) mutable {
        if (std::holds_alternative<ev::Turn>(e) && ++turns == 20) {
            b.link->cut();
            cutAt = Clock::now();
        }
    };
    // One second more after the cut, for the news to reach the others.
    pump([&] { return cutAt != Clock::time_point{} && Clock::now() > cutAt + 1s; }, 120s);
    ASSERT_FALSE(ann.all<ev::Away>().empty()) << "the others hear that he is gone";
    // The event's own number cannot be known beforehand, so it is taken from the event itself; the
    // other fields are what is compared.
    EXPECT_EQ(ann.all<ev::Away>()[0], (ev::Away{ann.all<ev::Away>()[0].n, bob.seat, online::AwayWhy::Gone, false}));
    bob.hook = {};
    bob.comeBack(plain());
    pump([&] { return allOver({&ann, &bob, &cat}); }, 240s);
    ASSERT_TRUE(allOver({&ann, &bob, &cat}));
    EXPECT_EQ(cat.all<ev::Back>().size(), 1u);
    EXPECT_EQ(bob.all<ev::Welcome>().back().seat, 1);
    checkOver(ann);
    // He was away for part of the match, but the end he is told is the one the others got.
    EXPECT_EQ(bob.all<ev::Over>(), ann.all<ev::Over>());
}

TEST_F(Play, WssWithACertificateTheClientTrustsAlone) {
    const std::filesystem::path home = std::getenv("HOME");
    const auto cert = home / "cert.pem", key = home / "key.pem";
    // Self-signed, with a key that has no passphrase, so the server can load it unattended. The
    // address stands in subjectAltName because that is where the client's check looks for an IP
    // address.
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
                             " -addext subjectAltName=IP:127.0.0.1 -keyout " + key.string() + " -out " + cert.string() +
                             " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    serve({"--tls-cert", cert.string(), "--tls-key", key.string()});
    EXPECT_NE(server->said.find("(https, wss)"), std::string::npos);
    ssl::context trusting(ssl::context::tls_client);
    // Only this certificate is loaded and not the system's roots, so a handshake that succeeds
    // shows the server presented it.
    trusting.load_verify_file(cert.string());
    // Without this a TLS client accepts whatever certificate it is shown, and the name check below
    // would not be enforced.
    trusting.set_verify_mode(ssl::verify_peer);
    trusting.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    auto secure = [&] { return std::make_unique<Tls>(io, server->port, trusting); };

    // HTTPS on the same address.
    {
        beast::ssl_stream<beast::tcp_stream> stream(io, trusting);
        beast::get_lowest_layer(stream).expires_after(10s);
        beast::get_lowest_layer(stream).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->port));
        stream.handshake(ssl::stream_base::client);
        beast::http::request<beast::http::empty_body> req{beast::http::verb::get, "/healthz", 11};
        req.set(beast::http::field::host, "127.0.0.1");
        beast::http::write(stream, req);
        beast::flat_buffer buffer;
        beast::http::response<beast::http::string_body> res;
        beast::http::read(stream, buffer, res);
        EXPECT_EQ(res.result(), beast::http::status::ok);
        EXPECT_EQ(res.body(), "ok\n");
    }
    // A plain WebSocket gets nowhere on a TLS port.
    auto plainLink = plain();
    // The TCP connect succeeds; it is the WebSocket handshake that fails, which is why closed is
    // set while opened stays false.
    pump([&] { return plainLink->closed; }, 10s);
    EXPECT_TRUE(plainLink->closed);
    EXPECT_FALSE(plainLink->opened);

    Bot& e = bot(secure());
    Bot& f = bot(secure());
    e.say(msg::Quick{2, online::Colour::Red, "Eve"});
    f.say(msg::Quick{2, online::Colour::Red, "Fay"});
    pump([&] { return allOver({&e, &f}); }, 240s);
    ASSERT_TRUE(allOver({&e, &f}));
    checkOver(e);
    EXPECT_EQ(e.all<ev::Over>(), f.all<ev::Over>());
}

}  // namespace
