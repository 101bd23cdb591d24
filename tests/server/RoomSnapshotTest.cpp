// A room written out as text and carried on by another process, with clocks
// of its own: at any moment of a match the restored room plays on to the
// very end the room that never stopped reaches, its events numbered on
// without a gap; the text holds no token a reader could use; deadlines keep
// their time left by the wall clock; and a text that is not a room is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <set>

#include "Room.h"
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
using json = nlohmann::json;

// One client's end: every event read back by the protocol's reader, its number
// the one after the last it heard (a welcome tells where it starts).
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
    void release(std::string_view) override {}

    template <class E> std::vector<E> all() const {
        std::vector<E> found;
        for (const auto& e : log)
            if (const auto* x = std::get_if<E>(&e)) found.push_back(*x);
        return found;
    }

    std::vector<ServerEvent> log;
    std::deque<ServerEvent> inbox;
    int seen = -1;

private:
    template <class E> void number(const E& e) {
        if constexpr (std::is_same_v<E, ev::Welcome>) {
            seen = e.at;
        } else if constexpr (requires { e.n; }) {
            EXPECT_GE(seen, 0) << E::kType << " before the welcome";
            EXPECT_EQ(e.n, seen + 1) << "a gap before " << E::kType;
            seen = e.n;
        }
    }
};

// 32 hex digits, as the directory makes them; a different one for each k.
std::string tokenOf(int k) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string t(32, 'e');
    for (int i = 0; i < 8; ++i) t[size_t(31 - i)] = kHex[(k >> (4 * i)) & 15];
    return t;
}

std::function<rules::Seed()> seedsOf(uint8_t first) {
    return [first] {
        rules::Seed seed;
        for (size_t i = 0; i < seed.bytes.size(); ++i) seed.bytes[i] = uint8_t(first + 37 * i);
        return seed;
    };
}

struct Action {
    enum Kind : uint8_t { Sit, Leave, Ready, Drop } kind;
    int seat = 0;
};

// What a process that dies leaves behind: the room's text, and what its
// players keep (their tokens, and whether they were connected).
struct Moment {
    std::string text;
    std::array<std::string, rules::kMaxSeats> tokens;
    std::array<bool, rules::kMaxSeats> held{};
    size_t script = 0;  // the actions of the script done
    int lastEvent = 0;
    WallTime wall;
};

// A room and its players as bots, which act at once and pick as the
// computer does, so that every match of one seed plays the same turns
// whoever moves; and the script of the lobby (who sits, leaves, is ready,
// drops). The clock moves only when no bot has anything left to do.
class Table {
public:
    Table(const RoomSettings& settings, Time start, WallTime wall) : now(start), settings_(settings), now0_(start), wall0_(wall) {}

    WallTime wall() const { return wall0_ + std::chrono::duration_cast<WallTime::duration>(now - now0_); }

    void open(int seats, std::vector<Action> script, uint8_t seed) {
        room = std::make_unique<Room>(settings_, "12345", false, seats, online::Colour::Green, seedsOf(seed));
        script_ = std::move(script);
    }
    // The room of `m`, at this table's clocks, its held seats taken back by their players now or after `late`.
    void restore(const Moment& m, std::vector<Action> script, uint8_t seed, Millis late) {
        std::string error;
        room = Room::restore(settings_, m.text, now, wall(), seedsOf(seed), error);
        ASSERT_TRUE(room) << error << "\n" << m.text;
        EXPECT_EQ(error, "");
        int held = 0;
        for (bool h : m.held) held += h;
        ASSERT_EQ(room->lastEvent(), m.lastEvent + held) << "an away event for each seat its player held, no other";
        // A player's roll or choice the process died waiting for: the computer takes it at once.
        if (const int step = json::parse(m.text).at("step").get<int>(); step == 1 || step == 2) {  // roll, choice
            EXPECT_EQ(room->due(), now);
        }
        EXPECT_FALSE(room->ended());
        for (int s = 0; s < rules::kMaxSeats; ++s) EXPECT_EQ(room->connectionAt(s), nullptr);
        script_ = std::move(script);
        next_ = m.script;
        tokens_ = m.tokens;
        const Time back = now + late;
        while (now < back && !room->ended()) {
            now = std::min(back, room->due());
            room->tick(now);
        }
        for (int s = 0; s < rules::kMaxSeats; ++s)
            if (m.held[size_t(s)] && !room->ended()) {
                const int before = room->lastEvent();
                ASSERT_EQ(room->seatOfToken(tokens_[size_t(s)]), s);
                Client& c = clients_.emplace_back();
                room->resume(s, tokens_[size_t(s)], c, now);
                at_[size_t(s)] = &c;
                const auto welcome = c.all<ev::Welcome>();
                ASSERT_EQ(welcome.size(), 1u);
                EXPECT_EQ(welcome[0].token, tokens_[size_t(s)]);
                EXPECT_EQ(welcome[0].seat, s);
                EXPECT_EQ(welcome[0].at, before + 1) << "the seat is back from away";
                EXPECT_EQ(room->lastEvent(), before + 1);
            }
        for (size_t k = 0; k < next_; ++k) made_ += script_[k].kind == Action::Sit;
    }

