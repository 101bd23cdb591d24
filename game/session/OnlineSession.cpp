/*
 * Keeps one room of the game server going while screens change. Opening a room stores a first
 * message and connects; poll then sends it, passes what arrives to handle and reconnects after a
 * drop, so nothing moves unless poll is called. Room events are numbered: the next one in line is
 * applied, and a gap makes the session ask for a snapshot, which replaces the room's state. Match
 * events queue up for the match screen, while changed_ tells screens that the room looks
 * different. At the end the dice are checked against the turns seen here.
 */
#include "session/OnlineSession.h"

#include <algorithm>

#include "core/Runtime.h"
#include "net/Socket.h"
#include "online/Overloaded.h"
#include "online/Protocol.h"
#include "rules/Board.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "services/ServiceSettings.h"

namespace ev = online::ev;
namespace msg = online::msg;
using online::Overloaded;

namespace {

// A dropped match: how long the seat waits on the server, and how often we knock.
constexpr double kRetrySeconds = 2.0;
// Counted from the first drop. With a knock every 2 seconds (at 2, 4, ... 54) that allows 27 at
// most.
constexpr double kGiveUpSeconds = 55.0;

// What the server's refusals of a room mean to a player.
std::string refusal(online::Why why) {
    using online::Why;
    switch (why) {
        case Why::NoSuchRoom: return "No room has that code.";
        case Why::RoomFull: return "That room is full.";
        case Why::Started: return "That room's match has begun.";
        case Why::TooManyTries: return "Too many room codes tried. Wait a minute.";
        case Why::BadToken: return "Your seat in that match is gone.";
        case Why::Version: return "This game is too old or too new for that server.";
        default: return "The game server refused: " + std::string(online::nameOf(why));
    }
}

// Finds the protocol's colour by its exact name; a name that matches none gives Blue, so a request
// can still be made.
online::Colour colourOf(const std::string& name) {
    for (auto c : {online::Colour::Blue, online::Colour::Red, online::Colour::Green, online::Colour::Yellow})
        if (online::nameOf(c) == name) return c;
    return online::Colour::Blue;
}

}  // namespace

// Built on the first call and kept until the program ends, so each screen reaches the same room.
OnlineSession& OnlineSession::get() {
    static OnlineSession session;
    return session;
}

// Closes the connection before the assignment drops this session's hold on it. The fresh object
// brings back the initial value of each field, so a new field needs only its initializer in the
// class.
void OnlineSession::reset() {
    if (connection_) connection_->close();
    *this = OnlineSession{};
}

void OnlineSession::create(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name) {
    open(rt, online::toText(msg::Create{seats, colourOf(colour), name}));
}

void OnlineSession::join(rt::Runtime& rt, int code, const std::string& name) {
    open(rt, online::toText(msg::Join{std::to_string(code), name}));
}

void OnlineSession::quick(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name) {
    open(rt, online::toText(msg::Quick{seats, colourOf(colour), name}));
}

// Common end of create, join and quick. The reset comes first because it also empties url_,
// first_, stage_ and changed_, which are set below. The first message waits in first_, since poll
// sends it only when the connection is open.
void OnlineSession::open(rt::Runtime& rt, std::string first) {
    reset();
    url_ = ServiceSettings::gameServer(rt) + "/play";
    first_ = std::move(first);
    stage_ = Stage::Connecting;
    changed_ = true;
    connection_ = rt.socket().connect(url_);
}

// Without an open connection the text is dropped, not queued: a roll asked for during a reconnect
// is not sent later.
void OnlineSession::send(const std::string& text) {
    if (connection_ && connection_->open()) connection_->send(text);
}

// These requests change nothing locally; the session moves on when the server's events come back.
void OnlineSession::ready() { send(online::toText(msg::Ready{})); }
void OnlineSession::roll() { send(online::toText(msg::Roll{})); }
void OnlineSession::move(int piece) { send(online::toText(msg::Move{piece})); }
void OnlineSession::emote(const std::string& name) {
    for (auto e : {online::Emote::Hello, online::Emote::Wow, online::Emote::Oops, online::Emote::Gg, online::Emote::Hurry})
        if (online::nameOf(e) == name) send(online::toText(msg::Emote{e}));
}

// Asks once, however many events arrive meanwhile. Waiting events are thrown away because the
// snapshot will stand in for them.
void OnlineSession::resync() {
    if (awaitingSnapshot_) return;
    send(online::toText(msg::Resync{}));
    awaitingSnapshot_ = true;
    events_.clear();
}

