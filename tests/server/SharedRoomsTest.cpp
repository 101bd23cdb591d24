// Rooms shared by two server processes through one Redis, both in this test
// on one io_context: a room created on one is joined and played through the
// other, a room whose process dies is taken over by the other when its
// players come back and ends exactly as it would have, codes grow a digit
// when the five-digit ones run short, a Redis that restarts empty loses no
// match, only a seat's true token takes the seat, and a process that finds
// its lease taken lets the room go.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <deque>
#include <memory>
#include <random>

#include "RedisProcess.h"
#include "RoomDirectory.h"
#include "online/Protocol.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "rules/Rules.h"

namespace {

using namespace std::chrono_literals;
using namespace ludo::server;
namespace ev = online::ev;
namespace msg = online::msg;
using online::ServerEvent;
using online::Why;

// One client's end: every event read back with the protocol's reader, its
// number checked against the last one it knows of.
class Client : public Connection {
public:
    explicit Client(std::string name) : name(std::move(name)) {}
    void deliver(const std::shared_ptr<const std::string>& text) override {
        std::string why;
        auto e = online::parseServerEvent(*text, &why);
        if (!e) {
            ADD_FAILURE() << name << " got what it cannot read: " << *text << ": " << why;
            return;
        }
        if (const auto* w = std::get_if<ev::Welcome>(&*e)) {
            seen = w->at;
            seat = w->seat;
            token = w->token;
            code = w->code;
        } else if (const auto* r = std::get_if<ev::Rejected>(&*e)) {
            rejected.push_back(r->why);
        } else {
            const int n = std::visit([](const auto& x) {
                if constexpr (requires { x.n; }) return x.n;
                else return -1;
            }, *e);
            if (n >= 0) {
                if (seen >= 0 && n != seen + 1) ++gaps;
                seen = n;
            }
        }
        if (const auto* o = std::get_if<ev::Over>(&*e)) over = *o;
        if (const auto* s = std::get_if<ev::Start>(&*e)) commit = s->commit;
        inbox.push_back(std::move(*e));
    }
    void release(std::string_view why) override {
        released = std::string(why);
        connected = false;
    }

    std::string name;
    std::deque<ServerEvent> inbox;
    std::vector<Why> rejected;
    std::optional<std::string> released;
    std::optional<ev::Over> over;
    std::string token, code, commit;
    int seat = -1, seen = -1, gaps = 0;
    bool connected = true;
    RoomDirectory* on = nullptr;  // the process it is connected to
};

// One server process: its rooms and its link to Redis. Destroying it is the
// process dying: nothing is said to Redis or to anyone.
struct Process {
    Process(boost::asio::io_context& io, uint16_t redisPort, const RoomSettings& room) {
        DirectorySettings d;
        d.room = room;
        d.retry = 20ms;
        d.routeCheck = 100ms;
        rooms = std::make_unique<RoomDirectory>(d);
        StoreSettings s;
        s.redis.port = redisPort;
        s.redis.retry = 50ms;
        s.lease = 600ms;
        s.renew = 150ms;
        s.settle = 300ms;
        rooms->share(std::make_unique<SharedStore>(io, s, *rooms));
    }
    std::unique_ptr<RoomDirectory> rooms;
};

class SharedRooms : public ::testing::Test {
protected:
    SharedRooms() {
        room.turn = 3000ms;
        room.away = 20000ms;
        room.showBase = 1ms;
        room.showStep = 0ms;
        room.computerMove = 1ms;
        room.linger = 60000ms;
        a = std::make_unique<Process>(io, redis.port(), room);
        b = std::make_unique<Process>(io, redis.port(), room);
        // Both up, and past the wait after coming up.
        pump([&] { return a->rooms->store()->ready() && b->rooms->store()->ready(); }, 5s);
    }

