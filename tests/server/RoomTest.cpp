// The rooms of online play with the clock in the test's hand: whole matches
// played by bots, the refusals, the deadlines, players who drop and come
// back, quick match, the codes and the limit on guessing them. Every message
// a client gets is read back with the protocol's own reader and its number
// checked, and every match is checked against the rules and its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include "Room.h"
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

// One client's end: what it was sent, with its numbers checked as they come.
class Client : public Connection {
public:
    void deliver(const std::shared_ptr<const std::string>& text) override {
        std::string why;
        auto e = online::parseServerEvent(*text, &why);
        if (!e) {
            ADD_FAILURE() << "unreadable: " << *text << ": " << why;
            return;
        }
        std::visit([&](const auto& x) { number(x); }, *e);
        log.push_back(*e);
        inbox.push_back(std::move(*e));
    }
    void release(std::string_view why) override { released = std::string(why); }

    template <class E> std::vector<E> all() const {
        std::vector<E> found;
        for (const auto& e : log)
            if (const auto* x = std::get_if<E>(&e)) found.push_back(*x);
        return found;
    }
    bool over() const { return !all<ev::Over>().empty(); }

    std::vector<ServerEvent> log;
    std::deque<ServerEvent> inbox;  // what the bots have not looked at yet
    std::optional<std::string> released;
    int seat = -1;
    std::string token, code;
    int seen = -1;  // the last event number it knows of

private:
    template <class E> void number(const E& e) {
        if constexpr (std::is_same_v<E, ev::Welcome>) {
            seen = e.at;
            seat = e.seat;
            token = e.token;
            code = e.code;
        } else if constexpr (requires { e.n; }) {
            if (seen >= 0) {
                EXPECT_EQ(e.n, seen + 1) << "a gap before " << E::kType;
            }
            seen = e.n;
        } else {
            EXPECT_EQ(e.at, std::max(seen, 0)) << E::kType;
        }
    }
};

int turnOf(const online::RoomView& v) {
    const auto match = rules::fromText(v.match);
    return match ? match->turn : -1;
}

// The match as one client's events tell it, against the rules: every turn
// and roll the seat's to move, every value the one the seed's dice draw,
// every move one its roll offered with the outcome the rules give (and the
// computer's the computer's pick), the history and ranking of over; and the
// seed the one the commit promised, which replays the history.
void checkMatch(const Client& c) {
    const auto starts = c.all<ev::Start>();
    const auto overs = c.all<ev::Over>();
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(overs.size(), 1u);
    const ev::Start& start = starts[0];
    const ev::Over& over = overs[0];
    const auto seed = rules::seedFromHex(over.seed);
    ASSERT_TRUE(seed);
    EXPECT_EQ(rules::commitmentOf(*seed), start.commit);
    const rules::Replay replay = rules::replayHistory(start.seats, *seed, over.history, true);
    EXPECT_TRUE(replay.ok) << replay.problem;

    rules::MatchState s = rules::newMatch(false, start.seats, rules::diceFromSeed(*seed));
    std::string history;
    std::vector<int> offered;
    bool begun = false;
    for (const ServerEvent& e : c.log) {
        begun = begun || std::holds_alternative<ev::Start>(e);
        if (!begun) continue;
        if (const auto* t = std::get_if<ev::Turn>(&e)) {
            for (int k = 0; k < s.seats && rules::sitsOut(s, s.turn); ++k) rules::nextSeat(s);
            ASSERT_EQ(t->seat, s.turn) << "event " << t->n;
        } else if (const auto* r = std::get_if<ev::Rolled>(&e)) {
            ASSERT_EQ(r->seat, s.turn) << "event " << r->n;
            ASSERT_TRUE(rules::prepareTurn(s));
            ASSERT_EQ(r->value, s.value) << "event " << r->n;
            const rules::Candidates cands = rules::movablePieces(s, s.turn, s.value);
            EXPECT_EQ(r->pieces, std::vector<int>(cands.piece.begin(), cands.piece.begin() + cands.count));
            if (r->ms > 0) {
                EXPECT_TRUE(rules::automaticPiece(s, s.turn, cands) < 0 && cands.count > 1) << "a choice of one";
            }
            offered = r->pieces;
        } else if (const auto* m = std::get_if<ev::Moved>(&e)) {
            ASSERT_EQ(m->seat, s.turn) << "event " << m->n;
            if (m->piece < 0) {
                EXPECT_TRUE(offered.empty()) << "event " << m->n;
            } else {
                ASSERT_NE(std::find(offered.begin(), offered.end(), m->piece), offered.end()) << "event " << m->n;
            }
            const rules::Candidates cands = rules::movablePieces(s, s.turn, s.value);
            if (m->by == online::By::Computer && rules::automaticPiece(s, s.turn, cands) < 0 && cands.count > 0) {
                EXPECT_EQ(m->piece, rules::computerChoice(s)) << "event " << m->n;
            }
            const int value = s.value;
            const rules::Outcome o = rules::play(s, m->piece < 0 ? rules::Move{} : rules::moveOf(s, m->piece));
            EXPECT_EQ(m->from, o.from);
            EXPECT_EQ(m->to, o.to);
            EXPECT_EQ(m->finished, o.finished);
            EXPECT_EQ(m->again, o.again);
            EXPECT_EQ(m->captured.has_value(), o.captured.valid());
            if (m->captured && o.captured.valid()) {
                EXPECT_EQ(*m->captured, (online::Captured{rules::turnOfSeat(s.seats, o.captured.seat), o.captured.piece}));
            }
            rules::appendTurn(history, value, m->piece);
            offered.clear();
        }
    }
    EXPECT_TRUE(s.over);
    EXPECT_EQ(history, over.history);
    EXPECT_EQ(over.ranking, std::vector<int>(s.ranking.begin(), s.ranking.begin() + s.ranked));
}

