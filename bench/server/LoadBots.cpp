// ludo_server_load: thousands of players against one ludo-server, from one
// process on one thread. Bots fill four-seat rooms (most by a code one of
// them creates, a share through `quick`), play whole matches at a human pace
// and start a new room after each; the figures of the measured window come
// out as one JSON object on stdout. A separate phase then opens many
// connections at once that only ask for a seat, to see how a rush of joins
// is served. Phase lines on stderr ("ludo_server_load: measuring", ...) let a
// script sample the server at the same moments.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;
using boost::system::error_code;

// A Driver with one timer moves the shared Run from phase to phase and starts the rooms: a
// CodeTable fills a room with four PlayBots, a QuickSeat looks after one, and both make new bots
// after a match or a failure. PlayBot and JoinProbe derive from Link, which owns the socket,
// checks event numbers and hands messages on. All handlers run on one io_context thread and write
// into Run's Stats without locks. They keep their Link alive by shared_ptr, so an owner may let go
// of a bot at any time. The report is made once the loop has stopped.
struct Options {
    std::vector<unsigned short> ports;  // connections go round them, so that rooms span the processes
    int rooms = 100;
    double seconds = 60;
    double ramp = 10;
    int joins = 0;
    double joinTimeout = 10;
    double quickShare = 0.25;
    double delayMin = 0.75;
    double delayMax = 2.25;
    std::uint64_t seed = 1;
};

// The defaults named here are written out by hand; they have to be changed together with the
// initialisers in Options.
const char* const kUsage =
    "Usage: ludo_server_load --port PORT[,PORT...] [options]\n"
    "Bots playing whole four-seat matches on ws://127.0.0.1:PORT/play, then a rush of joins.\n"
    "With several ports (server processes sharing rooms), the connections go round them: a room's\n"
    "players are on different processes.\n"
    "  --rooms N         four-seat rooms of bots (4N connections; default 100)\n"
    "  --seconds S       the measured window, after the ramp (default 60)\n"
    "  --ramp S          spread the rooms' first connections over S seconds (default 10)\n"
    "  --joins N         then N connections at once, each only asking for a seat (default 0: none)\n"
    "  --join-timeout S  a join not welcomed within S seconds has timed out (default 10)\n"
    "  --quick-share F   the share of rooms filled through quick rather than a code (default 0.25)\n"
    "  --delay MIN:MAX   a bot's think time in seconds before each action (default 0.75:2.25)\n"
    "  --seed N          the bots' random choices (default 1)\n";

// Raises the soft limit on open files to the hard one: every connection is a
// descriptor, and the default soft limit (often 1024) is far below the
// thousands of players a run holds.
std::uint64_t raiseFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        // The result is not looked at: the limit is read again instead, so the caller gets what is
        // really in force. 0 stands for a limit that could not be read.
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    return lim.rlim_cur;
}

// Durations kept whole (microseconds), summarised at the end.
class Durations {
public:
    void add(Clock::duration d) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
        // Microseconds in 32 bits reach about 71 minutes; longer times are held at the maximum and
        // negative ones at 0, so nothing wraps round.
        values_.push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(us, 0, UINT32_MAX)));
    }
    std::size_t size() const { return values_.size(); }
    // Sorts the values in place, so the order in which they were added is lost. With no values
    // only the count is given, since there is no percentile to pick.
    json summary() {
        json s = {{"count", values_.size()}};
        if (values_.empty()) return s;
        std::sort(values_.begin(), values_.end());
        const auto at = [&](double p) {
            // Nearest rank: of 10 values p50 takes index ceil(5) - 1 = 4, the fifth smallest, and
            // p99 takes index ceil(9.9) - 1 = 9, the largest.
            const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values_.size()))) - 1;
            return ms(values_[std::min(i, values_.size() - 1)]);
        };
        s["p50"] = at(0.50);
        s["p90"] = at(0.90);
        s["p99"] = at(0.99);
        s["max"] = ms(values_.back());
        return s;
    }

private:
    // Rounds to hundredths of a millisecond: 1234 us becomes 123.4, then 123, then 1.23 ms.
    static double ms(std::uint32_t us) { return std::round(us / 10.0) / 100.0; }
    std::vector<std::uint32_t> values_;
};

// A run only moves forward through these; Joins is passed over when no joins were asked for.
enum class Phase { Ramp, Measure, Joins, Done };

// A roll answered, or a bot's timer fired, this late counts as slow.
constexpr auto kSlow = std::chrono::milliseconds(50);

struct Stats {
    Durations roll;      // roll sent → this seat's rolled, rolls sent in the window
    Durations rollInRush;  // the same, rolls sent from the joins' start to a few seconds after their end
    Durations timerLag;  // how late the bots' own timers fire in the window: a busy bot process shows here first
    Durations welcome;   // join phase: connection started → welcome
    // Where in the window the slow ones fell (second → count): stalls at a
    // steady period point at a sweep, on one side or the other.
    std::map<int, std::uint64_t> slowRolls, lateTimers;
    // A message counts as sent when it is queued, not when the socket has taken it.
    std::uint64_t sent = 0, received = 0, bytesIn = 0;
    std::uint64_t sentInWindow = 0, receivedInWindow = 0;
    std::uint64_t matchesStarted = 0, matchesOver = 0, matchesOverInWindow = 0, connectionsMade = 0;
    std::map<std::string, std::uint64_t> errors, rejections, anomalies, closedAfterOver;
    std::uint64_t orderViolations = 0;
    std::map<std::string, std::uint64_t> orderKinds;
    json orderExamples = json::array();
    int open = 0, peakOpen = 0;
    // The join phase, by the kind of first message.
    std::map<std::string, std::uint64_t> joinWelcomed, joinFailed, joinTimedOut;
};

class Link;

// What every connection shares: the loop, the options, the figures.
struct Run {
    Run(net::io_context& context, Options o)
        : io(context), opt(o), rng(o.seed) {
        for (unsigned short port : o.ports) {
            endpoints.emplace_back(net::ip::make_address("127.0.0.1"), port);
            hosts.push_back("127.0.0.1:" + std::to_string(port));
        }
        // Where the kernel's range can't be read or makes no sense, the defaults of portLow and
        // portHigh stand.
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        unsigned low = 0, high = 0;
        if (range >> low >> high && low >= 1024 && high > low && high <= 65535) portLow = low, portHigh = high;
    }
    net::io_context& io;
    Options opt;
    std::vector<tcp::endpoint> endpoints;
    // Same order as endpoints and indexed the same way, so the handshake names the very port that
    // was dialled.
    std::vector<std::string> hosts;
    // One generator for all bots. Draws happen in the order in which messages and timers arrive,
    // so the same seed need not give the same run.
    std::mt19937_64 rng;
    Stats stats;
    Phase phase = Phase::Ramp;
    Clock::time_point windowStart{}, windowEnd{};
    std::uint64_t nextId = 1;
    unsigned portLow = 32768, portHigh = 60999, nextPort = 0;