void OnlineSession::leave() {
    // Must go out before reset, which closes the connection.
    send(online::toText(msg::Leave{}));
    reset();
}

// Final for this room: with reconnecting_ off, poll stops knocking. The other fields stay until
// the next reset, so the screen can still show the problem.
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
            // Set before the attempt, so the next knock is at least 2 seconds away even if this
            // one fails at once.
            retryAt_ = now + kRetrySeconds;
            // The new connection opens with Resume in place of the Create, Join or Quick that
            // began the room; the token names the seat to take back.
            first_ = online::toText(msg::Resume{token_});
            connection_ = rt.socket().connect(url_);
        }
        return;
    }
    // The exchange empties first_, so later frames do not send it again.
    if (connection_->open() && !first_.empty()) connection_->send(std::exchange(first_, {}));
    std::string text;
    while (connection_ && connection_->receive(text)) handle(text);
    // Checked after the loop, so messages that came before the close are still read. With no
    // connection left, handle has already failed the session and its reason must stand.
    if (!connection_ || !connection_->closed()) return;
    // Copied before the connection that holds it is let go.
    const std::string why = connection_->error();
    connection_.reset();
    // A seat is kept for a while in the lobby as in a match (and a room may
    // move to another server process): knock again with the token in both.
    const bool seated = stage_ == Stage::Playing || stage_ == Stage::Lobby;
    if ((seated || (stage_ == Stage::Connecting && reconnecting_)) && !token_.empty()) {
        // Only the first drop sets the deadline; failed knocks leave it alone. A drop at 100 s
        // gives up at 155 s, with the first knock at 102 s. A Welcome ends the reconnect, so a
        // later drop gets the full time again.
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

// Unreadable text ends the session, since skipping it could lose an event unnoticed.
void OnlineSession::handle(const std::string& text) {
    std::string why;
    const std::optional<online::ServerEvent> event = online::parseServerEvent(text, &why);
    if (!event) return fail("The game server sent what this game cannot read: " + why);
    std::visit(Overloaded{
                   [this](const ev::Welcome& w) {
                       seat_ = w.seat;
                       token_ = w.token;
                       code_ = w.code;
                       // The snapshot covers events up to this number, so the next one expected is
                       // w.at + 1.
                       lastEvent_ = w.at;
                       reconnecting_ = false;
                       stage_ = Stage::Lobby;
                       changed_ = true;
                       // Comes last, as it may replace the Lobby stage set above with Playing,
                       // Over or Failed.
                       readSnapshot(w.snapshot);
                   },
                   [this](const ev::Rejected& r) {
                       // A refusal of the first message leaves no room to be in.
                       if (stage_ == Stage::Connecting) fail(refusal(r.why));
                   },
                   [this](const ev::Snapshot& snap) {
                       lastEvent_ = snap.at;
                       awaitingSnapshot_ = false;
                       readSnapshot(snap.snapshot);
                   },
                   [this, &event](const auto& e) { numbered(e.n, *event); },
               },
               *event);
}

// Applies events strictly in order. With lastEvent_ at 7, event 7 is ignored, 8 is applied and 9
// asks for a snapshot. While one is awaited even 8 is dropped, as the snapshot will set the new
// position.
void OnlineSession::numbered(int n, const online::ServerEvent& event) {
    if (n <= lastEvent_) return;  // seen already (a snapshot included it)
    if (n != lastEvent_ + 1 || awaitingSnapshot_) {
        // A gap: ask for the room as it stands and wait for it.
        resync();
        return;
    }
    lastEvent_ = n;
    // The match's events go to the match screen as they are; the session
    // keeps the lobby, the start, the turns seen and the dice's check.
    bool forTheMatch = true;
    std::visit(Overloaded{
                   [&](const ev::Lobby& l) {
                       forTheMatch = false;
                       lobbySeats_ = l.seats;
                       creator_ = l.creator;
                       players_.clear();
                       for (const online::LobbyPlayer& p : l.players) players_.push_back({p.seat, p.name, p.ready, true, false});
                       changed_ = true;
                   },
                   [&](const ev::Start& st) {
                       forTheMatch = false;
                       // Filled apart and moved into start_ only after the checks, so started()
                       // does not show a half-read match.
                       Start s;
                       s.seats = st.seats;
                       s.order = st.order;
                       for (online::Colour c : st.colours) s.colours.emplace_back(online::nameOf(c));
                       s.names = st.names;
                       s.rules = st.rules;
                       s.commit = st.commit;
                       // This leaves only the lambda, not numbered; forTheMatch is already false,
                       // so the event is not queued after the failure.
                       if (int(s.colours.size()) != s.seats || int(s.names.size()) != s.seats)
                           return fail("The game server started a match that cannot be read.");
                       if (s.rules != rules::kRulesVersion) return fail("That server plays by other rules than this game.");
                       start_ = std::move(s);
                       // The over check compares against history_, so turns of an earlier match
                       // must not remain in it.
                       history_.clear();
                       diceCheck_.clear();
                       stage_ = Stage::Playing;
                       changed_ = true;
                   },
                   [&](const ev::Rolled& r) { pendingValue_ = r.value; },
                   [&](const ev::Moved& m) { rules::appendTurn(history_, pendingValue_, m.piece); },
                   [&](const ev::Over& o) {
                       stage_ = Stage::Over;
                       changed_ = true;
                       // Needs history_ with its last turn, which in-order handling has added by
                       // now. The event itself is still queued for the match screen.
                       verify(o);
                   },
                   [](const auto&) {},
               },
               event);
    // Seats past the match's count are no seat of it: the event is dropped.
    const int seat = std::visit([](const auto& e) {
        // Decided for each event type at compile time; one without a seat counts as seat 0.
        if constexpr (requires { e.seat; }) return e.seat;
        else return 0;
    }, event);
    // In a match of two, an event for seat 2 is not queued. Before a start the count is 0, so
    // nothing is. The number was already taken above, so dropping an event makes no gap.
    if (forTheMatch && seat < start_.seats) events_.push_back(event);
}

// Rebuilds the session from the room as the server describes it, for a Welcome as well as a
// resync. A lobby needs only the fields above the first return; a match also fills start_ and
// leaves a snapshot for the screen.
void OnlineSession::readSnapshot(const online::RoomView& room) {
    lobbySeats_ = room.seats;
    creator_ = room.creator;
    players_.clear();
    players_ = room.players;
    changed_ = true;
    if (room.stage == online::Stage::Lobby) {
        stage_ = Stage::Lobby;
        return;
    }
    std::string why;
    const auto match = rules::fromText(room.match, &why);
    if (!match) return fail("The game server sent a match that cannot be read: " + why);
    Start s;
    s.seats = match->seats;
    s.order = room.order;
    s.commit = room.commit;
    s.rules = std::string(rules::kRulesVersion);  // (a move: GCC 12 at -O3 misreads a copy of the literal)
    for (online::Colour c : room.colours) s.colours.emplace_back(online::nameOf(c));
    // One name for each seat, empty for a seat no player holds. The seat numbers come from the
    // server, so the loop checks their range before using them as an index.
    s.names.assign(size_t(s.seats), std::string());
    for (const online::Player& p : players_)
        if (p.seat >= 0 && p.seat < s.seats) s.names[size_t(p.seat)] = p.name;
    if (int(s.colours.size()) != s.seats) return fail("The game server sent a match that cannot be read.");
    start_ = std::move(s);
    Snapshot snap;
    snap.match = *match;
    snap.phase = room.phase;
    snap.pieces = room.pieces;
    snap.ms = room.ms;
    snap.history = room.history;
    // Later turns are appended to the server's history, so it stays whole even when some events
    // were missed.
    history_ = snap.history;
    // What still waited is already part of the snapshot; showing it afterwards would play those
    // turns twice.
    events_.clear();
    snapshot_ = std::move(snap);
    stage_ = room.stage == online::Stage::Over ? Stage::Over : Stage::Playing;
}

bool OnlineSession::nextEvent(online::ServerEvent& event) {
    if (events_.empty()) return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

// To be taken before nextEvent, because events queued after a snapshot build on it. Taking it
// empties the slot, so a second call gives none.
std::optional<OnlineSession::Snapshot> OnlineSession::takeSnapshot() { return std::exchange(snapshot_, std::nullopt); }

// Checks in turn that a seed was revealed, that it fits the commit, that the server's record
// agrees with the turns seen, and that replaying the record with the seed works out. The first
// failure decides the text.
void OnlineSession::verify(const online::ev::Over& over) {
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
    // Replays the server's full record, so turns beyond those seen here are checked too.
    const rules::Replay replay = rules::replayHistory(start_.seats, *seed, over.history, true);
    diceCheck_ = replay.ok ? "dice verified" : "dice not verified: " + replay.problem;
}