class Rooms : public ::testing::Test {
protected:
    Rooms() { open({}); }
    void open(const DirectorySettings& s) {
        dir.reset();
        dir.emplace(s, [this] {
            rules::Seed seed;
            for (auto& b : seed.bytes) b = uint8_t(seeds());
            return seed;
        });
    }
    Client& client() { return clients.emplace_back(); }
    void send(Client& c, const online::ClientMessage& m, std::string_view from = "10.0.0.1") { dir->handle(c, from, m, now); }
    // The clock moves to the next thing due, or by `most` when that is sooner.
    void wait(Millis most = 1h) {
        now = std::min(now + most, dir->due());
        dir->tick(now);
    }
    // A private room of `count` players of `seats`: the first creates it, the
    // others join by its code; it has started once every seat is taken.
    std::vector<Client*> room(int seats, int count, online::Colour colour = online::Colour::Blue) {
        std::vector<Client*> players{&client()};
        send(*players[0], msg::Create{seats, colour, "Ann"});
        for (int k = 1; k < count; ++k) {
            players.push_back(&client());
            send(*players.back(), msg::Join{players[0]->code, "P" + std::to_string(k)});
        }
        return players;
    }
    // What every client but `c` has been sent.
    std::size_t othersHeard(const Client& c) const {
        std::size_t n = 0;
        for (const Client& other : clients)
            if (&other != &c) n += other.log.size();
        return n;
    }
    // `c` sends `m`: it is refused for `why` and nothing else happens.
    void refused(Client& c, const online::ClientMessage& m, Why why, const std::string& what) {
        const std::size_t others = othersHeard(c), mine = c.log.size();
        send(c, m);
        ASSERT_EQ(c.log.size(), mine + 1) << what;
        const auto* r = std::get_if<ev::Rejected>(&c.log.back());
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->why, why) << what << ": " << online::nameOf(r->why);
        EXPECT_EQ(r->of, online::typeOf(m)) << what;
        EXPECT_EQ(othersHeard(c), others) << what;
        c.inbox.pop_back();
    }
    // What `c` does as a quick player: rolls at its turn, picks at random when asked.
    void respond(Client& c, const ServerEvent& e) {
        if (const auto* t = std::get_if<ev::Turn>(&e); t && t->seat == c.seat) send(c, msg::Roll{});
        if (const auto* r = std::get_if<ev::Rolled>(&e); r && r->seat == c.seat && r->ms > 0) {
            const Room* room = dir->room(c.code);
            const int mine = likeComputer && room ? rules::computerChoice(room->match()) : -1;
            send(c, msg::Move{mine >= 0 ? mine : r->pieces[pick() % r->pieces.size()]});
        }
        if (const auto* w = std::get_if<ev::Welcome>(&e); w && turnOf(w->snapshot) == c.seat) {
            if (w->snapshot.phase == online::Phase::Roll) send(c, msg::Roll{});
            if (w->snapshot.phase == online::Phase::Move) send(c, msg::Move{w->snapshot.pieces[0]});
        }
    }
    // The bots play until `done`, looked at after every event; the clock
    // moves only when none of them has anything left to look at.
    void playUntil(const std::vector<Client*>& bots, const std::function<bool()>& done) {
        for (int round = 0; round < 200000; ++round) {
            if (done()) return;
            bool busy = false;
            for (Client* c : bots)
                while (!c->inbox.empty()) {
                    busy = true;
                    const ServerEvent e = std::move(c->inbox.front());
                    c->inbox.pop_front();
                    respond(*c, e);
                    if (done()) return;
                }
            if (!busy) wait();
        }
        FAIL() << "the bots never got there";
    }
    void playOut(const std::vector<Client*>& bots) {
        playUntil(bots, [&] { return std::all_of(bots.begin(), bots.end(), [](Client* c) { return c->over(); }); });
    }

    bool likeComputer = false;  // the bots pick as the game's computer would, not at random
    Time now = Time{} + 1000h;
    std::mt19937 seeds{7}, pick{11};
    std::optional<RoomDirectory> dir;
    std::deque<Client> clients;
};