    // The next source port to try, round the kernel's own range of them.
    unsigned short sourcePort() {
        // With the default range of 28232 ports, 60999 is followed by 32768 again. The counter is
        // shared by all connections, so two bots starting together try different ports.
        const unsigned port = portLow + nextPort++ % (portHigh - portLow + 1);
        return static_cast<unsigned short>(port);
    }

    bool measuring() const { return phase == Phase::Measure; }
    int secondOfWindow(Clock::time_point t) const {
        // Cuts to whole seconds: 12.7 s into the window falls under 12.
        return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(t - windowStart).count());
    }
    bool done() const { return phase == Phase::Done; }
    Clock::duration thinkTime() {
        // Needs delayMin <= delayMax, which parse makes sure of.
        std::uniform_real_distribution<double> d(opt.delayMin, opt.delayMax);
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d(rng)));
    }
    std::string colour() {
        static const char* const colours[] = {"BLUE", "RED", "GREEN", "YELLOW"};
        return colours[rng() % 4];
    }
};

// Link demands a number `n` on these types, and PlayBot counts them as an anomaly once its match
// is over. A new room event has to be added here, or both checks miss it.
bool isRoomEvent(const std::string& t) {
    return t == "lobby" || t == "start" || t == "turn" || t == "rolled" || t == "moved" || t == "away" ||
           t == "back" || t == "emote" || t == "over";
}

// One WebSocket connection to /play: connects, reads JSON messages, checks
// that the room's event numbers come one by one, queues what it sends.
class Link : public std::enable_shared_from_this<Link> {
public:
    explicit Link(Run& run) : run_(run), id_(run.nextId++), ws_(run.io) {}
    virtual ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    void open() {
        // Set once, before the first attempt, so the time to welcome includes retries on other
        // source ports.
        started_ = Clock::now();
        connect(0);
    }

    void send(const json& message) {
        // Messages for a closing or dead connection are dropped without being counted.
        if (dead_ || closing_) return;
        out_.push_back(message.dump());
        ++run_.stats.sent;
        if (run_.measuring()) ++run_.stats.sentInWindow;
        // Before the handshake the message just waits in out_; during a write, the write's handler
        // takes it up next.
        if (opened_ && !writing_) write();
    }

    // A graceful close; nothing more reaches the subclass afterwards.
    void close() {
        if (dead_ || closing_) return;
        closing_ = true;
        // Without a finished handshake there is no WebSocket to close, so the socket is simply
        // dropped. If a write is under way, its handler does the closing, so that message still
        // goes out.
        if (!opened_) return drop();
        if (!writing_) closeNow();
    }

    bool isOpen() const { return opened_ && !dead_ && !closing_; }

protected:
    // Called once the handshake is done and opened_ is set, so a send from inside it starts
    // writing at once.
    virtual void onOpen() = 0;
    virtual void onMessage(const std::string& type, const json& m) = 0;
    // The connection failed or the server ended it; `why` says how.
    virtual void onLost(const std::string& why) = 0;

    Run& run_;
    // Also picks the server port, by id modulo the number of ports: with two ports, ids 1, 2, 3, 4
    // use ports 1, 0, 1, 0.
    const std::uint64_t id_;
    Clock::time_point started_{};
    std::int64_t last_ = 0;  // the room's last event number seen
    bool seated_ = false;
    std::string code_;
    int seat_ = -1;

private:
    // Every bot connects from 127.0.0.1 to the one port of the server, so a
    // kernel-chosen source port costs a walk over all the ports in use (the
    // bots' thread stalled for hundreds of milliseconds near 15,000
    // connections). Binding a port of the bots' own choosing first skips
    // that walk; a port held elsewhere is skipped.
    const tcp::endpoint& endpoint() const { return run_.endpoints[id_ % run_.endpoints.size()]; }

    void connect(int attempt) {
        auto& socket = ws_.next_layer();
        error_code ec;
        // On a retry the socket of the failed attempt is still open and bound to its port; it has
        // to go before a new one can be bound.
        if (socket.is_open()) socket.close(ec);
        socket.open(tcp::v4(), ec);
        if (ec) return fail("connect", ec);
        // If all 64 tries fail the socket stays unbound, and the connect below falls back to a
        // port the kernel picks.
        for (int i = 0; i < 64; ++i) {
            socket.bind(tcp::endpoint(endpoint().address(), run_.sourcePort()), ec);
            if (!ec) break;
        }
        // The handler holds a share of the object, so it outlives an owner that lets go meanwhile.
        // The same is done for every asynchronous call below.
        auto self = shared_from_this();
        // A port can bind and still clash on connecting. Each retry goes on from the next source
        // port; after attempt 8, the ninth connect, the error counts as a failure.
        socket.async_connect(endpoint(), [this, self, attempt](error_code ec2) {
            if (dead_) return;
            // The four numbers already taken (a closed connection of ours waiting out TIME_WAIT).
            if ((ec2 == net::error::address_in_use || ec2 == boost::system::errc::address_not_available) && attempt < 8)
                return connect(attempt + 1);
            if (ec2) return fail("connect", ec2);
            opened();
        });
    }

