#include "session/OnlineSession.h"

#include <nlohmann/json.hpp>

#include "core/Runtime.h"
#include "net/Socket.h"
#include "rules/Board.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "services/ServiceSettings.h"

using nlohmann::json;

namespace {

constexpr int kVersion = 1;
// A dropped match: how long the seat waits on the server, and how often we knock.
constexpr double kRetrySeconds = 2.0;
constexpr double kGiveUpSeconds = 55.0;

// What the server's refusals mean to a player.
std::string refusal(const std::string& why) {
    if (why == "no-such-room") return "No room has that code.";
    if (why == "room-full") return "That room is full.";
    if (why == "started") return "That room's match has begun.";
    if (why == "too-many-tries") return "Too many room codes tried. Wait a minute.";
    if (why == "bad-token") return "Your seat in that match is gone.";
    if (why == "version") return "This game is too old or too new for that server.";
    return {};
}

// The field of `j` as an int in [lo, hi]; nothing when missing or out of range.
std::optional<int> intIn(const json& j, const char* key, int lo, int hi) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return int(v);
}

std::string textOf(const json& j, const char* key, size_t max = 64) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return {};
    std::string s = it->get<std::string>();
    return s.size() > max ? s.substr(0, max) : s;
}

bool flag(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::vector<int> intsIn(const json& j, const char* key, int lo, int hi, size_t max) {
    std::vector<int> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const json& v : *it) {
        if (!v.is_number_integer() || out.size() >= max) return {};
        const auto n = v.get<int64_t>();
        if (n < lo || n > hi) return {};
        out.push_back(int(n));
    }
    return out;
}

}  // namespace

OnlineSession& OnlineSession::get() {
    static OnlineSession session;
    return session;
}

void OnlineSession::reset() {
    if (connection_) connection_->close();
    *this = OnlineSession{};
}

void OnlineSession::create(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name) {
    open(rt, json{{"t", "create"}, {"v", kVersion}, {"seats", seats}, {"colour", colour}, {"name", name}}.dump());
}

void OnlineSession::join(rt::Runtime& rt, int code, const std::string& name) {
    open(rt, json{{"t", "join"}, {"v", kVersion}, {"code", std::to_string(code)}, {"name", name}}.dump());
}

void OnlineSession::quick(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name) {
    open(rt, json{{"t", "quick"}, {"v", kVersion}, {"seats", seats}, {"colour", colour}, {"name", name}}.dump());
}

void OnlineSession::open(rt::Runtime& rt, std::string first) {
    reset();
    url_ = ServiceSettings::gameServer(rt) + "/play";
    first_ = std::move(first);
    stage_ = Stage::Connecting;
    changed_ = true;
    connection_ = rt.socket().connect(url_);
}

void OnlineSession::send(const std::string& text) {
    if (connection_ && connection_->open()) connection_->send(text);
}

void OnlineSession::ready() { send(R"({"t":"ready"})"); }
void OnlineSession::roll() { send(R"({"t":"roll"})"); }
void OnlineSession::move(int piece) { send(json{{"t", "move"}, {"piece", piece}}.dump()); }
void OnlineSession::emote(const std::string& name) { send(json{{"t", "emote"}, {"e", name}}.dump()); }

void OnlineSession::resync() {
    if (awaitingSnapshot_) return;
    send(R"({"t":"resync"})");
    awaitingSnapshot_ = true;
    events_.clear();
}

void OnlineSession::leave() {
    send(R"({"t":"leave"})");
    reset();
}

void OnlineSession::fail(std::string why) {
    if (connection_) connection_->close();
    connection_.reset();
    stage_ = Stage::Failed;
    reconnecting_ = false;
    problem_ = std::move(why);
    changed_ = true;
}

void OnlineSession::poll(rt::Runtime& rt) {
    const double now = rt.clock().unscaledTime();
    if (!connection_) {
        // A match in play whose connection dropped: knock again with the seat's token.
        if (reconnecting_ && now >= retryAt_) {
            if (now >= givesUpAt_) return fail("The connection to the game server is lost.");
            retryAt_ = now + kRetrySeconds;
            first_ = json{{"t", "resume"}, {"v", kVersion}, {"token", token_}}.dump();
            connection_ = rt.socket().connect(url_);
        }
        return;
    }
    if (connection_->open() && !first_.empty()) connection_->send(std::exchange(first_, {}));
    std::string text;
    while (connection_ && connection_->receive(text)) handle(text);
    if (!connection_ || !connection_->closed()) return;
    const std::string why = connection_->error();
    connection_.reset();
    if ((stage_ == Stage::Playing || (stage_ == Stage::Connecting && reconnecting_)) && !token_.empty()) {
        if (!reconnecting_) {
            reconnecting_ = true;
            givesUpAt_ = now + kGiveUpSeconds;
            changed_ = true;
        }
        retryAt_ = now + kRetrySeconds;
        return;
    }
    if (stage_ == Stage::Over) return;  // the room is done with us
    fail(why.empty() ? "The game server closed the connection." : "Could not reach the game server: " + why);
}