TEST_F(Rooms, WholeMatchesOfTwoThreeAndFourSeatsEndWithTheSeedsDice) {
    for (int seats = 2; seats <= 4; ++seats) {
        SCOPED_TRACE(std::to_string(seats) + " seats");
        const auto players = room(seats, seats, online::Colour::Green);
        send(*players[0], msg::Ready{});
        playOut(players);
        checkMatch(*players[0]);
        for (Client* c : players) {
            EXPECT_EQ(c->all<ev::Start>().at(0).colours.at(1), online::Colour::Yellow);  // turn index 1: the next colour
            EXPECT_TRUE(c->all<ev::Away>().empty());
            for (const auto& m : c->all<ev::Moved>()) EXPECT_EQ(m.by, online::By::Player);
            EXPECT_EQ(c->all<ev::Over>(), players[0]->all<ev::Over>());
        }
    }
}

TEST_F(Rooms, RefusalsChangeNothing) {
    auto players = room(4, 3);  // three of four seats: it waits for its creator
    Client &ann = *players[0], &bob = *players[1], &cat = *players[2];
    Client& outsider = client();
    Client& alone = client();
    send(alone, msg::Create{4, online::Colour::Red, "Al"});
    // A room that began as soon as its seats were taken.
    Client &eve = client(), &fay = client(), &gus = client();
    send(eve, msg::Create{2, online::Colour::Red, "Eve"});
    send(fay, msg::Join{eve.code, "Fay"});

    std::string unknown = "10000";
    while (dir->room(unknown)) unknown = std::to_string(std::stoi(unknown) + 1);
    struct Case { const char* what; Client* who; online::ClientMessage m; Why why; };
    const Case lobby[] = {
        {"a roll before the start", &ann, msg::Roll{}, Why::NotStarted},
        {"a move before the start", &bob, msg::Move{0}, Why::NotStarted},
        {"the creator starting alone", &alone, msg::Ready{}, Why::TooFew},
        {"a join by a code of no room", &outsider, msg::Join{unknown, "X"}, Why::NoSuchRoom},
        {"a join of a room that filled and began", &outsider, msg::Join{eve.code, "X"}, Why::Started},
        {"a forged token", &outsider, msg::Resume{std::string(32, 'a')}, Why::BadToken},
        {"a roll without a seat", &outsider, msg::Roll{}, Why::NoSuchRoom},
        {"a second room for a seated player", &ann, msg::Create{2, online::Colour::Blue, "A"}, Why::AlreadySeated},
        {"a join by a seated player", &bob, msg::Join{eve.code, "B"}, Why::AlreadySeated},
    };
    for (const Case& c : lobby) refused(*c.who, c.m, c.why, c.what);

    // Anyone but the creator only marks themselves ready.
    send(bob, msg::Ready{});
    EXPECT_EQ(ann.all<ev::Lobby>().back().players.at(1), (online::LobbyPlayer{1, "P1", true}));
    EXPECT_TRUE(ann.all<ev::Start>().empty());
    refused(bob, msg::Ready{}, Why::NotCreator, "ready twice by another than the creator");

    send(eve, msg::Ready{});
    send(ann, msg::Ready{});
    ASSERT_EQ(ann.all<ev::Start>().size(), 1u);
    ASSERT_EQ(ann.all<ev::Turn>().back().seat, 0);
    const Case started[] = {
        {"a join of a started room", &gus, msg::Join{eve.code, "Gus"}, Why::Started},
        {"a roll out of turn", &bob, msg::Roll{}, Why::NotYourTurn},
        {"a move out of turn", &cat, msg::Move{0}, Why::NotYourTurn},
        {"a move before the roll", &ann, msg::Move{0}, Why::NotNow},
        {"ready once started", &ann, msg::Ready{}, Why::Started},
    };
    for (const Case& c : started) refused(*c.who, c.m, c.why, c.what);

    // Play on until a seat must pick among some of its pieces, not all.
    std::optional<ev::Rolled> choice;
    for (int round = 0; round < 100000 && !choice; ++round)
        for (Client* c : players)
            while (!choice && !c->inbox.empty()) {
                const ServerEvent e = std::move(c->inbox.front());
                c->inbox.pop_front();
                if (const auto* r = std::get_if<ev::Rolled>(&e); r && r->ms > 0 && r->pieces.size() < 4) choice = *r;
                else respond(*c, e);
            }
    ASSERT_TRUE(choice);
    Client& mover = *players[size_t(choice->seat)];
    Client& other = *players[size_t((choice->seat + 1) % 3)];
    int notOffered = 0;
    while (std::find(choice->pieces.begin(), choice->pieces.end(), notOffered) != choice->pieces.end()) ++notOffered;
    const Case moving[] = {
        {"a roll while a move is awaited", &mover, msg::Roll{}, Why::NotNow},
        {"a piece the roll did not offer", &mover, msg::Move{notOffered}, Why::BadPiece},
        {"another seat's move", &other, msg::Move{choice->pieces[0]}, Why::NotYourTurn},
    };
    for (const Case& c : moving) refused(*c.who, c.m, c.why, c.what);
    // The refusals took nothing away: the match plays on to its end.
    send(mover, msg::Move{choice->pieces[0]});
    playOut(players);
    checkMatch(ann);
}

