// ludo_cluster_bots: whole online matches between bots against one or more
// ludo-server processes, on one thread, with every event checked against the
// bots' own copy of the rules. Each bot picks its pieces as the server's
// computer does (rules::computerChoice), so a room's match is fixed by its
// seed whatever the timing: lost, late or computer-played turns all lead to
// the same history, which the end compares with the match simulated from the
// revealed seed. A lost connection is taken up again on the next server of
// the list with the seat's token; vanishing clients and forged or duplicate
// tokens can be injected from here. The summary is one JSON object on stdout
// (and in --out); the exit code is 0 only when every room ended as the
// simulation did with no violation.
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
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "online/Overloaded.h"
#include "online/Protocol.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "rules/Rules.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace ev = online::ev;
namespace msg = online::msg;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;
using boost::system::error_code;
using Millis = std::chrono::milliseconds;

struct Options {
    std::vector<tcp::endpoint> servers;
    int rooms = 10;
    int seats = 0;  // 0: a mix of two, three and four
    int paceMin = 20, paceMax = 60;
    double seconds = 60;
    double quickShare = 0;
    std::uint64_t seed = 1;
    std::string out;
    int recoverLimit = 7000;
    double vanishShare = 0;
    bool forge = false;
};

const char* const kUsage =
    "Usage: ludo_cluster_bots --servers 127.0.0.1:P1[,127.0.0.1:P2...] [options]\n"
    "Bots playing whole matches on ws://SERVER/play, each event checked on the rules, each match\n"
    "compared at its end with the one its seed gives with every seat played by the computer.\n"
    "  --servers LIST       loopback ADDR:PORT list; a room's bots spread over it, and a lost\n"
    "                       connection comes back on the next one\n"
    "  --rooms N            rooms to fill and play (default 10)\n"
    "  --seats K            2, 3, 4 or mix (default mix)\n"
    "  --pace MIN,MAX       milliseconds from an offer (turn, rolled) to the answer (default 20,60);\n"
    "                       a bot also keeps under the server's 10 messages a second\n"
    "  --seconds S          the run's limit: what has not finished by then fails (default 60)\n"
    "  --quick-share F      the share of rooms filled through quick rather than a code (default 0)\n"
    "  --seed N             the bots' random choices (default 1)\n"
    "  --out FILE           the summary, also printed on stdout\n"
    "  --recover-limit MS   the longest a lost seat may take to come back (default 7000)\n"
    "  --vanish-share F     that share of bots reset their connection once mid-match, and resume later\n"
    "  --forge              also forged tokens, a token of an ended room, a seated connection's resume,\n"
    "                       and two connections resuming one seat at once (straight to the servers:\n"
    "                       a proxy that drops makes those tell nothing)\n";

// A bot's pace may never reach the server's limit of 10 a second, bursts of 20.
constexpr double kSendRate = 9.5, kSendBurst = 16;
// Past the recovery limit a bot keeps trying this much longer before it gives the seat up.
constexpr auto kRecoverMargin = Millis(2000);
// How long two connections of one seat may both stay open before that is a fault.
constexpr auto kContestSettle = Millis(3000);

Clock::duration ms(double v) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(v)); }
double msOf(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::uint64_t raiseFileLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 0;
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    return lim.rlim_cur;
}

class Durations {
public:
    void add(Clock::duration d) { values_.push_back(msOf(d)); }
    std::size_t size() const { return values_.size(); }
    double max() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }
    json summary() {
        json s = {{"count", values_.size()}};
        if (values_.empty()) return s;
        std::sort(values_.begin(), values_.end());
        const auto at = [&](double p) {
            const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values_.size())));
            return round(values_[std::min(std::max<std::size_t>(i, 1) - 1, values_.size() - 1)]);
        };
        s["p50"] = at(0.50);
        s["p99"] = at(0.99);
        s["max"] = round(values_.back());
        return s;
    }

private:
    static double round(double v) { return std::round(v * 10) / 10; }
    std::vector<double> values_;
};

// A message for a sample: short enough to read in a report.
std::string cut(std::string_view text, std::size_t at = 240) {
    return text.size() <= at ? std::string(text) : std::string(text.substr(0, at)) + "...";
}

std::string hexToken(std::mt19937_64& rng) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 32; ++i) t += kHex[rng() % 16];
    return t;
}

struct Stats {
    std::map<std::string, std::uint64_t> violations;
    json samples = json::array();
    std::uint64_t gaps = 0, reconnections = 0, reconnectAttempts = 0, eventsSeen = 0, received = 0, sent = 0;
    std::uint64_t vanished = 0, computerMovesForBots = 0, turnsPlayed = 0, backAfterOver = 0, computerMoves = 0;
    std::uint64_t rewinds = 0;  // resumes whose room was behind what the bot had seen
    std::map<std::string, std::uint64_t> rejections, losses;
    Durations recovery, roll;
    std::map<std::string, std::uint64_t> forge;
};

class Link;
class Bot;

// What a link tells whoever opened it.
class LinkOwner {
public:
    virtual ~LinkOwner() = default;
    virtual void linkOpen(Link& link) = 0;
    virtual void linkText(Link& link, std::string_view text) = 0;
    virtual void linkLost(Link& link, const std::string& why) = 0;
};

// A room as the bots met it, by its code.
struct RoomRecord {
    std::string code;
    int seats = 0;
    std::vector<Bot*> bots;
    bool checked = false, identical = false, released = false, probed = false;
    int firstDiff = 0, turns = 0, simulatedTurns = 0;
    std::string why;  // what made it other than the simulation
    std::string history;
    std::vector<int> ranking;
    Clock::time_point releasedAt{}, startedAt{}, overAt{};
};

// What every bot shares: the loop, the options, the figures, the rooms.
struct Run {
    Run(net::io_context& context, Options o) : io(context), opt(std::move(o)), rng(opt.seed) {}
    net::io_context& io;
    Options opt;
    std::mt19937_64 rng;
    Stats stats;
    std::map<std::string, RoomRecord> rooms;
    std::uint64_t nextLink = 1, nextBot = 1;
    bool done = false;

    std::string host(std::size_t server) const {
        const auto& e = opt.servers[server % opt.servers.size()];
        return e.address().to_string() + ":" + std::to_string(e.port());
    }
    Clock::duration pace() {
        return ms(std::uniform_int_distribution<int>(opt.paceMin, opt.paceMax)(rng));
    }
    Clock::duration between(int lo, int hi) { return ms(std::uniform_int_distribution<int>(lo, hi)(rng)); }
    online::Colour colour() { return online::Colour(rng() % 4); }
    void violation(const std::string& kind, json detail) {
        ++stats.violations[kind];
        if (stats.samples.size() < 40) {
            detail["kind"] = kind;
            stats.samples.push_back(std::move(detail));
        }
    }
    // A bot has seen its room's end (or given its seat up): once all have,
    // they leave together, so that none that dropped at the last moment
    // finds the room gone when it comes back.
    void roomSettled(const std::string& code);
};