void OnlineSession::handle(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return;  // the server speaks JSON objects only; anything else is noise
    const std::string type = textOf(j, "t");
    if (type == "welcome") {
        const auto seat = intIn(j, "seat", 0, rules::kMaxSeats - 1);
        const std::string token = textOf(j, "token");
        if (!seat || token.size() != 32) return fail("The game server sent a welcome that cannot be read.");
        seat_ = *seat;
        token_ = token;
        code_ = textOf(j, "code", 16);
        lastEvent_ = intIn(j, "at", 0, INT32_MAX).value_or(0);
        reconnecting_ = false;
        stage_ = Stage::Lobby;
        changed_ = true;
        if (auto it = j.find("snapshot"); it != j.end() && it->is_object()) readSnapshot(&*it);
        return;
    }
    if (type == "rejected") {
        const std::string why = textOf(j, "why");
        const std::string told = refusal(why);
        // A refusal of the first message leaves no room to be in.
        if (stage_ == Stage::Connecting) return fail(told.empty() ? "The game server refused: " + why : told);
        return;
    }
    if (type == "snapshot") {
        if (auto it = j.find("snapshot"); it != j.end() && it->is_object()) {
            lastEvent_ = intIn(j, "at", 0, INT32_MAX).value_or(lastEvent_);
            readSnapshot(&*it);
        }
        awaitingSnapshot_ = false;
        return;
    }
    const auto n = intIn(j, "n", 1, INT32_MAX);
    if (!n) return;
    if (*n <= lastEvent_) return;  // seen already (a snapshot included it)
    if (*n != lastEvent_ + 1 || awaitingSnapshot_) {
        // A gap: ask for the room as it stands and wait for it.
        if (!awaitingSnapshot_) send(R"({"t":"resync"})");
        awaitingSnapshot_ = true;
        return;
    }
    lastEvent_ = *n;
    handleEvent(type, &j);
}

void OnlineSession::handleEvent(const std::string& type, const void* raw) {
    const json& j = *static_cast<const json*>(raw);
    if (type == "lobby") {
        lobbySeats_ = intIn(j, "seats", rules::kMinSeats, rules::kMaxSeats).value_or(lobbySeats_);
        creator_ = intIn(j, "creator", 0, rules::kMaxSeats - 1).value_or(creator_);
        players_.clear();
        if (auto it = j.find("players"); it != j.end() && it->is_array())
            for (const json& p : *it) {
                if (!p.is_object()) continue;
                Player player;
                player.seat = intIn(p, "seat", 0, rules::kMaxSeats - 1).value_or(0);
                player.name = textOf(p, "name", 16);
                player.ready = flag(p, "ready");
                players_.push_back(std::move(player));
            }
        changed_ = true;
        return;
    }
    if (type == "start") {
        Start s;
        s.seats = intIn(j, "seats", rules::kMinSeats, rules::kMaxSeats).value_or(0);
        s.order = intsIn(j, "order", 1, rules::kSeats, rules::kMaxSeats);
        s.rules = textOf(j, "rules");
        s.commit = textOf(j, "commit");
        for (const char* key : {"colours", "names"}) {
            auto& list = key[0] == 'c' ? s.colours : s.names;
            if (auto it = j.find(key); it != j.end() && it->is_array())
                for (const json& v : *it) list.push_back(v.is_string() ? v.get<std::string>().substr(0, 16) : std::string());
        }
        if (s.seats == 0 || int(s.colours.size()) != s.seats || int(s.names.size()) != s.seats)
            return fail("The game server started a match that cannot be read.");
        if (s.rules != rules::kRulesVersion) return fail("That server plays by other rules than this game.");
        start_ = std::move(s);
        history_.clear();
        diceCheck_.clear();
        stage_ = Stage::Playing;
        changed_ = true;
        return;
    }
    const int seats = start_.seats;
    Event e;
    e.seat = intIn(j, "seat", 0, std::max(0, seats - 1)).value_or(-1);
    if (type == "turn") {
        e.kind = Event::Kind::Turn;
        e.ms = intIn(j, "ms", 0, 600000).value_or(0);
    } else if (type == "rolled") {
        e.kind = Event::Kind::Rolled;
        e.value = intIn(j, "value", 1, rules::kDieFaces).value_or(0);
        e.pieces = intsIn(j, "pieces", 0, rules::kPiecesPerSeat - 1, rules::kPiecesPerSeat);
        e.ms = intIn(j, "ms", 0, 600000).value_or(0);
        if (e.value == 0) return;
        pendingValue_ = e.value;
    } else if (type == "moved") {
        e.kind = Event::Kind::Moved;
        e.piece = intIn(j, "piece", -1, rules::kPiecesPerSeat - 1).value_or(-2);
        e.from = intIn(j, "from", -1, rules::kSquares - 1).value_or(-1);
        e.to = intIn(j, "to", -1, rules::kSquares - 1).value_or(-1);
        e.byComputer = textOf(j, "by") == "computer";
        if (e.piece == -2) return;
        rules::appendTurn(history_, pendingValue_, e.piece);
    } else if (type == "away" || type == "back") {
        e.kind = type == "away" ? Event::Kind::Away : Event::Kind::Back;
        e.why = textOf(j, "why");
        e.forGood = flag(j, "for_good");
    } else if (type == "emote") {
        e.kind = Event::Kind::Emote;
        e.emote = textOf(j, "e", 16);
    } else if (type == "over") {
        e.kind = Event::Kind::Over;
        e.ranking = intsIn(j, "ranking", 0, rules::kMaxSeats - 1, rules::kMaxSeats);
        e.seed = textOf(j, "seed", 64);
        e.history = textOf(j, "history", 8192);
        stage_ = Stage::Over;
        changed_ = true;
        verify(e);
    } else {
        return;  // a newer server's event: nothing this game shows
    }
    if (e.kind != Event::Kind::Over && e.seat < 0) return;
    events_.push_back(std::move(e));
}