    // One thing happens: the script's next action, a bot's answer to one event, or the clock moves on.
    void step() {
        if (next_ < script_.size()) return act(script_[next_++]);
        for (int s = 0; s < rules::kMaxSeats; ++s)
            if (Client* c = at_[size_t(s)]; c && !c->inbox.empty()) {
                const ServerEvent e = std::move(c->inbox.front());
                c->inbox.pop_front();
                return respond(s, e);
            }
        now = std::min(now + 1h, room->due());
        room->tick(now);
    }
    bool done() const {
        if (room->ended()) return true;
        if (next_ < script_.size() || room->stage() != online::Stage::Over) return false;
        return std::all_of(at_.begin(), at_.end(), [](const Client* c) { return !c || c->inbox.empty(); });
    }
    Moment moment() const {
        Moment m{room->snapshot(now, wall()), tokens_, {}, next_, room->lastEvent(), wall()};
        for (int s = 0; s < rules::kMaxSeats; ++s) m.held[size_t(s)] = at_[size_t(s)] != nullptr;
        return m;
    }
    // The overs the players connected now have heard.
    std::vector<ev::Over> overs() const {
        std::vector<ev::Over> found;
        for (const Client* c : at_)
            if (c)
                for (const ev::Over& o : c->all<ev::Over>()) found.push_back(o);
        return found;
    }

    std::unique_ptr<Room> room;
    Time now;

private:
    void act(const Action& a) {
        switch (a.kind) {
        case Action::Sit: {
            Client& c = clients_.emplace_back();
            const std::string token = tokenOf(made_++);
            const int s = room->sit("P" + std::to_string(made_), token, c, now);
            ASSERT_GE(s, 0);
            at_[size_t(s)] = &c;
            tokens_[size_t(s)] = token;
            break;
        }
        case Action::Leave:
            EXPECT_FALSE(room->handle(a.seat, msg::Leave{}, now));
            at_[size_t(a.seat)] = nullptr;
            break;
        case Action::Ready: EXPECT_FALSE(room->handle(a.seat, msg::Ready{}, now)); break;
        case Action::Drop:
            room->dropped(a.seat, now);
            at_[size_t(a.seat)] = nullptr;
            break;
        }
    }
    void respond(int s, const ServerEvent& e) {
        const auto mine = [&](int seat) { return seat == s && room->stage() == online::Stage::Play; };
        if (const auto* t = std::get_if<ev::Turn>(&e); t && mine(t->seat)) play(s, msg::Roll{});
        if (const auto* r = std::get_if<ev::Rolled>(&e); r && mine(r->seat) && r->ms > 0)
            play(s, msg::Move{rules::computerChoice(room->match())});
        const auto* w = std::get_if<ev::Welcome>(&e);
        if (const auto match = w ? rules::fromText(w->snapshot.match) : std::nullopt; match && mine(match->turn)) {
            if (w->snapshot.phase == online::Phase::Roll) play(s, msg::Roll{});
            if (w->snapshot.phase == online::Phase::Move) play(s, msg::Move{rules::computerChoice(room->match())});
        }
    }
    void play(int s, const online::ClientMessage& m) {
        const auto why = room->handle(s, m, now);
        EXPECT_FALSE(why) << "seat " << s << " refused " << online::typeOf(m) << ": " << online::nameOf(*why);
    }