// One WebSocket connection to /play of one server of the list.
class Link : public std::enable_shared_from_this<Link> {
public:
    Link(Run& run, LinkOwner& owner, std::size_t to)
        : id(run.nextLink++), server(to % run.opt.servers.size()), run_(run), owner_(&owner), ws_(run.io) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    const std::uint64_t id;
    const std::size_t server;
    // Kept by the owner: the `at` of this connection's welcome (-1 before
    // one), the last and the highest room event number it brought.
    int welcomeAt = -1, lastN = -1, maxN = -1;
    Clock::time_point welcomedTime{};
    bool contender = false;   // opened to take a seat its bot still holds elsewhere
    int closeCode = -1;       // the close frame's code when the server closed it

    void open() {
        auto self = shared_from_this();
        ws_.next_layer().async_connect(run_.opt.servers[server], [this, self](error_code ec) {
            if (dead_) return;
            if (ec) return fail("connect", ec);
            opened();
        });
    }

    void send(const online::ClientMessage& m) {
        if (dead_ || closing_) return;
        out_.push_back(online::toText(m));
        ++run_.stats.sent;
        if (opened_ && !writing_) write();
    }

    void close() {
        if (dead_ || closing_) return;
        owner_ = nullptr;
        closing_ = true;
        if (!opened_) return drop();
        if (!writing_) closeNow();
    }

    // Gone without a word: the socket reset (RST), as a phone that loses its
    // network mid-match. The owner hears nothing more.
    void vanish() {
        if (dead_) return;
        owner_ = nullptr;
        error_code ignored;
        ws_.next_layer().set_option(net::socket_base::linger(true, 0), ignored);
        drop();
    }

    bool isOpen() const { return opened_ && !dead_ && !closing_; }
    bool dead() const { return dead_; }

private:
    void opened() {
        error_code ignored;
        ws_.next_layer().set_option(tcp::no_delay(true), ignored);
        // Pings on a quiet connection: a server that stopped answering is
        // found within seconds, as a dropped one is.
        ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(5), std::chrono::seconds(6), true});
        ws_.text(true);
        auto self = shared_from_this();
        ws_.async_handshake(run_.host(server), "/play", [this, self](error_code ec) {
            if (dead_) return;
            if (ec) return fail("handshake", ec);
            opened_ = true;
            if (owner_) owner_->linkOpen(*this);
            if (!out_.empty() && !writing_) write();
            read();
        });
    }

    void read() {
        auto self = shared_from_this();
        ws_.async_read(buf_, [this, self](error_code ec, std::size_t) {
            if (dead_) return;
            if (ec) {
                if (closing_) return drop();
                return fail("read", ec);
            }
            ++run_.stats.received;
            const auto data = buf_.cdata();
            const std::string text(static_cast<const char*>(data.data()), data.size());
            buf_.consume(buf_.size());
            if (owner_ && !closing_) owner_->linkText(*this, text);
            if (!dead_) read();
        });
    }

    void write() {
        writing_ = true;
        auto self = shared_from_this();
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
        ws_.async_close(websocket::close_code::normal, [this, self](error_code) { drop(); });
    }

    void drop() {
        if (dead_) return;
        dead_ = true;
        error_code ignored;
        ws_.next_layer().close(ignored);
    }

    void fail(const char* stage, error_code ec) {
        std::string why = std::string(stage) + ": ";
        if (ec == websocket::error::closed) {
            closeCode = ws_.reason().code;
            why += "closed by the server, code " + std::to_string(closeCode);
        } else {
            why += ec.message();
        }
        drop();
        if (LinkOwner* owner = owner_) {
            owner_ = nullptr;
            owner->linkLost(*this, why);
        }
    }

    Run& run_;
    LinkOwner* owner_;
    websocket::stream<tcp::socket> ws_;
    beast::flat_buffer buf_;
    std::deque<std::string> out_;
    bool opened_ = false, writing_ = false, closing_ = false, dead_ = false;
};

// The match a seed gives when the computer plays every seat, as the server
// plays it: a move without a choice made at once, any other by computerChoice.
struct Simulated {
    std::string history;
    std::vector<int> ranking;
};
Simulated simulate(int seats, const rules::Seed& seed) {
    Simulated out;
    rules::MatchState s = rules::newMatch(false, seats, rules::diceFromSeed(seed));
    for (int turn = 0; !s.over && turn < 100000; ++turn) {
        if (!rules::prepareTurn(s)) break;
        const rules::Candidates c = rules::movablePieces(s, s.turn, s.value);
        const int only = rules::automaticPiece(s, s.turn, c);
        const int piece = c.count == 0 || only >= 0 ? only : rules::computerChoice(s);
        const int value = s.value;
        rules::play(s, piece >= 0 ? rules::moveOf(s, piece) : rules::Move{});
        rules::appendTurn(out.history, value, piece);
    }
    out.ranking.assign(s.ranking.begin(), s.ranking.begin() + s.ranked);
    return out;
}

// Budget for the bot's own messages, refilled at kSendRate a second.
class SendBudget {
public:
    // How long until a message may go; zero when one may go now (and it is taken).
    Clock::duration take(Clock::time_point now) {
        if (last_ != Clock::time_point{})
            level_ = std::min(kSendBurst, level_ + kSendRate * std::chrono::duration<double>(now - last_).count());
        last_ = now;
        if (level_ >= 1) {
            level_ -= 1;
            return Clock::duration::zero();
        }
        return ms((1 - level_) / kSendRate * 1000 + 1);
    }

private:
    double level_ = kSendBurst;
    Clock::time_point last_{};
};

// A planned room: its bots, and where they sit down.
struct Plan {
    int index = 0, seats = 2;
    bool quick = false;
    std::vector<Bot*> bots;
    std::string code;
};

// One player: a seat kept over as many connections as it takes, and a copy of
// the match kept on the rules from the room's events.
class Bot final : public LinkOwner {
public:
    enum class Role { Create, Join, Quick };

    Bot(Run& run, Plan& plan, Role role, std::size_t server)
        : run_(run), plan_(plan), role_(role), server_(server), name_("b" + std::to_string(run.nextBot++)),
          actionTimer_(run.io), recoverTimer_(run.io), contestTimer_(run.io), lingerTimer_(run.io) {}

    const std::string& name() const { return name_; }
    const std::string& code() const { return code_; }
    const std::string& token() const { return token_; }
    bool finished() const { return over_ || gaveUp_; }
    bool sawOver() const { return over_; }
    bool playing() const { return match_.has_value() && !match_->over && !over_ && !gaveUp_ && holder() != nullptr; }
    int turns() const { return match_ ? int(match_->turns) : 0; }
    std::string state() const {
        if (gaveUp_) return "gave up";
        if (over_) return "saw the end";
        if (recovering_) return "reconnecting";
        if (!seated_) return "not seated";
        if (!match_) return "in the lobby";
        return "playing";
    }

    void planVanish(int atTurn) { vanishAt_ = atTurn; }
    void planContest(int atTurn) { contestAt_ = atTurn; }

    void start() {
        if (started_) return;
        started_ = true;
        connect(server_);
    }

    // Gives the seat up without a word, the match not played out.
    void abandon() {
        if (gaveUp_ || over_) return;
        gaveUp_ = true;
        recovering_ = false;
        actionTimer_.cancel();
        recoverTimer_.cancel();
        for (auto& l : links_) l->close();
    }