    void opened() {
        error_code ignored;
        // A game client sends each small message at once; so do the bots.
        ws_.next_layer().set_option(tcp::no_delay(true), ignored);
        // Ten seconds for the handshake, no idle limit and no pings of its own: a bot waiting long
        // for its turn is not cut off from this side.
        ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(10), websocket::stream_base::none(), false});
        ws_.text(true);
        auto self = shared_from_this();
        ws_.async_handshake(run_.hosts[id_ % run_.hosts.size()], "/play", [this, self](error_code ec) {
            // The link was dropped while the handshake ran; nothing may reach the subclass any
            // more.
            if (dead_) return;
            if (ec) return fail("handshake", ec);
            // Has to come before onOpen, as send only writes on an opened connection. From here on
            // drop also takes the link off the count of open ones.
            opened_ = true;
            ++run_.stats.connectionsMade;
            run_.stats.peakOpen = std::max(run_.stats.peakOpen, ++run_.stats.open);
            onOpen();
            // Covers messages queued before the handshake ended. If onOpen has sent something, a
            // write is already running and will empty the queue.
            if (!out_.empty() && !writing_) write();
            read();
        });
    }


    void read() {
        auto self = shared_from_this();
        ws_.async_read(buf_, [this, self](error_code ec, std::size_t bytes) {
            if (dead_) return;
            if (ec) {
                // The end of a close this side asked for is not a loss, so onLost is not called.
                if (closing_) return drop();
                return fail("read", ec);
            }
            ++run_.stats.received;
            if (run_.measuring()) ++run_.stats.receivedInWindow;
            run_.stats.bytesIn += bytes;
            const auto data = buf_.cdata();
            const char* text = static_cast<const char*>(data.data());
            // The last argument turns exceptions off: bad JSON gives a discarded value, which is
            // counted below, and the connection reads on.
            json m = json::parse(text, text + data.size(), nullptr, false);
            // Only after parsing, because `text` points into this buffer.
            buf_.consume(buf_.size());
            if (m.is_discarded() || !m.is_object() || !m.contains("t") || !m["t"].is_string()) {
                ++run_.stats.errors["not a JSON object with a type"];
            } else if (!closing_) {
                const std::string type = m["t"].get<std::string>();
                try {
                    // The order check runs first because a welcome sets seated_ and last_ there,
                    // and the subclass relies on seated_.
                    checkOrder(type, m);
                    onMessage(type, m);
                } catch (const json::exception&) {
                    ++run_.stats.errors["a field of the wrong kind in " + type];
                }
            }
            // A handler may have dropped the link; otherwise the next read starts only now, so
            // messages are handled strictly one after another.
            if (!dead_) read();
        });
    }

    void write() {
        writing_ = true;
        auto self = shared_from_this();
        // The buffer points at the string in the queue, so it stays there until the write is done.
        // Adding at the back of a deque leaves the front element where it is. writing_ keeps a
        // second write from starting, which Beast does not allow.
        ws_.async_write(net::buffer(out_.front()), [this, self](error_code ec, std::size_t) {
            writing_ = false;
            if (dead_) return;
            if (ec) return fail("write", ec);
            out_.pop_front();
            if (closing_) return closeNow();
            if (!out_.empty()) write();
        });
    }

    void closeNow() {
        auto self = shared_from_this();
        // The outcome of the close makes no difference: the socket is dropped either way.
        ws_.async_close(websocket::close_code::normal, [this, self](error_code) { drop(); });
    }

    void drop() {
        // The close handler and a failing read can both get here; the first one wins, so the count
        // of open connections goes down once.
        if (dead_) return;
        dead_ = true;
        if (opened_) --run_.stats.open;
        error_code ignored;
        ws_.next_layer().close(ignored);
    }

    void fail(const char* stage, error_code ec) {
        std::string why = std::string(stage) + ": ";
        if (ec == websocket::error::closed) why += "closed by the server, code " + std::to_string(ws_.reason().code);
        else why += ec.message();
        // Dropped before onLost is told, so whatever the subclass sends or closes from there has
        // no effect.
        drop();
        onLost(why);
    }

    void violation(const std::string& type, const char* kind, std::int64_t expected, std::int64_t got) {
        auto& s = run_.stats;
        ++s.orderViolations;
        ++s.orderKinds[kind];
        // Every violation is counted, but only the first 20 are kept as examples, so a broken run
        // can't fill memory or the report.
        if (s.orderExamples.size() < 20)
            s.orderExamples.push_back({{"connection", id_}, {"code", code_}, {"seat", seat_}, {"type", type},
                                       {"kind", kind}, {"expected", expected}, {"got", got}});
    }

    // Room events carry n = 1, 2, 3 … on every seated connection; welcome,
    // snapshot and rejected carry `at`, the last event they include, which
    // on an ordered connection is the last event already received.
    void checkOrder(const std::string& type, const json& m) {
        // Anything but an integer becomes -1, which the checks below treat as missing.
        const auto number = [](const json& v) { return v.is_number_integer() ? v.get<std::int64_t>() : -1; };
        if (m.contains("n")) {
            const std::int64_t n = number(m["n"]);
            if (n < 0) return violation(type, "n is not a number", last_ + 1, n);
            if (!seated_) {
                violation(type, "event before welcome", -1, n);
            } else if (n != last_ + 1) {
                // After event 4, a 7 is a gap (5 expected) and asks for a resync, while a 3 is a
                // repeat and asks for nothing.
                violation(type, n > last_ + 1 ? "gap" : "repeated or backwards", last_ + 1, n);
                // What a client does after a gap; the snapshot's `at` is checked below.
                if (n > last_ + 1) send({{"t", "resync"}});
            }
            // Moves on even after a violation, so one gap is reported once: after 4 and 7 the next
            // expected number is 8. A repeat never turns it back.
            last_ = std::max(last_, n);
            return;
        }
        if (isRoomEvent(type)) return violation(type, "room event without n", last_ + 1, -1);
        if (type != "welcome" && type != "snapshot" && type != "rejected") return;
        const std::int64_t at = m.contains("at") ? number(m["at"]) : -1;
        if (at < 0) return violation(type, "reply without at", last_, at);
        if (type == "welcome") {
            if (seated_) violation(type, "second welcome", last_, at);
            seated_ = true;
            // The welcome sets the starting point: with `at` 5, the first event expected is 6.
            last_ = at;
            return;
        }
        if (!seated_) return;  // refused before a seat: no room to count in
        if (at != last_) violation(type, at > last_ ? "reply ahead of the events received" : "reply behind the events received", last_, at);
        // A snapshot ahead of the events received is reported above and then accepted as the new
        // position, so counting goes on from it.
        if (type == "snapshot") last_ = std::max(last_, at);
    }

    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buf_;
    std::deque<std::string> out_;
    bool opened_ = false, writing_ = false, closing_ = false, dead_ = false;
};