    RoomSettings settings_;
    Time now0_;
    WallTime wall0_;
    std::deque<Client> clients_;
    std::array<Client*, rules::kMaxSeats> at_{};
    std::array<std::string, rules::kMaxSeats> tokens_;
    std::vector<Action> script_;
    size_t next_ = 0;
    int made_ = 0;
};

// What a moment is, to pick a spread of them: the room's step (the text's
// numbers), or a first turn, or a roll after a six.
enum Kind : int { Lobby, Roll, Choice, ComputerRoll, ComputerChoice, Over, FirstTurn = 10, AfterSix = 20 };
int kindOf(const Moment& m) {
    const json j = json::parse(m.text);
    const int step = j.at("step").get<int>();
    const std::string history = j.at("history").get<std::string>();
    if (step == Roll || step == ComputerRoll) {
        if (history.empty()) return FirstTurn;
        if (history[history.size() - 2] == '6') return AfterSix + step;
    }
    return step;
}

WallTime wallAt(long long ms) { return WallTime(std::chrono::milliseconds(ms)); }

TEST(RoomSnapshot, ARoomRestoredAtAnyMomentPlaysOnToTheSameEnd) {
    using A = Action;
    struct Case {
        const char* what;
        int seats;
        std::vector<Action> script;
    };
    const Case cases[] = {
        {"two seats", 2, {{A::Sit}, {A::Sit}}},
        // The creator starts with three of four: seat 1, left free, is the computer's.
        {"three of four, one the computer's", 4, {{A::Sit}, {A::Sit}, {A::Sit}, {A::Ready, 1}, {A::Leave, 1}, {A::Ready, 0}}},
        // Seat 3 drops at the start and never comes back: away, then the computer's for good.
        {"four, one dropped", 4, {{A::Sit}, {A::Sit}, {A::Sit}, {A::Sit}, {A::Drop, 3}}},
    };
    RoomSettings settings;
    uint8_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++seed;
        Table first(settings, Time{} + 1000h, wallAt(1'700'000'000'000));
        first.open(c.seats, c.script, seed);
        std::vector<Moment> moments;  // from the first player's seat on: no room is ever empty
        for (int k = 0; k < 100000 && !first.done(); ++k) {
            first.step();
            moments.push_back(first.moment());
        }
        ASSERT_TRUE(first.done());
        ASSERT_EQ(first.room->stage(), online::Stage::Over);
        const online::RoomView end = first.room->view(first.now);
        const auto seedOf = rules::seedFromHex(end.seed);
        ASSERT_TRUE(seedOf);
        ASSERT_TRUE(rules::replayHistory(int(end.order.size()), *seedOf, end.history, true).ok);

        // Every moment the room passed through is one it takes back.
        for (size_t i = 0; i < moments.size(); ++i)
            if (i == 0 || moments[i].text != moments[i - 1].text) {
                std::string error;
                ASSERT_TRUE(Room::restore(settings, moments[i].text, Time{} + 3h, moments[i].wall, seedsOf(seed), error))
                    << error << "\n" << moments[i].text;
            }

        // The first moment of each kind, and a spread of the others.
        std::vector<size_t> picked;
        std::set<int> kinds;
        for (size_t i = 0, stride = std::max<size_t>(1, moments.size() / 12); i < moments.size(); ++i) {
            const bool changed = i == 0 || moments[i].text != moments[i - 1].text;
            if ((changed && kinds.insert(kindOf(moments[i])).second) || i % stride == 0) picked.push_back(i);
        }
        for (int kind : std::initializer_list<int>{Lobby, FirstTurn, Roll, AfterSix + Roll, Choice, Over})
            EXPECT_TRUE(kinds.count(kind)) << "no moment of kind " << kind;
        if (c.seats == 4) {
            EXPECT_TRUE(kinds.count(ComputerRoll) && kinds.count(ComputerChoice)) << "no moment of the computer's";
        }

        for (size_t k = 0; k < picked.size(); ++k) {
            const Moment& m = moments[picked[k]];
            SCOPED_TRACE("restored at step " + std::to_string(picked[k]) + " of " + std::to_string(moments.size()) +
                         ", event " + std::to_string(m.lastEvent));
            // Another process, its steady clock another, two seconds later by the wall clock;
            // every other time its players come back twenty seconds after it took over.
            Table second(settings, Time{} + 5000h + k * 1s, m.wall + 2s);
            second.restore(m, c.script, seed, k % 2 ? 20s : 0s);
            if (HasFatalFailure()) return;
            for (int j = 0; j < 100000 && !second.done(); ++j) second.step();
            ASSERT_TRUE(second.done());
            ASSERT_EQ(second.room->stage(), online::Stage::Over) << "the room ended before its match";
            const online::RoomView again = second.room->view(second.now);
            EXPECT_EQ(again.history, end.history);
            EXPECT_EQ(again.ranking, end.ranking);
            EXPECT_EQ(again.seed, end.seed);
            for (const ev::Over& o : second.overs()) {
                EXPECT_EQ(o.history, end.history);
                EXPECT_EQ(o.ranking, end.ranking);
            }
        }
    }
}