TEST_F(Rooms, MissedTurnsArePlayedByTheComputerAndThreeInARowGiveItTheSeat) {
    auto players = room(2, 2);
    Client &ann = *players[0], &bob = *players[1];
    send(ann, msg::Ready{});
    // The first turn: 15 s and the second the clients take to show the start.
    ASSERT_EQ(ann.all<ev::Turn>().back().ms, 16000);
    wait(15999ms);
    EXPECT_TRUE(ann.all<ev::Rolled>().empty());
    wait(1ms);
    ASSERT_EQ(ann.all<ev::Rolled>().size(), 1u);

    // Ann's turns: missed, missed, played, missed, missed, missed.
    const bool plays[] = {false, false, true, false, false, false};
    std::vector<online::By> by;
    std::size_t awayAfter = 0;  // Ann's moves before the seat was the computer's
    int turns = 0;
    playUntil({&bob}, [&] {
        while (!ann.inbox.empty()) {
            const ServerEvent e = std::move(ann.inbox.front());
            ann.inbox.pop_front();
            if (const auto* m = std::get_if<ev::Moved>(&e); m && m->seat == 0) by.push_back(m->by);
            if (const auto* a = std::get_if<ev::Away>(&e)) {
                EXPECT_EQ(a->seat, 0);
                EXPECT_EQ(a->why, online::AwayWhy::Idle);
                EXPECT_TRUE(a->forGood);
                awayAfter = by.size();
            }
            if (by.size() == 6) return true;
            if (const auto* t = std::get_if<ev::Turn>(&e); t && t->seat == 0 && plays[turns++]) send(ann, msg::Roll{});
            if (const auto* r = std::get_if<ev::Rolled>(&e); r && r->seat == 0 && r->ms > 0) send(ann, msg::Move{r->pieces[0]});
        }
        return false;
    });
    using online::By;
    EXPECT_EQ(by, (std::vector<By>{By::Computer, By::Computer, By::Player, By::Computer, By::Computer, By::Computer}));
    EXPECT_EQ(awayAfter, 5u) << "the seat is the computer's from the third missed turn in a row";
    // From then on the computer plays it at its pace, and the player's roll is refused.
    playUntil({&bob}, [&] {
        const auto t = ann.all<ev::Turn>();
        return t.back().seat == 0 && ann.all<ev::Rolled>().back().n < t.back().n;
    });
    const ev::Moved before = ann.all<ev::Moved>().back();
    const int walked = before.piece < 0 ? 0 : rules::isYard(before.from) ? 1 : ann.all<ev::Rolled>().back().value;
    EXPECT_EQ(ann.all<ev::Turn>().back().ms, 1000 + 250 * walked) << "no time to roll, only to show the move before";
    refused(ann, msg::Roll{}, Why::NotYourTurn, "a roll for the computer's seat");
    playOut({&ann, &bob});
    checkMatch(bob);
}