// A player: sits down, readies, rolls and moves at a human pace, and leaves
// after the match. One object per connection.
class PlayBot final : public Link {
public:
    // Create opens a room and passes its code on through onCode; Join uses the code it was given;
    // Quick has none.
    enum class Role { Create, Join, Quick };
    using CodeFn = std::function<void(const std::string&)>;
    using DoneFn = std::function<void(bool ok, bool inLobby)>;

    PlayBot(Run& run, Role role, std::string code, CodeFn onCode, DoneFn onDone)
        : Link(run), role_(role), joinCode_(std::move(code)), onCode_(std::move(onCode)), onDone_(std::move(onDone)),
          timer_(run.io) {}

    // Ends the bot's connection on the run's behalf (its room is given up).
    void abort() {
        // close does not lead to onLost, so the end is reported here. On a bot that has already
        // finished, all three calls do nothing.
        timer_.cancel();
        close();
        finish(false);
    }

private:
    // What the single timer will do when it fires. A bot has at most one action pending;
    // scheduling another replaces it.
    enum class Action { None, Ready, Roll, Move, Leave };

    void onOpen() override {
        const std::string name = "Bot " + std::to_string(id_);
        switch (role_) {
        case Role::Create:
            send({{"t", "create"}, {"v", 1}, {"seats", 4}, {"colour", run_.colour()}, {"name", name}});
            break;
        case Role::Join: send({{"t", "join"}, {"v", 1}, {"code", joinCode_}, {"name", name}}); break;
        case Role::Quick:
            send({{"t", "quick"}, {"v", 1}, {"seats", 4}, {"colour", run_.colour()}, {"name", name}});
            break;
        }
    }

    void onMessage(const std::string& type, const json& m) override {
        auto& s = run_.stats;
        if (over_ && isRoomEvent(type)) ++s.anomalies["a room event after over: " + type];
        // A missing seat gives -2, which differs from the -1 of a bot not yet seated.
        const auto seatOf = [](const json& e) { return e.contains("seat") && e["seat"].is_number_integer() ? e["seat"].get<int>() : -2; };
        if (type == "welcome") {
            seat_ = seatOf(m);
            if (m.contains("code") && m["code"].is_string()) code_ = m["code"].get<std::string>();
            // In a code table this creates and opens the three joiners before it returns.
            if (role_ == Role::Create && onCode_) onCode_(code_);
            return;
        }
        if (type == "lobby") return onLobby(m);
        if (type == "start") {
            playing_ = true;
            // The match has begun without waiting for this bot's ready, so that message is no
            // longer due.
            if (pending_ == Action::Ready) cancel();
            // All four bots of a room get this event; counting at seat 0 alone counts the match
            // once. The end of a match is counted the same way.
            if (seat_ == 0) ++s.matchesStarted;
            return;
        }
        if (type == "turn") {
            if (seatOf(m) != seat_) return;
            if (rollSent_) ++s.anomalies["turn while this seat's roll is unanswered"];
            // Cleared even when the roll was never answered, so the new roll is timed from its own
            // start.
            rollSent_ = false;
            return schedule(Action::Roll, run_.thinkTime());
        }
        if (type == "rolled") {
            if (seatOf(m) != seat_) return;
            if (rollSent_) {
                const auto took = Clock::now() - rollAt_;
                // Sorted by the phase in which the roll was sent, not the one in which its answer
                // came: a roll sent at the end of the window and answered during the joins still
                // belongs to the window.
                if (rollPhase_ == Phase::Measure) {
                    s.roll.add(took);
                    if (took > kSlow) ++s.slowRolls[run_.secondOfWindow(rollAt_)];
                } else if (rollPhase_ == Phase::Joins) {
                    s.rollInRush.add(took);
                }
                rollSent_ = false;
            } else {
                ++s.anomalies["rolled for a present seat that sent no roll"];
                // The roll has been made without this bot's message, so the one still waiting on
                // the timer must not be sent.
                if (pending_ == Action::Roll) cancel();
            }
            const auto& pieces = m.contains("pieces") && m["pieces"].is_array() ? m["pieces"] : json::array();
            // With fewer than two pieces there is nothing to choose, and without a positive `ms`
            // the bot sends no choice either; it just waits for the next event.
            const bool choose = pieces.size() >= 2 && m.contains("ms") && m["ms"].is_number() && m["ms"].get<double>() > 0;
            if (choose) {
                // Kept as the JSON value it came as and sent back unchanged, so its form does not
                // matter here.
                piece_ = pieces[run_.rng() % pieces.size()];
                schedule(Action::Move, run_.thinkTime());
            }
            return;
        }
        if (type == "moved") {
            if (seatOf(m) != seat_) return;
            // The piece moved before the bot had answered; a move sent now would come too late.
            if (pending_ == Action::Move) cancel();
            if (m.contains("by") && m["by"] == "computer" && !away_) ++s.anomalies["computer moved for a present seat"];
            return;
        }
        if (type == "away") {
            if (seatOf(m) != seat_) return;
            away_ = true;
            ++s.anomalies["this seat reported away while connected"];
            return;
        }
        if (type == "back") {
            if (seatOf(m) == seat_) away_ = false;
            return;
        }
        if (type == "over") {
            playing_ = false;
            over_ = true;
            if (seat_ == 0) {
                ++s.matchesOver;
                if (run_.measuring()) ++s.matchesOverInWindow;
            }
            // Takes the place of whatever was pending. If the server closes the connection first,
            // onLost still reports the match as a success.
            return schedule(Action::Leave, run_.thinkTime());
        }
        if (type == "rejected") {
            const std::string of = m.value("of", std::string("?")), why = m.value("why", std::string("?"));
            ++s.rejections[of + ": " + why];
            // A refused roll gets no `rolled`; without this the next turn would be counted as an
            // anomaly.
            if (of == "roll") rollSent_ = false;
            if (!seated_) {  // a seat refused: this connection has nothing to do
                finish(false);
                close();
            }
            return;
        }
    }