// A room with its first `taken` seats taken, by tokens 0, 1, ...: it starts once every seat is.
struct Seated {
    std::unique_ptr<Room> room;
    std::deque<Client> clients;
};
Seated seated(const RoomSettings& settings, int seats, int taken, Time now) {
    Seated t;
    t.room = std::make_unique<Room>(settings, "654321", true, seats, online::Colour::Red, seedsOf(9));
    for (int s = 0; s < taken; ++s) t.room->sit("P", tokenOf(s), t.clients.emplace_back(), now);
    return t;
}

TEST(RoomSnapshot, TheTextKeepsTokensOnlyAsHashesAndTheirOwnersComeBack) {
    const Time now = Time{} + 1000h;
    const WallTime wall = wallAt(1'700'000'000'000);
    RoomSettings longAway;
    longAway.away = 24h;  // the computer plays the whole match for them
    struct Case {
        const char* what;
        int gone;  // the seat whose player gave it up, or -1
        // Three seats taken, and the time it stands at.
        std::function<std::pair<Seated, Time>()> make;
    };
    const Case cases[] = {
        {"in the lobby", -1, [&] { return std::pair(seated({}, 4, 3, now), now); }},
        {"in play", -1, [&] { return std::pair(seated({}, 3, 3, now), now); }},
        {"over, a player gone", 1,
         [&] {
             Seated t = seated(longAway, 3, 3, now);
             for (int s = 0; s < 3; ++s) t.room->dropped(s, now);
             Time at = now;
             while (t.room->stage() != online::Stage::Over && at < now + 24h) t.room->tick(at = t.room->due());
             for (int s = 0; s < 3; ++s) t.room->resume(s, tokenOf(s), t.clients.emplace_back(), at);
             t.room->handle(1, msg::Leave{}, at);
             return std::pair(std::move(t), at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [t, at] = c.make();
        ASSERT_FALSE(t.room->ended());
        const std::string text = t.room->snapshot(at, wall);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(text.find(tokenOf(s)), std::string::npos) << "token " << s << " in the clear";
            EXPECT_EQ(text.find(rules::sha256Hex(tokenOf(s))) != std::string::npos, s != c.gone) << "token " << s << "'s hash";
        }
        std::string error;
        const auto room = Room::restore(longAway, text, at + 1s, wall + 1s, seedsOf(9), error);
        ASSERT_TRUE(room) << error;
        EXPECT_EQ(room->lastEvent(), t.room->lastEvent() + (c.gone < 0 ? 3 : 2)) << "away: the seats a player may take back";
        for (int s = 0; s < 3; ++s) EXPECT_EQ(room->seatOfToken(tokenOf(s)), s == c.gone ? -1 : s);
        std::string flipped = tokenOf(2);
        flipped[5] = 'f';
        for (const std::string& wrong : {tokenOf(3), flipped, rules::sha256Hex(tokenOf(2)), std::string()})
            EXPECT_EQ(room->seatOfToken(wrong), -1) << "'" << wrong << "'";

        // Seat 2 comes back and hears seat 0 come back after it.
        std::deque<Client> back;
        room->resume(2, tokenOf(2), back.emplace_back(), at + 2s);
        room->resume(0, tokenOf(0), back.emplace_back(), at + 2s);
        EXPECT_EQ(back[0].all<ev::Welcome>().at(0).token, tokenOf(2));
        EXPECT_EQ(back[0].all<ev::Back>(), (std::vector<ev::Back>{{back[0].seen, 0}}));
        EXPECT_EQ(back[1].all<ev::Welcome>().at(0).at, back[0].seen);
        EXPECT_TRUE(back[1].all<ev::Welcome>().at(0).snapshot.players.at(0).here);
        // The restored room writes no token in the clear either.
        const std::string again = room->snapshot(at + 2s, wall + 2s);
        for (int s = 0; s < 3; ++s) EXPECT_EQ(again.find(tokenOf(s)), std::string::npos);
    }
}

TEST(RoomSnapshot, DeadlinesKeepTheirTimeLeftByTheWallClock) {
    const Time now = Time{} + 1000h;
    const WallTime wall = wallAt(1'700'000'000'000);
    struct Case {
        const char* what;
        RoomSettings settings;
        // The room at `now`, every seat's player away, its next deadline 7 s ahead.
        std::function<Seated(const RoomSettings&)> make;
    };
    RoomSettings tenSeconds;
    tenSeconds.away = tenSeconds.showBase = tenSeconds.linger = 10s;
    RoomSettings longAway = tenSeconds;
    longAway.away = 24h;  // the computer plays the whole match for them
    longAway.showBase = 1s;
    const Case cases[] = {
        {"a lobby seat's away time", tenSeconds,
         [&](const RoomSettings& s) {
             Seated t = seated(s, 4, 3, now - 1h);
             t.room->handle(2, msg::Ready{}, now - 1h);
             t.room->dropped(1, now - 3s);
             t.room->dropped(0, now);
             t.room->dropped(2, now);
             return t;
         }},
        {"the computer's first roll", tenSeconds,
         [&](const RoomSettings& s) {
             Seated t = seated(s, 4, 3, now - 1h);
             t.room->handle(0, msg::Leave{}, now - 3s);  // seat 0 is the computer's from the start
             t.room->handle(1, msg::Ready{}, now - 3s);
             t.room->dropped(1, now);
             t.room->dropped(2, now);
             return t;
         }},
        {"the linger after the match", longAway,
         [&](const RoomSettings& s) {
             Seated t = seated(s, 2, 2, now - 2h);
             for (int seat = 0; seat < 2; ++seat) t.room->dropped(seat, now - 2h);
             Time at = now - 2h;
             while (t.room->stage() != online::Stage::Over && at < now) {
                 at = t.room->due();
                 t.room->tick(at);
             }
             return t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Seated t = c.make(c.settings);
        ASSERT_FALSE(t.room->ended());
        Time at = now;
        if (t.room->stage() == online::Stage::Over) at = t.room->due() - 7s;
        ASSERT_EQ(t.room->due(), at + 7s);
        const std::string text = t.room->snapshot(at, wall);
        const Time other = Time{} + 3h;  // another process's steady clock
        std::string error;

        // With no player connected, the text comes back as it was at the same wall-clock time.
        const auto same = Room::restore(c.settings, text, other, wall, seedsOf(9), error);
        ASSERT_TRUE(same) << error;
        EXPECT_EQ(same->snapshot(other, wall), text);
        EXPECT_EQ(same->due(), other + 7s);

        // Three seconds later by the wall clock: 4 s are left.
        const auto later = Room::restore(c.settings, text, other, wall + 3s, seedsOf(9), error);
        ASSERT_TRUE(later) << error;
        ASSERT_EQ(later->due(), other + 4s);
        const int events = later->lastEvent();
        later->tick(other + 4s - 1ms);
        EXPECT_EQ(later->lastEvent(), events);
        EXPECT_FALSE(later->ended());
        later->tick(other + 4s);
        EXPECT_TRUE(later->lastEvent() > events || later->ended()) << "nothing happened when due";

        // Twenty seconds later every deadline has passed: all are due at once.
        const auto past = Room::restore(c.settings, text, other, wall + 20s, seedsOf(9), error);
        ASSERT_TRUE(past) << error;
        EXPECT_EQ(past->due(), other);
    }
}

TEST(RoomSnapshot, TextsThatAreNoRoomAreRefused) {
    const Time now = Time{} + 1000h;
    const WallTime wall = wallAt(1'700'000'000'000);
    // A match of three in a room of four, its seat to move choosing among some of its pieces; and a lobby.
    Table table({}, now, wall);
    table.open(4, {{Action::Sit}, {Action::Sit}, {Action::Sit}, {Action::Ready, 0}}, 5);
    std::optional<Moment> choosing, lobby;
    for (int k = 0; k < 100000 && !choosing && !table.done(); ++k) {
        table.step();
        const Moment m = table.moment();
        const json j = json::parse(m.text);
        if (j["stage"] == 0) lobby = m;
        if (j["step"] == 2 && j["offered"].size() == 2) choosing = m;
    }
    ASSERT_TRUE(choosing && lobby);
    const json play = json::parse(choosing->text), waiting = json::parse(lobby->text);

    using Edit = std::function<void(json&)>;
    struct Case {
        const char* what;
        const json* base;
        Edit edit;
        const char* error;  // what the error names
    };
    const std::string otherSeed(64, '7');
    rules::MatchState redrawn = *rules::fromText(play["match"].get<std::string>());
    redrawn.random = rules::DiceRandom({5, 6, 7, 8});
    const int mover = redrawn.turn;
    std::string wrongValue = play["history"].get<std::string>();
    wrongValue[wrongValue.size() - 2] = wrongValue[wrongValue.size() - 2] == '1' ? '2' : '1';
    const Case cases[] = {
        {"a wrong version", &play, [](json& j) { j["v"] = 2; }, "v "},
        {"the version as text", &play, [](json& j) { j["v"] = "1"; }, "v "},
        {"no code", &play, [](json& j) { j.erase("code"); }, "code is missing"},
        {"a code left out", &play, [](json& j) { j["code"] = "99999"; }, "code"},
        {"a code of six digits with a leading zero", &play, [](json& j) { j["code"] = "012345"; }, "code"},
        {"a seat count of 5", &play, [](json& j) { j["seats"] = 5; }, "seats"},
        {"a seat count of 1", &play, [](json& j) { j["seats"] = 1; }, "seats"},
        {"a colour out of range", &play, [](json& j) { j["colour"] = 4; }, "colour"},
        {"a colour below range", &play, [](json& j) { j["colour"] = -1; }, "colour"},
        {"a colour not whole", &play, [](json& j) { j["colour"] = 1.5; }, "colour"},
        {"a creator of no seat", &play, [](json& j) { j["creator"] = 4; }, "creator"},
        {"a stage out of range", &play, [](json& j) { j["stage"] = 3; }, "stage"},
        {"a step out of range", &play, [](json& j) { j["step"] = 6; }, "step"},
        {"the lobby's step in play", &play, [](json& j) { j["step"] = 0; }, "step does not fit"},
        {"a player's choice for the computer's seat", &play, [&](json& j) { j["seat"][mover]["control"] = 2; }, "no player holds"},
        {"a roll awaited with the pieces offered", &play, [](json& j) { j["step"] = 1; }, "seed and history"},
        {"a negative event number", &play, [](json& j) { j["n"] = -1; }, "n "},
        {"a seat missing from the list", &play, [](json& j) { j["seat"].erase(3); }, "seat list"},
        {"a seat too many in the list", &play, [](json& j) { j["seat"].push_back(j["seat"][3]); }, "seat list"},
        {"a control out of range", &play, [](json& j) { j["seat"][1]["control"] = 3; }, "seat 1: control"},
        {"a token in the clear", &play, [](json& j) { j["seat"][0]["token"] = tokenOf(0); }, "seat 0: the token"},
        {"a player's seat without a token", &play, [](json& j) { j["seat"][2]["token"] = ""; }, "seat 2: a player's seat"},
        {"a name with a control character", &play, [](json& j) { j["seat"][0]["name"] = "A\nB"; }, "seat 0: the name"},
        {"a free seat with a name", &play, [](json& j) { j["seat"][3]["name"] = "X"; }, "seat 3: a free seat"},
        {"a player's seat with an away time", &play, [](json& j) { j["seat"][1]["away"] = 1'700'000'000'000; }, "seat 1: the away"},
        {"an offered piece out of range", &play, [](json& j) { j["offered"][1] = 4; }, "offered piece"},
        {"an offered piece below range", &play, [](json& j) { j["offered"][0] = -1; }, "offered piece"},
        {"offered pieces not the roll's", &play, [](json& j) { j["offered"].erase(0); }, "pieces offered"},
        {"a match of another seat count", &play,
         [](json& j) { j["match"] = rules::toText(rules::newMatch(false, 2, rules::DiceRandom())); }, "seats taken"},
        {"no match", &play, [](json& j) { j["match"] = "1 2 3"; }, "the match:"},
        {"a match whose dice are not the seed's", &play, [&](json& j) { j["match"] = rules::toText(redrawn); }, "seed and history"},
        {"a history the dice did not draw", &play, [&](json& j) { j["history"] = wrongValue; }, "the history:"},
        {"a commitment not the seed's", &play,
         [&](json& j) { j["commit"] = rules::commitmentOf(*rules::seedFromHex(otherSeed)); }, "commitment"},
        {"another seed than the committed", &play, [&](json& j) { j["seed"] = otherSeed; }, "commitment"},
        {"a seed not hex", &play, [](json& j) { j["seed"] = std::string(64, 'x'); }, "seed"},
        {"no deadline for the step", &play, [](json& j) { j["due"] = nullptr; }, "no deadline"},
        {"a deadline as text", &play, [](json& j) { j["due"] = "soon"; }, "due"},
        {"a deadline 40 days ahead", &play, [](json& j) { j["due"] = 1'700'000'000'000 + 40LL * 86'400'000; }, "30 days"},
        {"a match in the lobby", &waiting, [&](json& j) { j["match"] = play["match"]; }, "match in the lobby"},
        {"a full lobby, which would have started", &waiting,
         [](json& j) {
             j["seat"][3] = j["seat"][2];
             j["seat"][3]["token"] = rules::sha256Hex(tokenOf(9));
         },
         "every seat taken"},
        {"the computer in the lobby", &waiting, [](json& j) { j["seat"][0]["control"] = 2; }, "computer in the lobby"},
        {"a lobby of nobody", &waiting,
         [](json& j) {
             for (json& seat : j["seat"]) seat = json::parse(R"({"taken":false,"name":"","token":"","ready":false,"control":0,"missed":0,"away":null})");
         },
         "nobody"},
    };
    std::string error;
    for (const json* base : {&play, &waiting}) {
        EXPECT_TRUE(Room::restore({}, base->dump(), now, wall, seedsOf(5), error)) << "the text unchanged: " << error;
    }
    for (const Case& c : cases) {
        json j = *c.base;
        c.edit(j);
        error.clear();
        EXPECT_FALSE(Room::restore({}, j.dump(), now, wall, seedsOf(5), error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": the error is '" << error << "'";
    }
    for (const std::string text : {"", "not JSON", "[1, 2]", "null", "{}"}) {
        EXPECT_FALSE(Room::restore({}, text, now, wall, seedsOf(5), error)) << "'" << text << "'";
        EXPECT_FALSE(error.empty()) << "'" << text << "'";
    }
    // Cut anywhere, it is no room.
    for (size_t size = 0; size < choosing->text.size(); ++size) {
        error.clear();
        ASSERT_FALSE(Room::restore({}, std::string_view(choosing->text).substr(0, size), now, wall, seedsOf(5), error)) << size;
        ASSERT_FALSE(error.empty()) << size;
    }
}

}  // namespace