    // The room's bots have all seen its end: leave.
    void leave() {
        if (left_) return;
        left_ = true;
        actionTimer_.cancel();
        recoverTimer_.cancel();
        contestTimer_.cancel();
        lingerTimer_.cancel();
        for (auto& l : links_) l->close();
    }

    void linkOpen(Link& link) override {
        if (link.contender || seated_) {
            link.send(msg::Resume{token_});
            return;
        }
        switch (role_) {
        case Role::Create: link.send(msg::Create{plan_.seats, run_.colour(), name_}); break;
        case Role::Join: link.send(msg::Join{plan_.code, name_}); break;
        case Role::Quick: link.send(msg::Quick{plan_.seats, run_.colour(), name_}); break;
        }
    }

    void linkText(Link& link, std::string_view text) override {
        std::string why;
        const auto event = online::parseServerEvent(text, &why);
        if (!event) return violation("unreadable-event", text, {{"why", why}});
        std::visit(online::Overloaded{
                       [&](const ev::Welcome& e) { onWelcome(link, e, text); },
                       [&](const ev::Snapshot& e) { onSnapshot(link, e, text); },
                       [&](const ev::Rejected& e) { onRejected(link, e, text); },
                       [&](const auto& e) { onRoomEvent(link, e.n, *event, text); },
                   },
                   *event);
    }

    void linkLost(Link& link, const std::string& why) override {
        ++run_.stats.losses[why];
        if (left_ || gaveUp_) return;
        if (link.closeCode == int(websocket::close_code::normal) && link.welcomeAt >= 0 && !over_ && !contest_ &&
            !link.contender)
            violation("seat-closed-mid-match", why, {{"link", link.id}});
        // 1012: the room went on in another server process; the bot comes back with its token.
        else if (link.closeCode >= 0 && link.closeCode != int(websocket::close_code::normal) &&
                 link.closeCode != int(websocket::close_code::going_away) &&
                 link.closeCode != int(websocket::close_code::service_restart))
            violation("closed-by-the-server", why, {{"link", link.id}});
        if (over_) return;  // the match is over: nothing to come back for
        if (contest_) {
            // Lost on the way rather than closed by the server: the contest tells nothing.
            if (link.closeCode < 0) contestNoisy_ = true;
            return;  // the contest's end decides
        }
        if (holder() != nullptr) return;  // another connection of this seat holds it
        if (recovering_) return retryLater();
        beginRecovery(Clock::now());
    }

private:
    enum class Step { None, AwaitRoll, AwaitMove };
    enum class Want { None, Roll, Move };

    void violation(const std::string& kind, std::string_view text, json extra = json::object()) {
        extra["bot"] = name_;
        extra["code"] = code_;
        extra["seat"] = seat_;
        if (!text.empty()) extra["message"] = cut(text);
        run_.violation(kind, std::move(extra));
    }

    // The connection this seat acts through: the open one welcomed with the
    // latest room event (on a tie, the one welcomed last).
    Link* holder() const {
        Link* best = nullptr;
        for (const auto& l : links_)
            if (l->isOpen() && l->welcomeAt >= 0 &&
                (!best || l->welcomeAt > best->welcomeAt ||
                 (l->welcomeAt == best->welcomeAt && l->welcomedTime >= best->welcomedTime)))
                best = l.get();
        return best;
    }

    void connect(std::size_t to, bool contending = false) {
        // Connections long dead are of no more use to the checks.
        if (links_.size() >= 16)
            links_.erase(std::remove_if(links_.begin(), links_.end(), [](const auto& l) { return l->dead(); }), links_.end());
        auto link = std::make_shared<Link>(run_, *this, to);
        link->contender = contending;
        links_.push_back(link);
        link->open();
    }

    // --- Losing a connection and coming back ----------------------------------------

    void beginRecovery(Clock::time_point from) {
        recovering_ = true;
        lossAt_ = from;
        attemptAgain();
    }

    void attemptAgain() {
        if (left_ || gaveUp_ || over_) return;
        if (Clock::now() - lossAt_ > ms(run_.opt.recoverLimit) + kRecoverMargin) {
            violation("no-recovery", "", {{"after_ms", std::lround(msOf(Clock::now() - lossAt_))}});
            return giveUp();
        }
        ++run_.stats.reconnectAttempts;
        server_ = (server_ + 1) % run_.opt.servers.size();
        connect(server_);
        // An attempt that neither fails nor is welcomed is given up on.
        recoverTimer_.expires_after(ms(run_.opt.recoverLimit) + kRecoverMargin);
        recoverTimer_.async_wait([this](error_code ec) {
            if (!ec && recovering_) attemptAgain();
        });
    }

    void retryLater() {
        recoverTimer_.expires_after(run_.between(100, 250));
        recoverTimer_.async_wait([this](error_code ec) {
            if (!ec && recovering_) attemptAgain();
        });
    }

    void recovered() {
        if (!recovering_) return;
        recovering_ = false;
        recoverTimer_.cancel();
        const auto took = Clock::now() - lossAt_;
        run_.stats.recovery.add(took);
        ++run_.stats.reconnections;
        if (took > ms(run_.opt.recoverLimit)) violation("slow-recovery", "", {{"ms", std::lround(msOf(took))}});
    }

    void giveUp() {
        abandon();
        // A room that cannot start without this seat will not: its others go too.
        if (!match_)
            for (Bot* b : plan_.bots)
                if (b != this) net::post(run_.io, [b] { b->abandon(); });
        if (!code_.empty()) net::post(run_.io, [run = &run_, code = code_] { run->roomSettled(code); });
    }

    // A planned absence: the socket reset, and the seat resumed a little later.
    void vanish() {
        vanishAt_ = -1;
        for (auto& l : links_) l->vanish();
        ++run_.stats.vanished;
        actionTimer_.cancel();
        want_ = Want::None;
        recovering_ = true;
        recoverTimer_.expires_after(run_.between(300, 1500));
        recoverTimer_.async_wait([this](error_code ec) {
            if (ec) return;
            // Timed from the return: the absence itself was chosen.
            lossAt_ = Clock::now();
            attemptAgain();
        });
    }

    // Two connections resume this seat with its true token at once, beside the
    // one that holds it: afterwards exactly one of the three may stay.
    void contest() {
        contestAt_ = -1;
        contest_ = true;
        ++run_.stats.forge["duplicate_contests"];
        const std::size_t n = run_.opt.servers.size();
        connect((server_ + 1) % n, true);
        connect((server_ + 2) % n, true);
        contestTimer_.expires_after(kContestSettle);
        contestTimer_.async_wait([this](error_code ec) {
            if (ec) return;
            contest_ = false;
            int open = 0;
            for (auto& l : links_) open += l->isOpen() && l->welcomeAt >= 0;
            if (open == 1) ++run_.stats.forge["duplicate_single_holder"];
            else if (open > 1) violation("duplicate-seat-holders", "", {{"open", open}});
            else if (contestNoisy_) ++run_.stats.forge["duplicate_inconclusive"];
            else if (!over_) violation("duplicate-left-no-holder", "");
            if (open == 0 && !over_ && !left_) beginRecovery(Clock::now());
            reconsider();
        });
    }