TEST_F(Rooms, ADroppedSeatIsPlayedAtOnceAndTakenBackWithItsToken) {
    auto players = room(3, 3);
    Client &ann = *players[0], &bob = *players[1], &cat = *players[2];
    send(ann, msg::Ready{});
    // Play until Bob is to roll; he drops.
    playUntil({&ann, &cat}, [&] { return !bob.all<ev::Turn>().empty() && bob.all<ev::Turn>().back().seat == 1; });
    const int before = ann.seen;
    dir->disconnected(bob, now);
    const auto away = ann.all<ev::Away>();
    ASSERT_EQ(away.size(), 1u);
    EXPECT_EQ(away[0], (ev::Away{before + 1, 1, online::AwayWhy::Gone, false}));
    // The computer rolls for him at once, without the clock moving.
    ASSERT_EQ(ann.all<ev::Rolled>().back().n, before + 2);
    EXPECT_EQ(ann.all<ev::Rolled>().back().seat, 1);

    // Ten seconds on, he is back on a new connection.
    const Time back = now + 10s;
    playUntil({&ann, &cat}, [&] { return now >= back; });
    Client& bob2 = client();
    send(bob2, msg::Resume{bob.token});
    ASSERT_EQ(ann.all<ev::Back>().size(), 1u);
    EXPECT_EQ(ann.all<ev::Back>()[0].seat, 1);
    const auto welcome = bob2.all<ev::Welcome>();
    ASSERT_EQ(welcome.size(), 1u);
    EXPECT_EQ(welcome[0].at, ann.seen);
    EXPECT_EQ(welcome[0].seat, 1);
    EXPECT_EQ(welcome[0].snapshot.stage, online::Stage::Play);
    EXPECT_EQ(welcome[0].snapshot.players.at(1), (online::Player{1, "P1", false, true, false}));
    EXPECT_TRUE(welcome[0].snapshot.seed.empty()) << "the seed stays secret until the end";
    EXPECT_EQ(rules::fromText(welcome[0].snapshot.match)->random, rules::DiceRandom()) << "the dice to come stay secret";
    // His seat is his again: he plays it to the end.
    playOut({&ann, &bob2, &cat});
    checkMatch(ann);
    const auto moves = ann.all<ev::Moved>();
    EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [&](const ev::Moved& m) {
        return m.seat == 1 && m.by == online::By::Player && m.n > welcome[0].at;
    }));

    // The room lives a minute after the match, then lets everyone go.
    EXPECT_EQ(dir->rooms(), 1u);
    wait(59s);
    EXPECT_EQ(dir->rooms(), 1u);
    wait(1s);
    EXPECT_EQ(dir->rooms(), 0u);
    EXPECT_EQ(ann.released, "the room has ended");
    EXPECT_EQ(bob.released, std::nullopt) << "a dropped connection is not let go twice";
    EXPECT_EQ(bob2.released, "the room has ended");
    refused(client(), msg::Resume{ann.token}, Why::BadToken, "a token of a room that ended");
}