    // Runs both processes, as their servers' loops do, until `done` or the time is up.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (done()) return true;
            io.run_for(2ms);
            for (Process* p : {a.get(), b.get()})
                if (p) p->rooms->tick(Clock::now());
            for (Client* c : bots) play(*c);
        }
        return done();
    }

    void send(Client& c, const online::ClientMessage& m) { c.on->handle(c, "127.0.0.1", m, Clock::now()); }
    void connect(Client& c, Process& p) {
        c.on = p.rooms.get();
        c.connected = true;
        c.released.reset();
    }

    // Where the room runs now, for the bots' picks.
    const Room* roomOf(const std::string& code) const {
        for (const Process* p : {a.get(), b.get()})
            if (p)
                if (const Room* r = p->rooms->room(code)) return r;
        return nullptr;
    }

    // The bots roll when it is their turn and pick as the computer does, so
    // that whoever plays a seat (they, or the server's computer while they
    // are away), the match is the one its seed makes.
    void play(Client& c) {
        while (!c.inbox.empty()) {
            const ServerEvent e = std::move(c.inbox.front());
            c.inbox.pop_front();
            if (!c.connected || !c.on) continue;
            if (const auto* t = std::get_if<ev::Turn>(&e); t && t->seat == c.seat) send(c, msg::Roll{});
            if (const auto* r = std::get_if<ev::Rolled>(&e); r && r->seat == c.seat && r->ms > 0)
                if (const Room* held = roomOf(c.code)) send(c, msg::Move{rules::computerChoice(held->match())});
        }
    }

    // The same match with the computer's pick for every seat, from the seed.
    static std::string simulated(const std::string& seedHex, int seats) {
        const auto seed = rules::seedFromHex(seedHex);
        EXPECT_TRUE(seed.has_value());
        rules::MatchState s = rules::newMatch(false, seats, rules::diceFromSeed(*seed));
        std::string history;
        for (int turns = 0; !s.over && turns < 10000; ++turns) {
            for (int k = 0; k < s.seats && rules::sitsOut(s, s.turn); ++k) rules::nextSeat(s);
            rules::prepareTurn(s);
            // As the room plays a turn: no choice, the only piece, or the computer's pick.
            const rules::Candidates c = rules::movablePieces(s, s.turn, s.value);
            const int only = rules::automaticPiece(s, s.turn, c);
            const int piece = c.count == 0 ? -1 : only >= 0 ? only : rules::computerChoice(s);
            rules::appendTurn(history, s.value, piece);
            rules::play(s, piece >= 0 ? rules::moveOf(s, piece) : rules::Move{});
        }
        return history;
    }

    RoomSettings room;
    ludo::testing::RedisProcess redis;
    boost::asio::io_context io;
    std::unique_ptr<Process> a, b;
    std::vector<Client*> bots;
};