    void onLobby(const json& m) {
        if (!m.contains("players") || !m["players"].is_array()) return;
        const auto& players = m["players"];
        const int seats = m.value("seats", 4);
        const int creator = m.value("creator", -1);
        // Everyone but the creator readies once, after a think time, without looking at the other
        // seats. The creator goes on below and holds back until the room is full.
        if (creator != seat_) {
            if (!readySent_ && pending_ != Action::Ready) schedule(Action::Ready, run_.thinkTime());
            return;
        }
        const bool full = static_cast<int>(players.size()) >= seats;
        bool othersReady = true;
        for (const auto& p : players)
            if (p.value("seat", -1) != seat_ && !p.value("ready", false)) othersReady = false;
        // Somebody may have left after the room was full, so a ready already planned by the
        // creator is withdrawn until the seat is filled again.
        if (!full) {
            if (pending_ == Action::Ready) cancel();
            return;
        }
        // The host starts once everyone is ready, or after a while with
        // whoever sat down and never readied.
        const auto soon = Clock::now() + run_.thinkTime();
        if (othersReady) {
            // Brings a later deadline forward but never pushes an earlier one back. With 7 s left
            // of the ten and a think time of 1.5 s, the timer is set to 1.5 s; at 1 s left it is
            // kept, so repeated lobby messages can't delay the start.
            if (pending_ != Action::Ready || timer_.expiry() > soon) schedule(Action::Ready, soon - Clock::now());
        } else if (pending_ != Action::Ready) {
            schedule(Action::Ready, std::chrono::seconds(10));
        }
    }

    void onLost(const std::string& why) override {
        timer_.cancel();
        // Being closed after the end of a match is expected and has its own figure; it doesn't
        // count as an error.
        if (over_) ++run_.stats.closedAfterOver[why];
        else if (!run_.done()) ++run_.stats.errors[why];
        finish(over_);
    }

    void schedule(Action action, Clock::duration after) {
        pending_ = action;
        timer_.expires_after(after);
        // Setting a new expiry cancels the old wait, but a handler that is already queued still
        // runs without an error. The number lets it see that it has been replaced.
        const auto generation = ++generation_;
        auto self = std::static_pointer_cast<PlayBot>(shared_from_this());
        timer_.async_wait([this, self, generation](error_code ec) {
            if (ec || generation != generation_ || !isOpen()) return;
            if (run_.measuring()) {
                // The expiry is still that of this wait, since the generation matched. The lag
                // shows how far the bots' own process falls behind, which would also lengthen the
                // roll times.
                const auto late = Clock::now() - timer_.expiry();
                run_.stats.timerLag.add(late);
                if (late > kSlow) ++run_.stats.lateTimers[run_.secondOfWindow(timer_.expiry())];
            }
            act();
        });
    }

    void cancel() {
        pending_ = Action::None;
        // Needed besides the timer's cancel, for a handler that is already queued.
        ++generation_;
        timer_.cancel();
    }

    void act() {
        const Action action = pending_;
        // Cleared before acting, so events that come in afterwards see no action pending.
        pending_ = Action::None;
        switch (action) {
        case Action::None: break;
        case Action::Ready:
            readySent_ = true;
            send({{"t", "ready"}});
            break;
        case Action::Roll:
            rollSent_ = true;
            rollAt_ = Clock::now();
            // Noted when sending, so the answer can be put under the right phase later.
            rollPhase_ = run_.phase;
            send({{"t", "roll"}});
            break;
        case Action::Move: send({{"t", "move"}, {"piece", piece_}}); break;
        case Action::Leave:
            close();
            // Leaving after a finished match counts as success, and the owner then starts the next
            // one.
            finish(true);
            break;
        }
    }

    // Tells the owner once, from the loop rather than from inside a handler,
    // so that it may start or end other bots freely.
    void finish(bool ok) {
        // Several paths may end here, such as leaving and then losing the connection; the owner
        // must hear of it once, or a table would count a bot down twice.
        if (finished_) return;
        finished_ = true;
        if (!onDone_) return;
        // The lobby flag is worked out now, not when the posted call runs: it says whether the bot
        // ended before its match began.
        net::post(run_.io, [done = std::move(onDone_), ok, lobby = !playing_ && !over_] { done(ok, lobby); });
    }

    const Role role_;
    const std::string joinCode_;
    CodeFn onCode_;
    DoneFn onDone_;
    net::steady_timer timer_;
    Action pending_ = Action::None;
    std::uint64_t generation_ = 0;
    json piece_;
    Clock::time_point rollAt_{};
    Phase rollPhase_ = Phase::Ramp;
    bool rollSent_ = false;
    bool playing_ = false, over_ = false, away_ = false, readySent_ = false, finished_ = false;
};

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// One seat filled through `quick`, over and over: after each match (or a
// failure) it sits down again on a new connection.
class QuickSeat {
public:
    explicit QuickSeat(Run& run) : run_(run), timer_(run.io) {}
    void start() {
        if (run_.done()) return;
        // The raw `this` holds because the Driver keeps the seats in place for the whole run.
        bot_ = std::make_shared<PlayBot>(run_, PlayBot::Role::Quick, "", nullptr, [this](bool ok, bool) { again(ok); });
        bot_->open();
    }

private:
    void again(bool ok) {
        // Lets go of the bot only; handlers still under way hold their own share until they are
        // done.
        bot_.reset();
        // After a failure the seat waits five seconds, so a server that refuses or is down is not
        // flooded with new attempts.
        timer_.expires_after(ok ? run_.thinkTime() : std::chrono::seconds(5));
        timer_.async_wait([this](error_code ec) {
            if (!ec) start();
        });
    }
    Run& run_;
    net::steady_timer timer_;
    std::shared_ptr<PlayBot> bot_;
};

// A private room of four bots: one creates it, three join by its code; when
// all four are done the table starts a new room. A failure while the room
// still waits for players gives the room up.
class CodeTable {
public:
    explicit CodeTable(Run& run) : run_(run), timer_(run.io) {}
    void start() {
        if (run_.done()) return;
        failed_ = false;
        // Counts the bots that have yet to report: the creator now, and the joiners as they are
        // made. If the creator fails before it has a code, 1 falls to 0 and the table starts over.
        live_ = 1;
        bots_.clear();
        bots_.push_back(std::make_shared<PlayBot>(
            run_, PlayBot::Role::Create, "", [this](const std::string& code) { seatJoiners(code); },
            [this](bool ok, bool lobby) { done(ok, lobby); }));
        bots_.back()->open();
    }

private:
    void seatJoiners(const std::string& code) {
        for (int i = 0; i < 3; ++i) {
            // Counted before the connection is opened, so a joiner that fails at once is already
            // included.
            ++live_;
            bots_.push_back(std::make_shared<PlayBot>(run_, PlayBot::Role::Join, code, nullptr,
                                                      [this](bool ok, bool lobby) { done(ok, lobby); }));
            bots_.back()->open();
        }
    }
    void done(bool ok, bool lobby) {
        if (!ok) {
            // The first failure in the lobby aborts the whole room. Each aborted bot then reports
            // a failure of its own, and failed_ keeps those from aborting again. A failure during
            // the match leaves the others playing.
            if (lobby && !failed_)
                for (auto& b : bots_) b->abort();
            failed_ = true;
        }
        // The bots are only cleared when the last has reported. With four of them, one failing in
        // the lobby takes live_ to 3, and the three aborted ones bring it to 0.
        if (--live_ > 0) return;
        bots_.clear();
        timer_.expires_after(failed_ ? std::chrono::seconds(5) : run_.thinkTime());
        timer_.async_wait([this](error_code ec) {
            if (!ec) start();
        });
    }
    Run& run_;
    net::steady_timer timer_;
    std::vector<std::shared_ptr<PlayBot>> bots_;
    int live_ = 0;
    bool failed_ = false;
};