void OnlineSession::readSnapshot(const void* raw) {
    const json& j = *static_cast<const json*>(raw);
    const std::string stage = textOf(j, "stage");
    lobbySeats_ = intIn(j, "seats", rules::kMinSeats, rules::kMaxSeats).value_or(lobbySeats_);
    creator_ = intIn(j, "creator", 0, rules::kMaxSeats - 1).value_or(creator_);
    players_.clear();
    if (auto it = j.find("players"); it != j.end() && it->is_array())
        for (const json& p : *it) {
            if (!p.is_object()) continue;
            Player player;
            player.seat = intIn(p, "seat", 0, rules::kMaxSeats - 1).value_or(0);
            player.name = textOf(p, "name", 16);
            player.ready = flag(p, "ready");
            player.here = !p.contains("here") || flag(p, "here");
            player.computer = flag(p, "computer");
            players_.push_back(std::move(player));
        }
    changed_ = true;
    if (stage == "lobby") {
        stage_ = Stage::Lobby;
        return;
    }
    std::string why;
    const auto match = rules::fromText(textOf(j, "match", 4096), &why);
    if (!match) return fail("The game server sent a match that cannot be read: " + why);
    Start s;
    s.seats = match->seats;
    s.order = intsIn(j, "order", 1, rules::kSeats, rules::kMaxSeats);
    s.commit = textOf(j, "commit");
    s.rules = rules::kRulesVersion;
    if (auto it = j.find("colours"); it != j.end() && it->is_array())
        for (const json& v : *it) s.colours.push_back(v.is_string() ? v.get<std::string>() : std::string());
    for (int t = 0; t < s.seats; ++t) {
        std::string name;
        for (const Player& p : players_)
            if (p.seat == t) name = p.name;
        s.names.push_back(name);
    }
    if (int(s.colours.size()) != s.seats) return fail("The game server sent a match that cannot be read.");
    start_ = std::move(s);
    Snapshot snap;
    snap.match = *match;
    snap.phase = textOf(j, "phase");
    snap.pieces = intsIn(j, "pieces", 0, rules::kPiecesPerSeat - 1, rules::kPiecesPerSeat);
    snap.ms = intIn(j, "ms", 0, 600000).value_or(0);
    snap.history = textOf(j, "history", 8192);
    history_ = snap.history;
    events_.clear();
    snapshot_ = std::move(snap);
    stage_ = stage == "over" ? Stage::Over : Stage::Playing;
}

bool OnlineSession::nextEvent(Event& event) {
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

std::optional<OnlineSession::Snapshot> OnlineSession::takeSnapshot() { return std::exchange(snapshot_, std::nullopt); }

void OnlineSession::verify(const Event& over) {
    const auto seed = rules::seedFromHex(over.seed);
    if (!seed) {
        diceCheck_ = "dice not verified: the server revealed no seed";
        return;
    }
    if (rules::commitmentOf(*seed) != start_.commit) {
        diceCheck_ = "dice not verified: the seed is not the one promised at the start";
        return;
    }
    // What this game saw must be what the server says happened.
    if (over.history.compare(0, history_.size(), history_) != 0) {
        diceCheck_ = "dice not verified: the server's record differs from the rolls shown here";
        return;
    }
    const rules::Replay replay = rules::replayHistory(start_.seats, *seed, over.history, true);
    diceCheck_ = replay.ok ? "dice verified" : "dice not verified: " + replay.problem;
}