    // --- Messages ---------------------------------------------------------------------

    void onWelcome(Link& link, const ev::Welcome& e, std::string_view text) {
        if (link.welcomeAt >= 0) violation("second-welcome", text);
        link.welcomeAt = e.at;
        link.lastN = e.at;
        link.maxN = std::max(link.maxN, e.at);
        link.welcomedTime = Clock::now();
        if (!seated_) {
            seated_ = true;
            seat_ = e.seat;
            token_ = e.token;
            code_ = e.code;
            if (role_ == Role::Join && e.code != plan_.code) violation("joined-another-room", text);
            if (role_ == Role::Create && e.seat != 0) violation("creator-not-at-seat-0", text);
            if (e.isPublic != (role_ == Role::Quick)) violation("wrong-room-kind", text);
            RoomRecord& room = run_.rooms[code_];
            room.code = code_;
            room.seats = plan_.seats;
            room.bots.push_back(this);
            if (role_ == Role::Create) {
                plan_.code = code_;
                for (Bot* b : plan_.bots)
                    if (b != this) net::post(run_.io, [b] { b->start(); });
            }
        } else if (e.seat != seat_ || e.code != code_ || e.token != token_) {
            violation("resumed-another-seat", text);
        }
        recovered();
        adopt(e.at, e.snapshot, text, true);
        reconsider(true);
    }

    void onSnapshot(Link& link, const ev::Snapshot& e, std::string_view text) {
        if (link.welcomeAt < 0) return violation("snapshot-before-welcome", text);
        // A reply goes out after every event queued before it on this connection.
        if (e.at != link.lastN) violation("reply-out-of-order", text, {{"last_n", link.lastN}});
        link.lastN = std::max(link.lastN, e.at);
        link.maxN = std::max(link.maxN, e.at);
        resyncing_ = false;
        adopt(e.at, e.snapshot, text);
        reconsider(true);
    }

    void onRejected(Link& link, const ev::Rejected& e, std::string_view text) {
        const std::string why(online::nameOf(e.why));
        ++run_.stats.rejections[e.of + ": " + why];
        if (link.welcomeAt >= 0 && e.at != link.lastN) violation("reply-out-of-order", text, {{"last_n", link.lastN}});
        if (e.of == "resume") {
            if (e.why == online::Why::BadToken && !over_) violation("bad-token", text);
            else if (e.why != online::Why::BadToken) violation("resume-refused", text);
            if (!contest_ && holder() == nullptr) giveUp();
            return;
        }
        if (e.of == "create" || e.of == "join" || e.of == "quick") {
            violation("seat-refused", text);
            return giveUp();
        }
        if (e.why == online::Why::TooFast && (e.of == "roll" || e.of == "move")) {
            // Asked again in a while: the answer the seat owes is still owed.
            want_ = e.of == "roll" ? Want::Roll : Want::Move;
            answeredOn_ = 0;
            return schedule(ms(300));
        }
        if (e.why == online::Why::BadPiece) violation("move-refused", text);
        if (e.of == "roll" || e.of == "move") rollSent_ = false, answeredOn_ = 0;
    }

    void onRoomEvent(Link& link, int n, const online::ServerEvent& event, std::string_view text) {
        if (link.welcomeAt < 0) return violation("event-before-welcome", text);
        // On one connection the numbers come one by one from its welcome on.
        if (n <= link.lastN) violation("repeated-or-backwards", text, {{"last_n", link.lastN}});
        else if (n > link.lastN + 1) ++run_.stats.gaps;
        link.lastN = std::max(link.lastN, n);
        link.maxN = std::max(link.maxN, n);
        // Two connections of one seat both hearing the room past both their
        // welcomes: both held the seat at once.
        for (const auto& other : links_) {
            if (other.get() == &link || other->welcomeAt < 0) continue;
            const int since = std::max(link.welcomeAt, other->welcomeAt);
            if (n > since && other->maxN > since && !heldTwice_.count({std::min(link.id, other->id), std::max(link.id, other->id)})) {
                heldTwice_.insert({std::min(link.id, other->id), std::max(link.id, other->id)});
                violation("seat-held-twice", text, {{"links", {link.id, other->id}}, {"since", since}});
            }
        }
        if (n <= last_) return;  // heard already on another connection
        if (n > last_ + 1) {
            if (!resyncing_) {
                resyncing_ = true;
                link.send(msg::Resync{});
            }
            return;
        }
        if (resyncing_) return;  // the snapshot asked for settles it
        last_ = n;
        ++run_.stats.eventsSeen;
        deliveredBy_ = link.id;
        apply(event, text);
        reconsider();
    }

    // --- The copy of the match -----------------------------------------------------------

    // A welcome's or a snapshot's room: taken as the copy when it is newer
    // than the events seen, compared with the copy when it is as old. A
    // resume's welcome from a room taken over may be behind what this bot
    // saw: the events its dead server sent in the last moments before the
    // snapshot went to Redis are played again (the same, with the seed's dice
    // and the computer's picks); it is taken as the room, and counted.
    void adopt(int at, const online::RoomView& view, std::string_view text, bool resumed = false) {
        const bool rewound = resumed && match_ && view.stage != online::Stage::Lobby &&
                             view.history.size() < history_.size() &&
                             history_.compare(0, view.history.size(), view.history) == 0;
        if (rewound) {
            ++run_.stats.rewinds;
            last_ = std::min(last_, at);
        }
        if (at < last_) return;  // older than what another connection brought
        const bool same = at == last_ && match_.has_value();
        last_ = at;
        resyncing_ = false;
        if (view.stage == online::Stage::Lobby) return;
        std::string why;
        const auto m = rules::fromText(view.match, &why);
        if (!m) return violation("snapshot-unreadable", text, {{"why", why}});
        if (!rewound && view.history.compare(0, history_.size(), history_) != 0 && match_)
            violation("snapshot-history-disagrees", text, {{"events", history_}});
        if (same && !rewound && (rules::toText(*match_) != view.match || history_ != view.history))
            violation("snapshot-disagrees", text, {{"events_match", rules::toText(*match_)}});
        match_ = *m;
        history_ = view.history;
        seats_ = view.seats;
        if (!view.commit.empty()) commit_ = view.commit;
        // The value is drawn once a turn is counted and not yet recorded.
        step_ = int(match_->turns) > int(history_.size() / 2) ? Step::AwaitMove : Step::AwaitRoll;
        mineComputer_ = false;
        for (const auto& p : view.players)
            if (p.seat == seat_) mineComputer_ = p.computer;
        phase_ = view.phase;
        if (view.stage == online::Stage::Over) {
            checkEnd(view.ranking, view.seed, view.history, text);
        }
    }