// A player who drops and is back within the away time leaves the match as it
// would have been: the computer plays the seat meanwhile as this player
// would have (the bots pick as the computer does), and the dice are the seed's.
TEST_F(Rooms, AMatchWithADropEndsAsTheSameMatchWithout) {
    likeComputer = true;
    std::vector<ev::Over> ends;
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "with a drop" : "without");
        seeds.seed(99);  // both rooms commit to one seed
        auto players = room(3, 3);
        Client &ann = *players[0], &bob = *players[1], &cat = *players[2];
        if (drop) {
            playUntil(players, [&] { return !bob.all<ev::Turn>().empty() && bob.all<ev::Turn>().back().seat == 1; });
            dir->disconnected(bob, now);
            const Time back = now + 20s;
            playUntil({&ann, &cat}, [&] { return now >= back; });
            Client& bob2 = client();
            send(bob2, msg::Resume{bob.token});
            ASSERT_EQ(ann.all<ev::Back>().size(), 1u);
            players[1] = &bob2;
        }
        playOut(players);
        checkMatch(ann);
        ends.push_back(ann.all<ev::Over>().at(0));
    }
    EXPECT_EQ(ends[0].history, ends[1].history);
    EXPECT_EQ(ends[0].ranking, ends[1].ranking);
    EXPECT_EQ(ends[0].seed, ends[1].seed);
}

TEST_F(Rooms, AfterTheAwayTimeTheSeatIsTheComputersForGood) {
    DirectorySettings shortAway;
    shortAway.room.away = 10s;  // well within the match
    open(shortAway);
    auto players = room(2, 2);
    Client &ann = *players[0], &bob = *players[1];
    send(ann, msg::Ready{});
    dir->disconnected(bob, now);
    playUntil({&ann}, [&] { return ann.all<ev::Away>().size() == 2; });
    const auto away = ann.all<ev::Away>();
    EXPECT_EQ(away[1].seat, 1);
    EXPECT_EQ(away[1].why, online::AwayWhy::Gone);
    EXPECT_TRUE(away[1].forGood);
    Client& late = client();
    send(late, msg::Resume{bob.token});
    ASSERT_EQ(late.all<ev::Welcome>().size(), 1u) << "too late to play, not too late to watch";
    EXPECT_TRUE(ann.all<ev::Back>().empty());
    EXPECT_TRUE(late.all<ev::Welcome>()[0].snapshot.players.at(1).computer);
    playUntil({&ann}, [&] { return late.all<ev::Turn>().size() && late.all<ev::Turn>().back().seat == 1; });
    refused(late, msg::Roll{}, Why::NotYourTurn, "a roll for the computer's seat");
    playOut({&ann, &late});
    checkMatch(ann);
}

TEST_F(Rooms, TheLobbyKeepsADroppedSeatForTheAwayTimeAndEndsWhenEmpty) {
    auto players = room(4, 2);
    Client &ann = *players[0], &bob = *players[1];
    dir->disconnected(ann, now);
    EXPECT_EQ(bob.all<ev::Away>().back().why, online::AwayWhy::Gone);
    Client& ann2 = client();
    send(ann2, msg::Resume{ann.token});
    EXPECT_EQ(bob.all<ev::Back>().back().seat, 0);
    EXPECT_EQ(ann2.seat, 0);
    // Ann leaves: Bob is the creator; once he is gone a minute the room is over.
    send(ann2, msg::Leave{});
    EXPECT_EQ(bob.all<ev::Lobby>().back().creator, 1);
    EXPECT_EQ(bob.all<ev::Lobby>().back().players.size(), 1u);
    refused(client(), msg::Resume{ann.token}, Why::BadToken, "the token of a seat given up");
    dir->disconnected(bob, now);
    wait(59s);
    EXPECT_EQ(dir->rooms(), 1u);
    wait(1s);
    EXPECT_EQ(dir->rooms(), 0u);
}

TEST_F(Rooms, TheCreatorStartsWithTwoOfFourAndASeatLeftEmptyIsTheComputers) {
    {
        auto players = room(4, 2, online::Colour::Red);
        send(*players[0], msg::Ready{});
        const auto start = players[1]->all<ev::Start>();
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].seats, 2);
        EXPECT_EQ(start[0].order, (std::vector<int>{1, 3}));
        EXPECT_EQ(start[0].colours, (std::vector<online::Colour>{online::Colour::Red, online::Colour::Green}));
        EXPECT_EQ(start[0].names, (std::vector<std::string>{"Ann", "P1"}));
        playOut(players);
        checkMatch(*players[1]);
    }
    {
        auto players = room(4, 3);
        send(*players[1], msg::Leave{});
        send(*players[0], msg::Ready{});
        const auto start = players[2]->all<ev::Start>();
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].seats, 3);
        EXPECT_EQ(start[0].names, (std::vector<std::string>{"Ann", "Computer", "P2"}));
        EXPECT_EQ(players[2]->all<ev::Away>().at(0), (ev::Away{start[0].n + 1, 1, online::AwayWhy::Left, true}));
        playOut({players[0], players[2]});
        checkMatch(*players[0]);
    }
}