// A connection of the join phase: asks for a seat as soon as it can and
// notes how it was answered; it acts on nothing else.
class JoinProbe final : public Link {
public:
    enum class Kind { Create, Join, Quick };
    // Shared by the probes of one room. The creator writes the code here and goes through the
    // joiners to wake them.
    struct Group {
        std::string code;
        bool creatorFailed = false;
        std::vector<std::shared_ptr<JoinProbe>> joiners;
    };

    JoinProbe(Run& run, Kind kind, std::shared_ptr<Group> group) : Link(run), kind_(kind), group_(std::move(group)) {}

    bool resolved() const { return resolved_; }
    // Says how far the probe had come, so the report can tell slow connecting from slow seating.
    std::string stage() const {
        if (!connected_) return "connecting";
        if (kind_ == Kind::Join && !asked_) return "waiting for the creator's code";
        return "waiting for welcome";
    }
    const char* kindName() const { return kind_ == Kind::Create ? "create" : kind_ == Kind::Join ? "join" : "quick"; }

    // Called on every probe at the end of the phase; those already answered keep their result.
    void timeOut() {
        if (resolved_) return;
        resolved_ = true;
        ++run_.stats.joinTimedOut[std::string(kindName()) + ": " + stage()];
    }

    // The code and the joiner's connection may come in either order. If the code is first, onOpen
    // asks; if the connection is first, this does. asked_ keeps it to one request.
    void codeKnown() {
        if (connected_ && !asked_) ask();
    }

    void failNow(const std::string& why) {
        if (resolved_) return;
        resolved_ = true;
        ++run_.stats.joinFailed[std::string(kindName()) + ": " + why];
    }

private:
    void onOpen() override {
        connected_ = true;
        if (kind_ != Kind::Join || !group_->code.empty()) ask();
    }

    void ask() {
        asked_ = true;
        const std::string name = "Rush " + std::to_string(id_);
        if (kind_ == Kind::Create)
            send({{"t", "create"}, {"v", 1}, {"seats", 4}, {"colour", run_.colour()}, {"name", name}});
        else if (kind_ == Kind::Join)
            send({{"t", "join"}, {"v", 1}, {"code", group_->code}, {"name", name}});
        else
            send({{"t", "quick"}, {"v", 1}, {"seats", 4}, {"colour", run_.colour()}, {"name", name}});
    }

    void onMessage(const std::string& type, const json& m) override {
        // A probe counts once. Its connection stays open after the answer, but later messages are
        // passed over.
        if (resolved_) return;
        if (type == "welcome") {
            resolved_ = true;
            // Measured from the start of the connection, so for a joiner it includes waiting for
            // the creator's code.
            run_.stats.welcome.add(Clock::now() - started_);
            ++run_.stats.joinWelcomed[kindName()];
            if (kind_ == Kind::Create) {
                // Stored before the joiners are told, as each of them reads it while asking.
                group_->code = m.value("code", std::string());
                for (auto& j : group_->joiners) j->codeKnown();
            }
        } else if (type == "rejected") {
            failNow("rejected, " + m.value("why", std::string("?")));
            creatorGone();
        }
    }

    void onLost(const std::string& why) override {
        failNow(why);
        creatorGone();
    }

    void creatorGone() {
        // Once there is a code the joiners can go on without the creator, so its later loss does
        // not fail them.
        if (kind_ != Kind::Create || !group_->code.empty()) return;
        for (auto& j : group_->joiners) j->failNow("its room's creator got no seat");
    }

    const Kind kind_;
    std::shared_ptr<Group> group_;
    bool connected_ = false, asked_ = false, resolved_ = false;
};

// The run's timeline: the ramp, the measured window, the join phase, the report.
class Driver {
public:
    Driver(Run& run) : run_(run), tick_(run.io) {}

    void start() {
        const int rooms = run_.opt.rooms;
        const int quickRooms = static_cast<int>(std::lround(rooms * run_.opt.quickShare));
        // Interleaved, so that the ramp brings both kinds of room evenly.
        for (int i = 0; i < rooms; ++i) {
            // True where the running share passes a whole number. With 4 rooms and 1 quick one, i
            // = 0 to 2 give 0 on both sides, and i = 3 gives 0 and 1, so the fourth room is quick.
            const bool quick = quickRooms > 0 && (i * quickRooms) / rooms != ((i + 1) * quickRooms) / rooms;
            if (quick) {
                ++quickRooms_;
                for (int k = 0; k < 4; ++k) quick_.push_back(std::make_unique<QuickSeat>(run_));
            } else {
                ++codeRooms_;
                tables_.push_back(std::make_unique<CodeTable>(run_));
            }
            // The first quick group is stored as -1 and covers seats 0 to 3, the second as -2 with
            // seats 4 to 7; the first table is 1. Counting from 1 keeps 0 from being ambiguous.
            starts_.push_back(quick ? -static_cast<int>(quick_.size() / 4) : static_cast<int>(tables_.size()));
        }
        begin_ = Clock::now();
        rampEnd_ = begin_ + seconds(run_.opt.ramp);
        std::cerr << "ludo_server_load: ramp, " << rooms << " rooms over " << run_.opt.ramp << " s" << std::endl;
        step();
    }