    void apply(const online::ServerEvent& event, std::string_view text) {
        std::visit(online::Overloaded{
                       [&](const ev::Start& e) { onStart(e, text); },
                       [&](const ev::Turn& e) { onTurn(e, text); },
                       [&](const ev::Rolled& e) { onRolled(e, text); },
                       [&](const ev::Moved& e) { onMoved(e, text); },
                       [&](const ev::Away& e) {
                           if (e.seat == seat_) {
                               // The server thinks this seat gone while its connection hears it.
                               violation("away-while-connected", text);
                               if (e.forGood) mineComputer_ = true;
                           }
                       },
                       [&](const ev::Over& e) {
                           if (!match_) return violation("over-before-start", text);
                           checkEnd(e.ranking, e.seed, e.history, text);
                       },
                       [&](const auto&) {},
                   },
                   event);
        // A seat's player back after the end changes nothing of the match.
        if (over_ && std::holds_alternative<ev::Back>(event)) ++run_.stats.backAfterOver;
        else if (over_ && !std::holds_alternative<ev::Over>(event)) violation("event-after-over", text);
    }

    // Seats with every piece home sit out, as the server passes over them.
    void skipFinished() {
        for (int k = 0; k < match_->seats && rules::sitsOut(*match_, match_->turn); ++k) rules::nextSeat(*match_);
    }

    void onStart(const ev::Start& e, std::string_view text) {
        if (match_) violation("second-start", text);
        if (e.seats != plan_.seats) violation("start-with-other-seats", text);
        if (e.rules != rules::kRulesVersion) violation("start-with-other-rules", text);
        match_ = rules::newMatch(false, e.seats, rules::DiceRandom());
        RoomRecord& room = run_.rooms[code_];
        if (room.startedAt == Clock::time_point{}) room.startedAt = Clock::now();
        seats_ = e.seats;
        commit_ = e.commit;
        history_.clear();
        step_ = Step::None;
    }

    void onTurn(const ev::Turn& e, std::string_view text) {
        if (!match_) return violation("turn-before-start", text);
        skipFinished();
        if (step_ != Step::None) violation("turn-out-of-step", text);
        if (e.seat != match_->turn) violation("turn-for-another-seat", text, {{"to_move", match_->turn}});
        step_ = Step::AwaitRoll;
        phase_ = online::Phase::Roll;
        if (e.seat == seat_ && !mineComputer_) want(Want::Roll);
    }

    void onRolled(const ev::Rolled& e, std::string_view text) {
        if (!match_) return violation("rolled-before-start", text);
        skipFinished();
        if (step_ != Step::AwaitRoll) violation("rolled-out-of-step", text);
        if (e.seat != match_->turn) violation("rolled-for-another-seat", text, {{"to_move", match_->turn}});
        if (e.seat == seat_ && rollSent_) {
            run_.stats.roll.add(Clock::now() - rollAt_);
            rollSent_ = false;
        }
        if (e.seat == seat_ && want_ == Want::Roll) cancelWant();
        // The turn counted and the value drawn as the server draws it; the dice
        // are not the copy's to know, but what the rules allow is.
        ++match_->turns;
        match_->value = int8_t(e.value);
        rules::DieValues allowed;
        const int kept = rules::drawValue(*match_, true, &allowed);
        if (kept != e.value) violation("rolled-where-a-six-is-forced", text);
        else if (!allowed.has(e.value)) violation("rolled-a-value-the-rules-exclude", text);
        match_->value = int8_t(e.value);
        const rules::Candidates c = rules::movablePieces(*match_, match_->turn, e.value);
        if (std::vector<int>(c.piece.begin(), c.piece.begin() + c.count) != e.pieces)
            violation("rolled-offers-other-pieces", text);
        step_ = Step::AwaitMove;
        phase_ = e.ms > 0 ? online::Phase::Move : online::Phase::Wait;
        if (e.seat == seat_ && e.ms > 0 && !mineComputer_) want(Want::Move);
    }

    void onMoved(const ev::Moved& e, std::string_view text) {
        if (!match_) return violation("moved-before-start", text);
        if (step_ != Step::AwaitMove) violation("moved-out-of-step", text);
        if (e.seat != match_->turn) violation("moved-for-another-seat", text, {{"to_move", match_->turn}});
        if (e.seat == seat_) cancelWant();
        const int turn = match_->turn, value = match_->value;
        const rules::Candidates c = rules::movablePieces(*match_, turn, value);
        const bool legal = e.piece < 0 ? c.count == 0 : std::find(c.piece.begin(), c.piece.begin() + c.count, e.piece) != c.piece.begin() + c.count;
        if (!legal) {
            violation("moved-a-piece-the-rules-forbid", text);
            // The copy cannot follow; the server's room is asked for.
            resync();
            return;
        }
        if (e.by == online::By::Computer) {
            ++run_.stats.computerMoves;
            if (e.seat == seat_ && !mineComputer_) ++run_.stats.computerMovesForBots;
            // The seat's answer went out on the very connection that brings
            // this: the server played the turn as if it never came.
            if (e.seat == seat_ && answeredOn_ == deliveredBy_)
                violation("answer-ignored", text, {{"answered", answered_ == Want::Roll ? "roll" : "move"}});
        }
        if (e.seat == seat_) answeredOn_ = 0;
        const rules::Outcome o = rules::play(*match_, e.piece >= 0 ? rules::moveOf(*match_, e.piece) : rules::Move{});
        rules::appendTurn(history_, value, e.piece);
        ++run_.stats.turnsPlayed;
        std::optional<online::Captured> captured;
        if (o.captured.valid()) captured = online::Captured{rules::turnOfSeat(match_->seats, o.captured.seat), o.captured.piece};
        if (o.from != e.from || o.to != e.to || captured != e.captured || o.finished != e.finished || o.again != e.again)
            violation("moved-other-than-the-rules", text,
                      {{"rules", {{"from", o.from}, {"to", o.to}, {"finished", o.finished}, {"again", o.again}}}});
        step_ = Step::None;
        phase_ = online::Phase::Wait;
        if (vanishAt_ >= 0 && match_->turns >= vanishAt_ && !match_->over)
            net::post(run_.io, [this] { if (!left_ && !over_ && vanishAt_ >= 0) vanish(); });
        if (contestAt_ >= 0 && match_->turns >= contestAt_ && !match_->over)
            net::post(run_.io, [this] { if (!left_ && !over_ && contestAt_ >= 0) contest(); });
    }

    void resync() {
        if (Link* h = holder(); h && !resyncing_) {
            resyncing_ = true;
            h->send(msg::Resync{});
        }
    }