TEST_F(Rooms, QuickMatchFillsRoomsByTheirSeatCount) {
    const int wants[] = {4, 2, 4, 3, 4, 2, 3, 4, 4};
    std::vector<Client*> quick;
    for (int seats : wants) {
        quick.push_back(&client());
        send(*quick.back(), msg::Quick{seats, online::Colour::Yellow, ""});
    }
    auto codeOf = [&](std::initializer_list<int> ks) {
        std::set<std::string> codes;
        for (int k : ks) codes.insert(quick[size_t(k)]->code);
        return codes;
    };
    EXPECT_EQ(codeOf({0, 2, 4, 7}).size(), 1u);
    EXPECT_EQ(codeOf({1, 5}).size(), 1u);
    EXPECT_EQ(codeOf({3, 6}).size(), 1u);
    EXPECT_EQ(codeOf({0, 1, 3, 8}).size(), 4u);
    std::vector<int> seats;
    for (int k : {0, 2, 4, 7}) seats.push_back(quick[size_t(k)]->seat);
    EXPECT_EQ(seats, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(quick[0]->all<ev::Welcome>()[0].isPublic);
    EXPECT_EQ(quick[4]->all<ev::Welcome>()[0].snapshot.players.at(0).name, "Player 1");
    // Full rooms start at once; the others wait.
    for (int k : {0, 2, 4, 7, 1, 5}) EXPECT_EQ(quick[size_t(k)]->all<ev::Start>().size(), 1u) << k;
    for (int k : {3, 6, 8}) EXPECT_TRUE(quick[size_t(k)]->all<ev::Start>().empty()) << k;
    // A private room of a count is no one's quick match.
    Client& priv = client();
    send(priv, msg::Create{3, online::Colour::Blue, "P"});
    Client& third = client();
    send(third, msg::Quick{3, online::Colour::Blue, "T"});
    EXPECT_EQ(third.code, quick[3]->code);
    EXPECT_EQ(quick[3]->all<ev::Start>().size(), 1u);
}

TEST_F(Rooms, CodesAreUniqueAmongLiveRooms) {
    // Five thousand of ninety thousand codes drawn at random would meet a
    // hundred times over if a code in use could be drawn again.
    std::set<std::string> live;
    std::vector<Client*> creators;
    auto create = [&] {
        creators.push_back(&client());
        send(*creators.back(), msg::Create{2, online::Colour::Blue, "C"});
        const std::string& code = creators.back()->code;
        EXPECT_TRUE(code >= "10000" && code <= "99998") << code;
        EXPECT_TRUE(live.insert(code).second) << code << " given twice";
    };
    for (int k = 0; k < 5000; ++k) create();
    for (std::size_t k = 0; k < creators.size(); k += 2) {
        live.erase(creators[k]->code);
        send(*creators[k], msg::Leave{});
    }
    EXPECT_EQ(dir->rooms(), live.size());
    for (int k = 0; k < 2500; ++k) create();
    EXPECT_EQ(dir->rooms(), live.size());
}

TEST_F(Rooms, TenMissedJoinsAMinuteStopJoinsByCodeFromThatAddress) {
    auto players = room(4, 1);
    const std::string code = players[0]->code;
    Client& guesser = client();
    for (int k = 0, tried = 0; tried < 10; ++k) {
        const std::string guess = std::to_string(10000 + k);
        if (guess == code) continue;
        send(guesser, msg::Join{guess, "G"}, "10.0.0.9");
        ASSERT_EQ(std::get<ev::Rejected>(guesser.log.back()).why, Why::NoSuchRoom);
        ++tried;
    }
    now += 59s;
    send(guesser, msg::Join{code, "G"}, "10.0.0.9");
    EXPECT_EQ(std::get<ev::Rejected>(guesser.log.back()).why, Why::TooManyTries) << "even the right code";
    Client& other = client();
    send(other, msg::Join{code, "O"}, "10.0.0.8");
    EXPECT_EQ(other.seat, 1) << "another address joins";
    now += 1s;
    send(guesser, msg::Join{code, "G"}, "10.0.0.9");
    EXPECT_EQ(guesser.seat, 2) << "the minute has passed";
}

}  // namespace