    json report() {
        auto& s = run_.stats;
        // The real length between two ticks, which can be a little over the one asked for. With a
        // window of 0 the rates below are given as 0 rather than divided by zero.
        const double window = std::chrono::duration<double>(run_.windowEnd - run_.windowStart).count();
        json out = {
            {"ports", run_.opt.ports},
            {"seed", run_.opt.seed},
            {"rooms", run_.opt.rooms},
            {"rooms_by_code", codeRooms_},
            {"rooms_by_quick", quickRooms_},
            {"connections_planned", run_.opt.rooms * 4},
            {"connections_open_at_window_end", openAtWindowEnd_},
            {"connections_peak", s.peakOpen},
            {"connections_made", s.connectionsMade},
            {"ramp_s", run_.opt.ramp},
            {"window_s", std::round(window * 1000) / 1000},
            {"roll_to_rolled_ms", s.roll.summary()},
            {"rolls_per_s", window > 0 ? std::round(s.roll.size() / window * 10) / 10 : 0},
            {"matches_started", s.matchesStarted},
            {"matches_finished", s.matchesOver},
            {"matches_finished_in_window", s.matchesOverInWindow},
            {"messages",
             {{"sent", s.sent},
              {"received", s.received},
              {"received_bytes", s.bytesIn},
              {"sent_per_s_in_window", window > 0 ? std::round(s.sentInWindow / window) : 0},
              {"received_per_s_in_window", window > 0 ? std::round(s.receivedInWindow / window) : 0}}},
            {"errors", s.errors},
            {"rejections", s.rejections},
            {"anomalies", s.anomalies},
            {"closed_by_server_after_over", s.closedAfterOver},
            {"order_violations", s.orderViolations},
            {"order_violation_kinds", s.orderKinds},
            {"order_violation_examples", s.orderExamples},
            {"bot_timer_lag_ms", s.timerLag.summary()},
            {"rolls_over_50ms_by_second", bySecond(s.slowRolls)},
            {"bot_timers_over_50ms_late_by_second", bySecond(s.lateTimers)},
        };
        if (run_.opt.joins > 0) {
            // Each probe ends in exactly one of the three groups, as the phase closes by timing
            // out the rest, so the sums add up to the number of joins.
            std::uint64_t welcomed = 0, failed = 0, timedOut = 0;
            for (auto& [k, v] : s.joinWelcomed) welcomed += v;
            for (auto& [k, v] : s.joinFailed) failed += v;
            for (auto& [k, v] : s.joinTimedOut) timedOut += v;
            out["joins"] = {{"connections", run_.opt.joins},
                            {"timeout_s", run_.opt.joinTimeout},
                            {"welcomed", welcomed},
                            {"failed", failed},
                            {"timed_out", timedOut},
                            {"welcomed_by_kind", s.joinWelcomed},
                            {"failed_by_why", s.joinFailed},
                            {"timed_out_by_stage", s.joinTimedOut},
                            {"connect_to_welcome_ms", s.welcome.summary()},
                            {"roll_to_rolled_ms_meanwhile", s.rollInRush.summary()},
                            {"phase_s", std::round(joinSeconds_ * 1000) / 1000}};
        }
        return out;
    }

private:
    static json bySecond(const std::map<int, std::uint64_t>& counts) {
        json out = json::array();
        for (const auto& [second, count] : counts) out.push_back({second, count});
        return out;
    }

    // One timer for the whole timeline: it starts the rooms due on the ramp
    // (rather than a timer each) and moves the run from phase to phase.
    void step() {
        const auto now = Clock::now();
        const std::size_t total = starts_.size();
        while (started_ < total) {
            // With 100 rooms over 10 s, room 25 is due at 2.5 s. With a ramp of 0 all are due at
            // once, and without rooms the loop is not entered, so total is never a zero divisor.
            const auto due = begin_ + (rampEnd_ - begin_) * static_cast<long>(started_) / static_cast<long>(total);
            if (due > now) break;
            const int which = starts_[started_++];
            if (which > 0) tables_[which - 1]->start();
            else
                for (int k = 0; k < 4; ++k) quick_[(-which - 1) * 4 + k]->start();
        }
        // Comes after the loop above: every room is due by the end of the ramp, so all have been
        // started when measuring begins.
        if (run_.phase == Phase::Ramp && now >= rampEnd_) {
            run_.phase = Phase::Measure;
            run_.windowStart = now;
            windowEnd_ = now + seconds(run_.opt.seconds);
            std::cerr << "ludo_server_load: measuring, " << run_.stats.open << " connections open" << std::endl;
            nextProgress_ = now + std::chrono::seconds(10);
        }
        if (run_.phase == Phase::Measure) {
            if (now >= nextProgress_) {
                // Added to the last mark rather than to now, so a late tick does not shift the
                // ones that follow.
                nextProgress_ += std::chrono::seconds(10);
                std::cerr << "ludo_server_load: " << std::lround(std::chrono::duration<double>(now - run_.windowStart).count())
                          << " s, " << run_.stats.open << " open, " << run_.stats.roll.size() << " rolls timed, "
                          << run_.stats.matchesOver << " matches over, " << run_.stats.orderViolations << " order violations"
                          << std::endl;
            }
            if (now >= windowEnd_) {
                run_.windowEnd = now;
                openAtWindowEnd_ = run_.stats.open;
                std::cerr << "ludo_server_load: measured" << std::endl;
                // The phase changes inside this call, so the block below already runs in the same
                // step.
                if (run_.opt.joins > 0) startJoins();
                else return finish();
            }
        }
        if (run_.phase == Phase::Joins) {
            const bool allAnswered = std::all_of(probes_.begin(), probes_.end(), [](auto& p) { return p->resolved(); });
            // Done once: either every probe has its answer or the time is up. The rooms then go on
            // until settleEnd_.
            if (!joinsAnswered_ && (allAnswered || now >= joinDeadline_)) {
                for (auto& p : probes_) p->timeOut();
                // Taken before the settling time, which is not part of the join phase's length.
                joinSeconds_ = std::chrono::duration<double>(now - joinStart_).count();
                joinsAnswered_ = true;
                // The rooms play on a little, so that rolls sent during the rush are answered and counted.
                settleEnd_ = now + kSettle;
                std::cerr << "ludo_server_load: joined" << std::endl;
            }
            if (joinsAnswered_ && now >= settleEnd_) return finish();
        }
        // Finer steps while rooms are still to be started, coarser ones afterwards. Rooms that
        // fell due between two steps are caught up by the loop above.
        tick_.expires_after(std::chrono::milliseconds(started_ < total ? 5 : 50));
        tick_.async_wait([this](error_code ec) {
            if (!ec) step();
        });
    }