TEST_F(SharedRooms, ARoomMadeOnOneProcessIsJoinedAndPlayedThroughTheOther) {
    Client ann("Ann"), bob("Bob"), cat("Cat");
    connect(ann, *a);
    connect(bob, *b);
    connect(cat, *b);
    send(ann, msg::Create{3, online::Colour::Blue, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    EXPECT_EQ(ann.code.size(), 5u);
    send(bob, msg::Join{ann.code, "Bob"});
    ASSERT_TRUE(pump([&] { return bob.seat == 1; }, 3s)) << "Bob joined through the other process";
    EXPECT_EQ(b->rooms->forwarded(), 1u);
    EXPECT_EQ(b->rooms->rooms(), 0u) << "the room runs where it was made";
    send(cat, msg::Join{"10000" == ann.code ? "10001" : "10000", "Cat"});
    ASSERT_TRUE(pump([&] { return !cat.rejected.empty(); }, 3s));
    EXPECT_EQ(cat.rejected.back(), Why::NoSuchRoom);

    bots = {&ann, &bob};
    send(ann, msg::Ready{});
    ASSERT_TRUE(pump([&] { return ann.over && bob.over; }, 60s)) << "the match ends for both";
    EXPECT_EQ(ann.over->history, bob.over->history);
    EXPECT_EQ(ann.over->ranking, bob.over->ranking);
    EXPECT_EQ(ann.over->history, simulated(ann.over->seed, 2));
    EXPECT_EQ(rules::commitmentOf(*rules::seedFromHex(ann.over->seed)), bob.commit);
    EXPECT_EQ(ann.gaps + bob.gaps, 0);
    // The match's state was written as it went: it is in Redis under the room's hash tag.
    EXPECT_NE(redis.cli({"EXISTS", "ludo:{" + ann.code + "}:room"}), "0");
}

TEST_F(SharedRooms, ARoomWhoseProcessDiesGoesOnInTheOtherAndEndsAsItWouldHave) {
    Client ann("Ann"), bob("Bob"), cat("Cat");
    connect(ann, *a);
    connect(bob, *b);
    connect(cat, *a);
    send(ann, msg::Create{3, online::Colour::Red, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    send(bob, msg::Join{ann.code, "Bob"});
    send(cat, msg::Join{ann.code, "Cat"});
    bots = {&ann, &bob, &cat};
    ASSERT_TRUE(pump([&] { return ann.seen >= 40; }, 30s)) << "the match is well under way";

    // Process A dies: its own clients lose their connections at once, and
    // B's forwarded client hears nothing more from it.
    a.reset();
    ann.connected = cat.connected = false;
    const auto died = Clock::now();
    // The clients come back to B with their tokens, as the game does.
    connect(ann, *b);
    connect(cat, *b);
    send(ann, msg::Resume{ann.token});
    send(cat, msg::Resume{cat.token});
    ASSERT_TRUE(pump([&] { return b->rooms->room(ann.code) != nullptr; }, 5s)) << "B took the room over";
    EXPECT_LT(Clock::now() - died, 600ms + 2s) << "within the lease and two seconds";
    EXPECT_EQ(b->rooms->counts().restored, 1u);
    // Bob was forwarded to A: B lets him go once the room is B's, and he comes back.
    ASSERT_TRUE(pump([&] { return bob.released.has_value(); }, 3s));
    connect(bob, *b);
    send(bob, msg::Resume{bob.token});

    ASSERT_TRUE(pump([&] { return ann.over && bob.over && cat.over; }, 60s));
    EXPECT_EQ(ann.over->history, simulated(ann.over->seed, 3)) << "the same match as without the death";
    EXPECT_EQ(bob.over->history, ann.over->history);
    EXPECT_EQ(cat.over->ranking, ann.over->ranking);
    const rules::Replay replay = rules::replayHistory(3, *rules::seedFromHex(ann.over->seed), ann.over->history, true);
    EXPECT_TRUE(replay.ok) << replay.problem;
    EXPECT_EQ(ann.gaps + bob.gaps + cat.gaps, 0) << "no event number skipped after a welcome";
}

TEST_F(SharedRooms, CodesGrowADigitWhenFewerThanATenthOfTheFiveDigitOnesAreFree) {
    // 81,000 of the 89,999 five-digit codes in use somewhere (a tenth free is 8,999).
    redis.cli({"EVAL",
               "local far = ARGV[1] for c = 10000, 90999 do redis.call('ZADD', KEYS[1], far, tostring(c)) end return 1",
               "1", "ludo:codes:5", "99999999999999"});
    ASSERT_TRUE(pump([&] { return a->rooms->store()->inUse(5) >= 81000; }, 3s)) << "the count is read again";
    Client ann("Ann"), bob("Bob");
    connect(ann, *a);
    connect(bob, *b);
    send(ann, msg::Create{2, online::Colour::Green, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    EXPECT_EQ(ann.code.size(), 6u) << ann.code;
    send(bob, msg::Join{ann.code, "Bob"});
    ASSERT_TRUE(pump([&] { return bob.seat == 1; }, 3s)) << "a six-digit code is joined like any";
    EXPECT_EQ(redis.cli({"ZSCORE", "ludo:codes:6", ann.code}) != "(nil)", true);
}

TEST_F(SharedRooms, ARedisThatRestartsEmptyLosesNoMatchAndNewRoomsWaitForIt) {
    Client ann("Ann"), bob("Bob"), dan("Dan");
    connect(ann, *a);
    connect(bob, *b);
    connect(dan, *b);
    send(ann, msg::Create{2, online::Colour::Blue, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    send(bob, msg::Join{ann.code, "Bob"});
    bots = {&ann, &bob};
    ASSERT_TRUE(pump([&] { return ann.seen >= 30; }, 30s));

    redis.stop();
    const int before = ann.seen;
    // The room goes on in its process for the player connected there.
    ASSERT_TRUE(pump([&] { return ann.seen >= before + 10 || ann.over; }, 20s));
    send(dan, msg::Create{2, online::Colour::Red, "Dan"});
    pump([] { return false; }, 300ms);
    EXPECT_TRUE(dan.code.empty() && dan.rejected.empty()) << "a new room waits for Redis";

    redis.start();
    ASSERT_TRUE(pump([&] { return !dan.code.empty(); }, 10s)) << "and opens once it is back";
    ASSERT_TRUE(pump([&] { return redis.cli({"EXISTS", "ludo:{" + ann.code + "}:room"}) == "1"; }, 5s))
        << "the room in play is written again";
    EXPECT_EQ(redis.cli({"GET", "ludo:{" + ann.code + "}:lease"}), a->rooms->store()->self()) << "by the process that runs it";
    ASSERT_TRUE(pump([&] { return ann.over && bob.over; }, 60s))
        << "and ends for both: Ann at event " << ann.seen << (ann.over ? " (over)" : "") << ", Bob at " << bob.seen
        << (bob.over ? " (over)" : "") << (bob.released ? ", Bob let go: " + *bob.released : std::string());
    EXPECT_EQ(ann.over->history, simulated(ann.over->seed, 2));
    EXPECT_EQ(bob.over->history, ann.over->history);
}

TEST_F(SharedRooms, OnlyTheSeatsTrueTokenTakesTheSeat) {
    Client ann("Ann"), bob("Bob");
    connect(ann, *a);
    connect(bob, *b);
    send(ann, msg::Create{2, online::Colour::Yellow, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    send(bob, msg::Join{ann.code, "Bob"});
    ASSERT_TRUE(pump([&] { return bob.seat == 1; }, 3s));

    // Forged tokens: random bits naming this room, another room, no room; on either process.
    std::string forged = bob.token;
    forged[0] = forged[0] == 'a' ? 'b' : 'a';
    std::string elsewhere = bob.token;
    elsewhere.replace(26, 6, "0f423e");  // room 999998, which does not exist
    Client eve1("Eve1"), eve2("Eve2"), eve3("Eve3");
    connect(eve1, *a);
    connect(eve2, *b);
    connect(eve3, *b);
    send(eve1, msg::Resume{forged});
    send(eve2, msg::Resume{forged});
    send(eve3, msg::Resume{elsewhere});
    ASSERT_TRUE(pump([&] { return eve1.rejected.size() + eve2.rejected.size() + eve3.rejected.size() == 3; }, 3s));
    for (Client* eve : {&eve1, &eve2, &eve3}) {
        EXPECT_EQ(eve->rejected, std::vector<Why>{Why::BadToken}) << eve->name;
        EXPECT_EQ(eve->seat, -1) << eve->name;
    }
    EXPECT_FALSE(bob.released) << "Bob keeps his seat";

    // The true token from two places at once: the seat is the last one's, the other is let go.
    Client bob2("Bob again");
    connect(bob2, *a);
    send(bob2, msg::Resume{bob.token});
    ASSERT_TRUE(pump([&] { return bob2.seat == 1 && bob.released; }, 3s));
    EXPECT_EQ(*bob.released, "another connection took the seat");
}

TEST_F(SharedRooms, AProcessThatFindsItsLeaseTakenLetsTheRoomGo) {
    // As when a process was cut off from Redis for longer than its lease and
    // another took the room meanwhile: it must not run a second copy.
    Client ann("Ann"), bob("Bob");
    connect(ann, *a);
    connect(bob, *b);
    send(ann, msg::Create{2, online::Colour::Blue, "Ann"});
    ASSERT_TRUE(pump([&] { return !ann.code.empty(); }, 3s));
    send(bob, msg::Join{ann.code, "Bob"});
    ASSERT_TRUE(pump([&] { return bob.seat == 1; }, 3s));
    redis.cli({"SET", "ludo:{" + ann.code + "}:lease", "another-process", "PX", "60000"});
    ASSERT_TRUE(pump([&] { return ann.released && bob.released; }, 3s)) << "at the next renewal";
    EXPECT_EQ(*ann.released, "the room moved to another server");
    EXPECT_EQ(*bob.released, "the room moved to another server") << "the forwarded player too";
    EXPECT_EQ(a->rooms->room(ann.code), nullptr);
    EXPECT_EQ(redis.cli({"GET", "ludo:{" + ann.code + "}:lease"}), "another-process") << "and leaves the room's keys alone";
    EXPECT_NE(redis.cli({"GET", "ludo:{" + ann.code + "}:room"}), "(nil)");
}

}  // namespace