    // The match's end, from `over` or a snapshot of a room that is over.
    void checkEnd(const std::vector<int>& ranking, const std::string& seedHex, const std::string& history, std::string_view text) {
        if (over_) return;
        over_ = true;
        cancelWant();
        if (!match_->over) violation("over-before-the-rules-end", text);
        else if (std::vector<int>(match_->ranking.begin(), match_->ranking.begin() + match_->ranked) != ranking)
            violation("ranking-other-than-the-rules", text);
        if (history != history_) violation("history-other-than-the-events", text, {{"events", cut(history_, 80)}});
        const auto seed = rules::seedFromHex(seedHex);
        bool fair = false;
        if (!seed) {
            violation("seed-unreadable", text);
        } else if (rules::commitmentOf(*seed) != commit_) {
            violation("seed-not-the-commitment", text, {{"commit", commit_}});
        } else {
            const rules::Replay replay = rules::replayHistory(seats_, *seed, history, true);
            if (!replay.ok) violation("history-does-not-replay", text, {{"problem", replay.problem}});
            else fair = true;
        }
        RoomRecord& room = run_.rooms[code_];
        if (!room.checked) {
            room.checked = true;
            room.overAt = Clock::now();
            room.history = history;
            room.ranking = ranking;
            room.turns = int(history.size() / 2);
            if (seed) {
                const Simulated sim = simulate(seats_, *seed);
                room.simulatedTurns = int(sim.history.size() / 2);
                room.identical = fair && sim.history == history && sim.ranking == ranking;
                if (sim.history != history) {
                    std::size_t i = 0;
                    while (i < sim.history.size() && i < history.size() && sim.history[i] == history[i]) ++i;
                    room.firstDiff = int(i / 2) + 1;
                    room.why = "the history is not the simulated one";
                } else if (sim.ranking != ranking) {
                    room.why = "the ranking is not the simulated one";
                }
            } else {
                room.why = "no seed to simulate from";
            }
            if (!fair && room.why.empty()) room.why = "the dice did not verify";
        } else if (room.history != history || room.ranking != ranking) {
            violation("bots-saw-other-ends", text);
            room.identical = false;
            if (room.why.empty()) room.why = "its bots saw other ends";
        }
        if (!fair) {
            room.identical = false;
            if (room.why.empty()) room.why = "the dice did not verify";
        }
        // Leaves with the others, or after the longest a lost one may take to come back.
        lingerTimer_.expires_after(ms(run_.opt.recoverLimit) + kRecoverMargin);
        lingerTimer_.async_wait([this](error_code ec) {
            if (!ec) leave();
        });
        net::post(run_.io, [run = &run_, code = code_] { run->roomSettled(code); });
    }

    // --- Acting -------------------------------------------------------------------------------

    void want(Want w) {
        want_ = w;
        schedule(run_.pace());
    }

    void cancelWant() {
        want_ = Want::None;
        ++generation_;
        actionTimer_.cancel();
    }

    // What the seat owes now, from the copy: asked again after a snapshot (the
    // offer may have been among the events it stands for) and when another
    // connection takes over (what went on the old one may be lost).
    void reconsider(bool snapshot = false) {
        if (!match_ || match_->over || over_ || mineComputer_ || match_->turn != seat_) {
            if (want_ != Want::None && (!match_ || match_->turn != seat_)) cancelWant();
            return;
        }
        Link* h = holder();
        if (!h) return;
        if (h->id != actingLink_ || snapshot) {
            actingLink_ = h->id;
            rollSent_ = false;
            if (phase_ == online::Phase::Roll && step_ == Step::AwaitRoll) want(Want::Roll);
            else if (phase_ == online::Phase::Move && step_ == Step::AwaitMove) want(Want::Move);
        }
    }

    void schedule(Clock::duration after) {
        const auto generation = ++generation_;
        actionTimer_.expires_after(after);
        actionTimer_.async_wait([this, generation](error_code ec) {
            if (ec || generation != generation_) return;
            act();
        });
    }

    void act() {
        if (want_ == Want::None || !match_ || over_) return;
        Link* h = holder();
        if (!h) return;  // a welcome on the next connection asks again
        if (const auto wait = budget_.take(Clock::now()); wait > Clock::duration::zero()) return schedule(wait);
        if (want_ == Want::Roll) {
            rollSent_ = true;
            rollAt_ = Clock::now();
            h->send(msg::Roll{});
        } else {
            h->send(msg::Move{rules::computerChoice(*match_)});
        }
        answeredOn_ = h->id;
        answered_ = want_;
        want_ = Want::None;
    }

    Run& run_;
    Plan& plan_;
    const Role role_;
    std::size_t server_;
    const std::string name_;
    net::steady_timer actionTimer_, recoverTimer_, contestTimer_, lingerTimer_;
    std::vector<std::shared_ptr<Link>> links_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> heldTwice_;
    bool started_ = false, seated_ = false, over_ = false, gaveUp_ = false, left_ = false;
    bool recovering_ = false, resyncing_ = false, contest_ = false, contestNoisy_ = false, rollSent_ = false;
    bool mineComputer_ = false;
    Clock::time_point lossAt_{}, rollAt_{};
    std::string token_, code_;
    int seat_ = -1, last_ = 0, seats_ = 0;
    int vanishAt_ = -1, contestAt_ = -1;
    std::optional<rules::MatchState> match_;
    std::string history_, commit_;
    Step step_ = Step::None;
    online::Phase phase_ = online::Phase::Wait;
    Want want_ = Want::None, answered_ = Want::None;
    std::uint64_t generation_ = 0, actingLink_ = 0, answeredOn_ = 0, deliveredBy_ = 0;
    SendBudget budget_;
};

void Run::roomSettled(const std::string& code) {
    const auto it = rooms.find(code);
    if (it == rooms.end() || it->second.released) return;
    RoomRecord& room = it->second;
    if (int(room.bots.size()) < room.seats) return;
    for (Bot* b : room.bots)
        if (!b->finished()) return;
    room.released = true;
    room.releasedAt = Clock::now();
    for (Bot* b : room.bots) b->leave();
}

// A client with no seat of its own that tries to take one: a random token, a
// live one with a digit changed, a token of a room that has ended, or, from
// a seat of its own, another room's live token. None may take the seat.
class Forger final : public LinkOwner {
public:
    enum class Kind { Random, NearMiss, Ended, Seated };

    Forger(Run& run, Kind kind, std::string token, std::size_t server)
        : run_(run), kind_(kind), token_(std::move(token)), server_(server), timer_(run.io) {}

    bool done() const { return done_; }

    void start() {
        ++run_.stats.forge[std::string(kindName()) + "_tried"];
        connect();
    }

    void linkOpen(Link& link) override {
        if (kind_ == Kind::Seated) link.send(msg::Create{4, online::Colour::Blue, "forger"});
        else link.send(msg::Resume{token_});
    }

    void linkText(Link& link, std::string_view text) override {
        const auto event = online::parseServerEvent(text);
        if (!event || done_) return;
        if (std::holds_alternative<ev::Welcome>(*event)) {
            if (kind_ == Kind::Seated && !seated_) {
                seated_ = true;
                link.send(msg::Resume{token_});
                return;
            }
            // (The seat's own connection, closed by it, counts the fault too.)
            violation(std::string(kindName()) + "-token-took-a-seat", text);
            return finish();
        }
        if (const auto* r = std::get_if<ev::Rejected>(&*event)) {
            if (r->of != "resume") return;
            const online::Why expected = kind_ == Kind::Seated ? online::Why::AlreadySeated : online::Why::BadToken;
            if (r->why != expected) violation(std::string(kindName()) + "-token-refused-otherwise", text);
            else ++run_.stats.forge[std::string(kindName()) + "_refused"];
            if (kind_ == Kind::Seated) link.send(msg::Leave{});
            finish();
        }
    }