    void startJoins() {
        // Set before the probes are opened, so rolls sent from here on are counted as sent in the
        // rush.
        run_.phase = Phase::Joins;
        std::cerr << "ludo_server_load: joins, " << run_.opt.joins << " connections at once" << std::endl;
        std::shared_ptr<JoinProbe::Group> group;
        for (int i = 0; i < run_.opt.joins; ++i) {
            const int inGroup = i % 4;
            if (inGroup == 0) {
                group = std::make_shared<JoinProbe::Group>();
                // Drawn once for four probes, so a room is either all quick or one creator with
                // joiners. With 6 joins the second group has only two probes.
                quickGroup_ = std::uniform_real_distribution<double>(0, 1)(run_.rng) < run_.opt.quickShare;
            }
            const auto kind = quickGroup_ ? JoinProbe::Kind::Quick : inGroup == 0 ? JoinProbe::Kind::Create : JoinProbe::Kind::Join;
            probes_.push_back(std::make_shared<JoinProbe>(run_, kind, group));
            if (kind == JoinProbe::Kind::Join) group->joiners.push_back(probes_.back());
        }
        // Taken once all probes exist, so building them is not counted in the phase.
        joinStart_ = Clock::now();
        joinDeadline_ = joinStart_ + seconds(run_.opt.joinTimeout);
        for (auto& p : probes_) p->open();
    }

    void finish() {
        run_.phase = Phase::Done;
        tick_.cancel();
        // The bots start new rooms without end, so the loop would never run dry; stopping it is
        // what lets main go on to the report.
        run_.io.stop();
    }

    Run& run_;
    net::steady_timer tick_;
    // Held by pointer because their callbacks carry a raw `this`: the objects must not move while
    // the vectors grow.
    std::vector<std::unique_ptr<CodeTable>> tables_;
    std::vector<std::unique_ptr<QuickSeat>> quick_;
    std::vector<int> starts_;  // > 0: a code table (1-based); < 0: a group of four quick seats
    // The index in starts_ of the next room to start; it also tells step whether the ramp still
    // has work.
    std::size_t started_ = 0;
    int codeRooms_ = 0, quickRooms_ = 0, openAtWindowEnd_ = 0;
    bool quickGroup_ = false;
    Clock::time_point begin_{}, rampEnd_{}, windowEnd_{}, nextProgress_{}, joinStart_{}, joinDeadline_{};
    std::vector<std::shared_ptr<JoinProbe>> probes_;
    double joinSeconds_ = 0;
    bool joinsAnswered_ = false;
    Clock::time_point settleEnd_{};
    static constexpr auto kSettle = std::chrono::seconds(3);
};

bool readNumber(const std::string& text, double& out, double low, double high) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An empty text has to be tested by itself, as strtod then stops at the terminator just as
    // after a good number. The comparison is written so that NaN fails it too.
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

// Fills `o` from the arguments; false (with a message on stderr) on a bad one.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        // Every option but --help takes a value, so the last word on the line can't be an option.
        if (i + 1 >= argc) {
            std::cerr << "ludo_server_load: " << a << " needs a value (see --help)\n";
            return false;
        }
        const std::string v = argv[++i];
        double d = 0;
        // Whole numbers are read into `d` and cut to integers. The comma expressions below turn
        // the assignment into true, so that 0 is accepted as a value. The seed's limit of 9e15
        // lies within what a double holds exactly.
        bool ok = true;
        if (a == "--port") {
            std::size_t from = 0;
            // For "8001,8002" the parts start at 0 and 5, and then `from` is 10, past the length
            // of 9. A comma at the end leaves an empty last part, which is refused.
            while (ok && from <= v.size()) {
                const std::size_t comma = std::min(v.find(',', from), v.size());
                ok = readNumber(v.substr(from, comma - from), d, 1, 65535);
                if (ok) o.ports.push_back(static_cast<unsigned short>(d));
                from = comma + 1;
            }
        }
        else if (a == "--rooms") ok = readNumber(v, d, 0, 1e6) && ((o.rooms = static_cast<int>(d)), true);
        else if (a == "--seconds") ok = readNumber(v, o.seconds, 0, 1e6);
        else if (a == "--ramp") ok = readNumber(v, o.ramp, 0, 1e6);
        else if (a == "--joins") ok = readNumber(v, d, 0, 1e6) && ((o.joins = static_cast<int>(d)), true);
        else if (a == "--join-timeout") ok = readNumber(v, o.joinTimeout, 0.001, 1e6);
        else if (a == "--quick-share") ok = readNumber(v, o.quickShare, 0, 1);
        else if (a == "--seed") ok = readNumber(v, d, 0, 9e15) && ((o.seed = static_cast<std::uint64_t>(d)), true);
        else if (a == "--delay") {
            const auto colon = v.find(':');
            // The minimum just read is the lower bound for the maximum, so "2:1" is refused.
            ok = colon != std::string::npos && readNumber(v.substr(0, colon), o.delayMin, 0, 60) &&
                 readNumber(v.substr(colon + 1), o.delayMax, o.delayMin, 60);
        } else {
            std::cerr << "ludo_server_load: unknown option '" << a << "' (see --help)\n";
            return false;
        }
        if (!ok) {
            std::cerr << "ludo_server_load: bad value '" << v << "' for " << a << " (see --help)\n";
            return false;
        }
    }
    if (o.ports.empty()) {
        std::cerr << "ludo_server_load: --port is needed (see --help)\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    const auto files = raiseFileLimit();
    // Each bot holds one descriptor; the join phase's are open at the same time as the players'.
    const std::uint64_t needed = static_cast<std::uint64_t>(options.rooms) * 4 + options.joins + 64;
    // Only a warning: the run goes on, and connections that can't be opened show up among the
    // errors. 100 rooms without joins want 464.
    if (files < needed)
        std::cerr << "ludo_server_load: only " << files << " open files allowed, " << needed << " wanted; connections will fail\n";

    net::io_context io(1);  // one thread: no locking inside Asio
    Run run(io, options);
    // Declared after the loop and the run it refers to, so it goes first, and its timers with it.
    Driver driver(run);
    driver.start();
    // Returns when the Driver stops the loop; after that no handler changes the figures while the
    // report is made.
    io.run();
    std::cout << driver.report().dump(2) << std::endl;
    return 0;
}