    void linkLost(Link&, const std::string&) override {
        if (done_) return;
        // A dropped try says nothing: tried again, a few times.
        if (++tries_ >= 5) {
            ++run_.stats.forge[std::string(kindName()) + "_inconclusive"];
            return finish();
        }
        seated_ = false;
        timer_.expires_after(Millis(200));
        timer_.async_wait([this](error_code ec) {
            if (!ec) connect();
        });
    }

private:
    const char* kindName() const {
        switch (kind_) {
        case Kind::Random: return "random";
        case Kind::NearMiss: return "near_miss";
        case Kind::Ended: return "ended_room";
        case Kind::Seated: return "seated";
        }
        return "?";
    }
    void violation(const std::string& kind, std::string_view text) {
        json d = {{"forger", kindName()}, {"token", token_}};
        if (!text.empty()) d["message"] = cut(text);
        run_.violation(kind, std::move(d));
    }
    void connect() {
        link_ = std::make_shared<Link>(run_, *this, server_++);
        link_->open();
    }
    void finish() {
        done_ = true;
        timer_.cancel();
        if (link_) link_->close();
    }

    Run& run_;
    const Kind kind_;
    const std::string token_;
    std::size_t server_;
    net::steady_timer timer_;
    std::shared_ptr<Link> link_;
    int tries_ = 0;
    bool seated_ = false, done_ = false;
};

// The run's timeline: the rooms started at once, the forgers when there are
// matches to forge into, the end when every room is settled or time is up.
class Driver {
public:
    explicit Driver(Run& run) : run_(run), tick_(run.io) {}

    void start() {
        const Options& o = run_.opt;
        const int quickRooms = static_cast<int>(std::lround(o.rooms * o.quickShare));
        plans_.reserve(std::size_t(o.rooms));
        for (int r = 0; r < o.rooms; ++r) {
            auto plan = std::make_unique<Plan>();
            plan->index = r;
            plan->seats = o.seats ? o.seats : 2 + int(run_.rng() % 3);
            plan->quick = quickRooms > 0 && (r * quickRooms) / o.rooms != ((r + 1) * quickRooms) / o.rooms;
            for (int k = 0; k < plan->seats; ++k) {
                const auto role = plan->quick ? Bot::Role::Quick : k == 0 ? Bot::Role::Create : Bot::Role::Join;
                bots_.push_back(std::make_unique<Bot>(run_, *plan, role, std::size_t(r + k)));
                plan->bots.push_back(bots_.back().get());
            }
            plans_.push_back(std::move(plan));
        }
        // Who vanishes, and when (a turn of the match, counted from the start).
        std::vector<Bot*> order;
        for (auto& b : bots_) order.push_back(b.get());
        std::shuffle(order.begin(), order.end(), run_.rng);
        const auto vanishing = std::size_t(std::lround(double(order.size()) * o.vanishShare));
        for (std::size_t i = 0; i < vanishing && i < order.size(); ++i)
            order[i]->planVanish(10 + int(run_.rng() % 50));
        if (o.forge) {
            // Two seats contested, each by two connections at once.
            int contested = 0;
            for (std::size_t i = vanishing; i < order.size() && contested < 2; ++i, ++contested)
                order[i]->planContest(12 + int(run_.rng() % 30));
        }
        for (auto& p : plans_)
            if (p->quick) {
                for (Bot* b : p->bots) b->start();
            } else {
                p->bots.front()->start();
            }
        begin_ = Clock::now();
        deadline_ = begin_ + ms(o.seconds * 1000);
        nextReport_ = begin_ + std::chrono::seconds(5);
        step();
    }

    bool ok() const { return ok_; }

    json report() {
        auto& s = run_.stats;
        int finished = 0, identical = 0;
        json mismatches = json::array(), unfinished = json::array();
        for (auto& [code, room] : run_.rooms) {
            bool all = int(room.bots.size()) == room.seats;
            for (Bot* b : room.bots) all = all && b->sawOver();
            if (all) ++finished;
            if (room.checked && room.identical) ++identical;
            if (room.checked && !room.identical)
                mismatches.push_back({{"code", code}, {"seats", room.seats}, {"why", room.why}, {"first_differing_turn", room.firstDiff},
                                      {"turns", room.turns}, {"simulated_turns", room.simulatedTurns}});
            if (!all) {
                json bots = json::array();
                int turns = 0;
                for (Bot* b : room.bots) {
                    bots.push_back({{"bot", b->name()}, {"state", b->state()}});
                    turns = std::max(turns, b->turns());
                }
                unfinished.push_back({{"code", code}, {"seats", room.seats}, {"seated", room.bots.size()}, {"turns", turns}, {"bots", bots}});
            }
        }
        // Planned rooms that never had a code.
        for (auto& p : plans_)
            if (!p->quick && p->code.empty()) unfinished.push_back({{"plan", p->index}, {"seats", p->seats}, {"seated", 0}});
        // How long the matches were, by seat count: what sizes a run.
        json matches = json::object();
        for (auto& [code, room] : run_.rooms) {
            if (!room.checked) continue;
            json& m = matches[std::to_string(room.seats)];
            if (m.is_null()) m = {{"count", 0}, {"turns_max", 0}, {"turns_total", 0}, {"seconds_max", 0.0}};
            if (room.startedAt != Clock::time_point{})
                m["seconds_max"] = std::max(m["seconds_max"].get<double>(), std::round(msOf(room.overAt - room.startedAt) / 100) / 10);
            m["count"] = m.value("count", 0) + 1;
            m["turns_max"] = std::max(m.value("turns_max", 0), room.turns);
            m["turns_total"] = m.value("turns_total", 0) + room.turns;
        }
        std::uint64_t violations = 0;
        for (auto& [k, v] : s.violations) violations += v;
        ok_ = finished == run_.opt.rooms && identical == finished && int(run_.rooms.size()) == run_.opt.rooms &&
              violations == 0 && forgesDone();
        json servers = json::array();
        for (std::size_t i = 0; i < run_.opt.servers.size(); ++i) servers.push_back(run_.host(i));
        json out = {
            {"ok", ok_},
            {"servers", servers},
            {"seed", run_.opt.seed},
            {"seconds", std::round(msOf(end_ - begin_) / 100) / 10},
            {"rooms", run_.opt.rooms},
            {"rooms_seen", run_.rooms.size()},
            {"finished", finished},
            {"identical", identical},
            {"mismatches", mismatches},
            {"matches", matches},
            {"unfinished", unfinished},
            {"violations", s.violations},
            {"violation_count", violations},
            {"violation_samples", s.samples},
            {"gaps", s.gaps},
            {"reconnections", s.reconnections},
            {"reconnect_attempts", s.reconnectAttempts},
            {"recovery_ms", s.recovery.summary()},
            {"roll_to_rolled_ms", s.roll.summary()},
            {"events_seen", s.eventsSeen},
            {"turns_seen", s.turnsPlayed},
            {"messages", {{"sent", s.sent}, {"received", s.received}}},
            {"rejections", s.rejections},
            {"connections_lost", s.losses},
            {"vanished", s.vanished},
            {"computer_moves_seen", s.computerMoves},
            {"computer_moves_for_present_bots", s.computerMovesForBots},
            {"back_after_over", s.backAfterOver},
            {"rewinds", s.rewinds},
        };
        if (run_.opt.forge) {
            out["forge"] = s.forge;
            out["forge_done"] = forgesDone();
        }
        return out;
    }

private:
    bool settled() const {
        for (auto& b : bots_)
            if (!b->finished()) return false;
        return true;
    }
    bool forgesDone() const {
        if (!run_.opt.forge) return true;
        if (!forgersStarted_ || endedForgers_ < endedWanted()) return false;
        for (auto& f : forgers_)
            if (!f->done()) return false;
        return true;
    }

    void step() {
        const auto now = Clock::now();
        if (run_.opt.forge) forge(now);
        if (now >= nextReport_) {
            nextReport_ += std::chrono::seconds(5);
            int over = 0;
            for (auto& [code, room] : run_.rooms) over += room.checked;
            std::uint64_t v = 0;
            for (auto& [k, n] : run_.stats.violations) v += n;
            std::cerr << "ludo_cluster_bots: " << std::lround(msOf(now - begin_) / 1000) << " s, " << over << "/"
                      << run_.opt.rooms << " rooms over, " << run_.stats.reconnections << " reconnections, " << v
                      << " violations" << std::endl;
        }
        // The end: every bot done and gone, every forger answered.
        bool gone = settled();
        for (auto& [code, room] : run_.rooms) gone = gone && (room.released || !room.checked);
        if ((gone && forgesDone()) || now >= deadline_) {
            end_ = now;
            run_.done = true;
            return finish();
        }
        tick_.expires_after(Millis(50));
        tick_.async_wait([this](error_code ec) {
            if (!ec) step();
        });
    }

    void forge(Clock::time_point now) {
        if (!forgersStarted_) {
            // Seats in play to forge into: the live tokens of bots mid-match.
            std::vector<Bot*> live;
            for (auto& b : bots_)
                if (b->playing() && b->turns() >= 8) live.push_back(b.get());
            if (live.size() < 2) return;
            forgersStarted_ = true;
            const std::size_t n = run_.opt.servers.size();
            for (int i = 0; i < 3; ++i) add(Forger::Kind::Random, hexToken(run_.rng), std::size_t(i) % n);
            for (int i = 0; i < 2; ++i) {
                std::string t = live[std::size_t(i) % live.size()]->token();
                char& digit = t[run_.rng() % t.size()];
                digit = digit == '0' ? '1' : '0';
                add(Forger::Kind::NearMiss, t, std::size_t(i + 1) % n);
            }
            for (int i = 0; i < 2; ++i) add(Forger::Kind::Seated, live[std::size_t(i + 2) % live.size()]->token(), std::size_t(i) % n);
        }
        // A room whose bots have all left has ended: its tokens are dead.
        for (auto& [code, room] : run_.rooms) {
            if (endedForgers_ >= endedWanted()) break;
            if (!room.released || room.probed || now - room.releasedAt < Millis(1500)) continue;
            room.probed = true;
            ++endedForgers_;
            add(Forger::Kind::Ended, room.bots.front()->token(), std::size_t(endedForgers_));
        }
    }

    int endedWanted() const { return std::min(2, run_.opt.rooms); }

    void add(Forger::Kind kind, std::string token, std::size_t server) {
        forgers_.push_back(std::make_unique<Forger>(run_, kind, std::move(token), server));
        forgers_.back()->start();
    }

    void finish() {
        tick_.cancel();
        for (auto& b : bots_) b->leave();
        // The close frames go out before the loop stops.
        tick_.expires_after(Millis(200));
        tick_.async_wait([this](error_code) { run_.io.stop(); });
    }

    Run& run_;
    net::steady_timer tick_;
    std::vector<std::unique_ptr<Plan>> plans_;
    std::vector<std::unique_ptr<Bot>> bots_;
    std::vector<std::unique_ptr<Forger>> forgers_;
    bool forgersStarted_ = false, ok_ = false;
    int endedForgers_ = 0;
    Clock::time_point begin_{}, deadline_{}, nextReport_{}, end_{};
};

bool readNumber(const std::string& text, double& out, double low, double high) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
    out = v;
    return true;
}

// "127.0.0.1:P1,127.0.0.1:P2": loopback addresses only.
bool readServers(const std::string& text, std::vector<tcp::endpoint>& out) {
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string item = text.substr(from, comma - from);
        const auto colon = item.rfind(':');
        if (colon == std::string::npos) return false;
        error_code ec;
        const auto address = net::ip::make_address(item.substr(0, colon), ec);
        double port = 0;
        if (ec || !address.is_loopback() || !readNumber(item.substr(colon + 1), port, 1, 65535)) return false;
        out.emplace_back(address, static_cast<unsigned short>(port));
        from = comma + 1;
    }
    return !out.empty();
}

bool readPair(const std::string& text, int& lo, int& hi) {
    const auto comma = text.find(',');
    double a = 0, b = 0;
    if (comma == std::string::npos || !readNumber(text.substr(0, comma), a, 0, 60000) ||
        !readNumber(text.substr(comma + 1), b, a, 60000))
        return false;
    lo = int(a), hi = int(b);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (a == "--forge") {
            o.forge = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "ludo_cluster_bots: " << a << " needs a value (see --help)\n";
            return false;
        }
        const std::string v = argv[++i];
        double d = 0;
        bool ok = true;
        if (a == "--servers") ok = readServers(v, o.servers);
        else if (a == "--rooms") ok = readNumber(v, d, 1, 100000) && ((o.rooms = int(d)), true);
        else if (a == "--seats") ok = v == "mix" ? ((o.seats = 0), true) : readNumber(v, d, 2, 4) && d == std::floor(d) && ((o.seats = int(d)), true);
        else if (a == "--pace") ok = readPair(v, o.paceMin, o.paceMax);
        else if (a == "--seconds") ok = readNumber(v, o.seconds, 0.1, 86400);
        else if (a == "--quick-share") ok = readNumber(v, o.quickShare, 0, 1);
        else if (a == "--seed") ok = readNumber(v, d, 0, 9e15) && ((o.seed = std::uint64_t(d)), true);
        else if (a == "--out") ok = !v.empty() && ((o.out = v), true);
        else if (a == "--recover-limit") ok = readNumber(v, d, 1, 600000) && ((o.recoverLimit = int(d)), true);
        else if (a == "--vanish-share") ok = readNumber(v, o.vanishShare, 0, 1);
        else {
            std::cerr << "ludo_cluster_bots: unknown option '" << a << "' (see --help)\n";
            return false;
        }
        if (!ok) {
            std::cerr << "ludo_cluster_bots: bad value '" << v << "' for " << a << " (see --help)\n";
            return false;
        }
    }
    if (o.servers.empty()) {
        std::cerr << "ludo_cluster_bots: --servers is needed (see --help)\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;
    raiseFileLimit();
    net::io_context io(1);
    Run run(io, options);
    Driver driver(run);
    driver.start();
    io.run();
    const json report = driver.report();
    std::cout << report.dump(2) << std::endl;
    if (!options.out.empty()) {
        std::ofstream file(options.out);
        file << report.dump(2) << "\n";
        if (!file) {
            std::cerr << "ludo_cluster_bots: could not write " << options.out << "\n";
            return 1;
        }
    }
    return driver.ok() ? 0 : 1;
}
