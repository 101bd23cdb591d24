/*
 * Runs one room from the lobby through the match to its end. Client messages enter by handle(),
 * lost connections by dropped() and the passing of time by tick(); all three finish in advance(),
 * which plays whatever has fallen due. A turn runs from beginTurn() to roll() to move() and back,
 * with step_ telling what is awaited and stepDue_ until when. The time is always handed in by the
 * caller, not read here. snapshot() and restore() carry a room over to another process, and
 * restore() replays the history to check the match it is given.
 */
#include "Room.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "online/Overloaded.h"
#include "rules/MatchText.h"

namespace ludo::server {

namespace ev = online::ev;
using online::Why;

namespace {

using online::Overloaded;

// Cut to the largest 32-bit value, about 24.8 days in milliseconds, since the events hold an int.
int ms(Millis d) { return int(std::min<Millis::rep>(d.count(), INT32_MAX)); }

}  // namespace

// The seat count is clamped to the rules' limits because loops up to seats_ index seat_ without a
// further check.
Room::Room(const RoomSettings& settings, std::string code, bool isPublic, int seats, online::Colour colour,
           std::function<rules::Seed()> seeds)
    : settings_(settings), code_(std::move(code)), public_(isPublic), seats_(std::clamp(seats, rules::kMinSeats, rules::kMaxSeats)),
      colour_(colour), seeds_(std::move(seeds)) {}

// True only in a lobby with a free seat. A seat whose player is away still counts as taken.
bool Room::open() const {
    if (ended_ || stage_ != online::Stage::Lobby) return false;
    for (int s = 0; s < seats_; ++s)
        if (!seat_[size_t(s)].taken) return true;
    return false;
}

// Gives null for a seat out of range as well as for one with nobody connected, so a -1 may be
// passed in.
Connection* Room::connectionAt(int seat) const {
    return seat >= 0 && seat < rules::kMaxSeats ? seat_[size_t(seat)].connection : nullptr;
}

// Gives the event the next number, overwriting the 0 that callers put in `n`. The text is made
// once and shared by all connections. The number rises even when nobody is connected.
template <class Event> void Room::emit(Event e) {
    e.n = ++n_;
    const auto text = std::make_shared<const std::string>(online::toText(online::ServerEvent(std::move(e))));
    for (const Seat& s : seat_)
        if (s.connection) s.connection->deliver(text);
}

// Uses up no number: a welcome or snapshot carries the current n_ instead, which tells the client
// the last event its state already includes.
void Room::send(Connection& c, const online::ServerEvent& e) const {
    c.deliver(std::make_shared<const std::string>(online::toText(e)));
}

// Sends the whole lobby each time rather than the change, so a client can simply replace what it
// shows.
void Room::emitLobby() {
    ev::Lobby e;
    e.seats = seats_;
    e.creator = creator_;
    for (int s = 0; s < seats_; ++s)
        if (seat_[size_t(s)].taken) e.players.push_back({s, seat_[size_t(s)].name, seat_[size_t(s)].ready});
    emit(std::move(e));
}

// Takes the lowest free seat and returns it, or -1 if there is none. It does not look at the
// stage, so the caller must have asked open(): a call during a match would reach start() again.
int Room::sit(std::string_view name, std::string token, Connection& c, Time now) {
    int s = 0;
    while (s < seats_ && seat_[size_t(s)].taken) ++s;
    if (s == seats_) return -1;
    bool anyone = false;
    for (const Seat& other : seat_) anyone = anyone || other.taken;
    // In an empty room s is 0, and this also replaces a creator left over from players who have
    // gone.
    if (!anyone) creator_ = s;
    Seat& seat = seat_[size_t(s)];
    seat = Seat{};
    seat.taken = true;
    seat.name = online::cleanName(name);
    if (seat.name.empty()) seat.name = "Player " + std::to_string(s + 1);
    // Only the hash is kept, and it must be made here, before the token is moved into the welcome.
    seat.tokenHash = rules::sha256Hex(token);
    // The others hear of the newcomer first; its welcome already holds the change.
    emitLobby();
    seat.connection = &c;
    send(c, ev::Welcome{n_, online::kVersion, s, std::move(token), code_, public_, view(now)});
    // A room whose every seat is taken starts at once, private or public.
    if (!open()) start(now);
    return s;
}

// Finds the seat by comparing hashes. A player who left has an empty tokenHash, which no SHA-256
// in hex equals, so that seat cannot be found again.
int Room::seatOfToken(std::string_view token) const {
    if (token.empty()) return -1;
    const std::string hash = rules::sha256Hex(token);
    for (int s = 0; s < rules::kMaxSeats; ++s)
        if (seat_[size_t(s)].taken && seat_[size_t(s)].tokenHash == hash) return s;
    return -1;
}

// `s` must be a valid seat, as seatOfToken() gives it. If the computer already has this turn,
// step_ stays ComputerRoll or ComputerMove and the computer finishes it; the player acts again
// from the next turn on.
void Room::resume(int s, std::string_view token, Connection& c, Time now) {
    Seat& seat = seat_[size_t(s)];
    if (seat.control == Control::Away) {
        seat.control = Control::Player;
        seat.missed = 0;
        // Sent before the connection is set, so the returning player does not get its own event;
        // the welcome's n_ already counts it.
        emit(ev::Back{0, s});
    }
    // A seat the computer has for good stays its: its player watches.
    seat.connection = &c;
    send(c, ev::Welcome{n_, online::kVersion, s, std::string(token), code_, public_, view(now)});
}

// Returns nothing when the message was accepted, otherwise the reason for refusing it. A message
// is judged before deadlines are looked at, so a roll arriving after stepDue_ but ahead of the
// next tick still counts as the player's.
std::optional<Why> Room::handle(int s, const online::ClientMessage& m, Time now) {
    Seat& seat = seat_[size_t(s)];
    using online::Stage;
    const auto inPlay = [&]() -> std::optional<Why> {
        if (stage_ == Stage::Lobby) return Why::NotStarted;
        if (stage_ == Stage::Over) return Why::NotNow;
        // The second test also refuses a player who only watches because the computer has the
        // seat.
        if (s != toMove() || seat.control != Control::Player) return Why::NotYourTurn;
        return std::nullopt;
    };
    const std::optional<Why> why = std::visit(
        Overloaded{
            [&](const online::msg::Ready&) -> std::optional<Why> {
                if (stage_ != Stage::Lobby) return Why::Started;
                if (s == creator_) {
                    int seated = 0;
                    for (const Seat& other : seat_) seated += other.taken;
                    // Away players count as seated. The others' ready marks are shown in the lobby
                    // but not asked for here: two taken seats are enough for the creator to start.
                    if (seated < 2) return Why::TooFew;
                    start(now);
                    return std::nullopt;
                }
                if (seat.ready) return Why::NotCreator;  // only the creator's starts the match
                seat.ready = true;
                emitLobby();
                return std::nullopt;
            },
            [&](const online::msg::Roll&) -> std::optional<Why> {
                if (auto refused = inPlay()) return refused;
                if (step_ != Step::Roll) return Why::NotNow;
                roll(now, online::By::Player);
                return std::nullopt;
            },
            [&](const online::msg::Move& move) -> std::optional<Why> {
                if (auto refused = inPlay()) return refused;
                if (step_ != Step::Move) return Why::NotNow;
                // Only the first `count` entries of the array are offers. With pieces 0 and 2
                // offered, a request for piece 1 is refused.
                if (std::find(offered_.piece.begin(), offered_.piece.begin() + offered_.count, move.piece) ==
                    offered_.piece.begin() + offered_.count)
                    return Why::BadPiece;
                // The lambda's parameter hides the method of the same name, hence `this->`.
                this->move(move.piece, online::By::Player, now);
                return std::nullopt;
            },
            [&](const online::msg::Emote& emote) -> std::optional<Why> {
                emit(ev::Emote{0, s, emote.e});
                return std::nullopt;
            },
            [&](const online::msg::Resync&) -> std::optional<Why> {
                if (seat.connection) send(*seat.connection, ev::Snapshot{n_, view(now)});
                return std::nullopt;
            },
            [&](const online::msg::Leave&) -> std::optional<Why> {
                // Cleared first, so the leaver receives none of the events that follow. Without
                // the hash its token opens the seat no more.
                seat.connection = nullptr;
                seat.tokenHash.clear();
                if (stage_ == Stage::Lobby) {
                    freeSeat(s);
                } else if (stage_ == Stage::Play && seat.control != Control::Computer) {
                    // Set before takeOver(), and for good: only an Away seat is given back in
                    // resume(). After the match neither branch applies, and the seat keeps its
                    // Player control with no token, a state that restore() accepts.
                    seat.control = Control::Computer;
                    emit(ev::Away{0, s, online::AwayWhy::Left, true});
                    takeOver(s, now);
                }
                endIfEmpty();
                return std::nullopt;
            },
            // The directory answers the opening messages.
            [&](const auto&) -> std::optional<Why> { return Why::AlreadySeated; },
        },
        m);
    // Runs after refusals too. If the leave above emptied the room, ended_ is set and the loop
    // does nothing.
    advance(now);
    return why;
}

// The player keeps the seat for settings_.away, in the lobby as well, while the computer plays for
// it. A watcher's seat, or any seat once the match is over, merely loses its connection.
void Room::dropped(int s, Time now) {
    Seat& seat = seat_[size_t(s)];
    seat.connection = nullptr;
    if (stage_ != online::Stage::Over && seat.control == Control::Player) {
        seat.control = Control::Away;
        seat.awayUntil = now + settings_.away;
        emit(ev::Away{0, s, online::AwayWhy::Gone, false});
        takeOver(s, now);
    }
    endIfEmpty();
    advance(now);
}

// Unlike dropped(), this starts no grace time, tells nobody and does not check whether the room is
// now empty.
void Room::forget(int s) { seat_[size_t(s)].connection = nullptr; }

// Meant for the lobby only. The creator's role passes to the lowest seat still taken; if there is
// none, creator_ stays as it was and sit() sets it anew.
void Room::freeSeat(int s) {
    seat_[size_t(s)] = Seat{};
    if (s == creator_)
        for (int other = 0; other < seats_; ++other)
            if (seat_[size_t(other)].taken) {
                creator_ = other;
                break;
            }
    emitLobby();
}

// The match spans up to the highest taken seat, so gaps below it are filled. With seats 0 and 2
// taken of four, playing is 3 and seat 1 goes to the computer.
void Room::start(Time now) {
    int playing = 0;
    for (int s = 0; s < seats_; ++s)
        if (seat_[size_t(s)].taken) playing = s + 1;
    // The seed is drawn only now. Its commitment goes out with the start and the seed itself with
    // the end, so that players can check that the dice were fixed beforehand.
    seed_ = seeds_();
    commit_ = rules::commitmentOf(seed_);
    match_ = rules::newMatch(false, playing, rules::diceFromSeed(seed_));
    history_.clear();
    stage_ = online::Stage::Play;
    // A seat freed in the lobby and not taken again is the computer's from the start.
    std::vector<int> gaps;
    for (int s = 0; s < playing; ++s)
        if (!seat_[size_t(s)].taken) {
            Seat& seat = seat_[size_t(s)];
            seat = Seat{};
            seat.taken = true;
            seat.name = "Computer";
            seat.control = Control::Computer;
            gaps.push_back(s);
        }
    ev::Start e;
    e.seats = playing;
    // A room seat's number is its turn number; seatOfTurn() turns it into the seat on the rules'
    // board. Colours count up from colour_ and wrap round at kSeats.
    for (int t = 0; t < playing; ++t) {
        e.order.push_back(rules::seatOfTurn(playing, t));
        e.colours.push_back(online::Colour((int(colour_) + t) % rules::kSeats));
        e.names.push_back(seat_[size_t(t)].name);
    }
    e.rules = rules::kRulesVersion;
    e.commit = commit_;
    emit(std::move(e));
    // These follow the start event, which names the seats they refer to.
    for (int s : gaps) emit(ev::Away{0, s, online::AwayWhy::Left, true});
    beginTurn(now, settings_.showBase);
}

// `shown` is the time clients need to show the move before, added on top of the player's own time:
// with 800 ms shown and a turn of 20 s the deadline is 20.8 s away. For the computer it is the
// whole wait. The loop is bounded by the seat count, so it stops even if every seat sat out.
void Room::beginTurn(Time now, Millis shown) {
    // Seats with every piece home sit out, as prepareTurn would pass over them.
    for (int k = 0; k < match_.seats && rules::sitsOut(match_, match_.turn); ++k) rules::nextSeat(match_);
    const int t = toMove();
    Millis wait = shown;
    if (seat_[size_t(t)].control == Control::Player) {
        step_ = Step::Roll;
        wait += settings_.turn;
    } else {
        step_ = Step::ComputerRoll;
    }
    stepDue_ = now + wait;
    emit(ev::Turn{0, t, ms(wait)});
}

// `by` tells who rolled, not who holds the seat. When a player lets the roll run out, the computer
// rolls and therefore also picks the piece, so the rest of that turn is out of the player's hands.
void Room::roll(Time now, online::By by) {
    rules::prepareTurn(match_);
    // Read after prepareTurn(), which may itself pass over seats.
    const int t = toMove();
    const rules::Candidates c = rules::movablePieces(match_, t, match_.value);
    ev::Rolled e{0, t, match_.value, std::vector<int>(c.piece.begin(), c.piece.begin() + c.count), 0};
    const int only = rules::automaticPiece(match_, t, c);
    // With nothing to choose, the move follows in the same call, and no step is waited for in
    // between. Clients still get the roll first, with 0 ms to choose.
    if (c.count == 0 || only >= 0) {
        emit(std::move(e));
        move(only, by, now);
        return;
    }
    offered_ = c;
    // The player gets a full new turn time for choosing, not what was left from the roll. For the
    // computer e.ms stays 0.
    if (by == online::By::Player) {
        step_ = Step::Move;
        stepDue_ = now + settings_.turn;
        e.ms = ms(settings_.turn);
    } else {
        step_ = Step::ComputerMove;
        stepDue_ = now + settings_.computerMove;
    }
    emit(std::move(e));
}

// Plays one turn to its end. A negative piece means that none moves, yet the turn is played,
// recorded and announced like the others.
void Room::move(int piece, online::By by, Time now) {
    const int t = toMove();
    // The value and the path's length are taken before play(), which changes the match they are
    // read from.
    const int value = match_.value;
    const rules::Move m = piece >= 0 ? rules::moveOf(match_, piece) : rules::Move{};
    const rules::PieceId id{int8_t(rules::seatOfTurn(match_.seats, t)), int8_t(piece)};
    const int steps = piece >= 0 ? rules::pathOf(match_, id, m, value).count : 0;
    const rules::Outcome o = rules::play(match_, m);
    // Turns without a move are recorded too; restore() can only reach the same match if every roll
    // is in the history.
    rules::appendTurn(history_, value, piece);
    offered_ = {};
    // Any turn the player rolled or chose clears the count, so only misses in a row add up. Moves
    // made by the computer leave it alone.
    if (by == online::By::Player) seat_[size_t(t)].missed = 0;
    ev::Moved e{0, t, piece, o.from, o.to, std::nullopt, o.finished, o.again, by};
    // The rules name the captured piece by board seat, so it is turned back into the room's
    // number.
    if (o.captured.valid()) e.captured = online::Captured{rules::turnOfSeat(match_.seats, o.captured.seat), o.captured.piece};
    emit(std::move(e));
    // No further turn begins. overAt_ starts the linger, after which advance() ends the room.
    if (match_.over) {
        stage_ = online::Stage::Over;
        step_ = Step::Over;
        overAt_ = now;
        emit(ev::Over{0, std::vector<int>(match_.ranking.begin(), match_.ranking.begin() + match_.ranked),
                      rules::seedHex(seed_), history_});
        return;
    }
    // Longer moves give clients more time: with a base of 600 ms and 200 ms a step, 4 steps make
    // 1400 ms.
    beginTurn(now, settings_.showBase + steps * settings_.showStep);
}

// Counts one missed deadline and hands the seat over at the limit. With a limit of 3, the first
// two return here and the third makes the seat the computer's for good. The count does not rise
// for a seat no player holds.
void Room::missed(int s) {
    Seat& seat = seat_[size_t(s)];
    if (seat.control != Control::Player || ++seat.missed < settings_.missedLimit) return;
    seat.control = Control::Computer;
    emit(ev::Away{0, s, online::AwayWhy::Idle, true});
}

// Hands a step the player was to take to the computer, due at once, so the match does not wait for
// someone who has gone. It does nothing if another seat is to move, or if the step is already the
// computer's, whose pause then stays.
void Room::takeOver(int s, Time now) {
    if (stage_ != online::Stage::Play || s != toMove()) return;
    if (step_ == Step::Roll) step_ = Step::ComputerRoll;
    else if (step_ == Step::Move) step_ = Step::ComputerMove;
    else return;
    stepDue_ = now;
}

// Works off everything due at `now`. New deadlines are counted from `now`, not from the missed
// one, so a late call does not rush through several turns to catch up.
void Room::advance(Time now) {
    // Each round either acts or stops; a match ends, so this does too.
    for (bool acted = true; acted && !ended_;) {
        acted = false;
        for (int s = 0; s < rules::kMaxSeats; ++s) {
            Seat& seat = seat_[size_t(s)];
            // Grace times are settled before the step below, so a seat just given up is already
            // the computer's when its step is played. A time equal to `now` has run out.
            if (!seat.taken || seat.control != Control::Away || seat.awayUntil > now) continue;
            acted = true;
            if (stage_ == online::Stage::Lobby) {
                freeSeat(s);
            } else {
                seat.control = Control::Computer;
                // After the match the change is not announced, but it still has to be made: an
                // Away seat would keep endIfEmpty() from ending the room.
                if (stage_ == online::Stage::Play) emit(ev::Away{0, s, online::AwayWhy::Gone, true});
            }
        }
        if (step_ != Step::Lobby && step_ != Step::Over && stepDue_ <= now) {
            acted = true;
            switch (step_) {
            case Step::Roll:
                // Has to come before roll(), which may finish the turn and move on to another
                // seat; the miss would then go to the wrong player. It also lets the next
                // beginTurn() see the new control.
                missed(toMove());
                roll(now, online::By::Computer);
                break;
            case Step::Move:
                missed(toMove());
                move(rules::computerChoice(match_), online::By::Computer, now);
                break;
            case Step::ComputerRoll: roll(now, online::By::Computer); break;
            case Step::ComputerMove: move(rules::computerChoice(match_), online::By::Computer, now); break;
            default: break;
            }
        }
        // Players who are still connected do not hold the room past the linger.
        if (step_ == Step::Over && overAt_ + settings_.linger <= now) ended_ = true;
        endIfEmpty();
    }
}

// A room lives while someone is connected or an away player may still return; seats of the
// computer do not hold it. A new room has neither, so a player must sit before the first tick() or
// it ends at once.
void Room::endIfEmpty() {
    for (const Seat& s : seat_)
        if (s.connection || (s.taken && s.control == Control::Away)) return;
    ended_ = true;
}

void Room::tick(Time now) { advance(now); }

// The earliest moment at which tick() has something to do, or Time::max() if nothing is pending. A
// lobby has no step deadline, only the grace times of away players.
Time Room::due() const {
    if (ended_) return Time::max();
    Time due = Time::max();
    if (step_ == Step::Over) due = overAt_ + settings_.linger;
    else if (step_ != Step::Lobby) due = stepDue_;
    for (const Seat& s : seat_)
        if (s.taken && s.control == Control::Away) due = std::min(due, s.awayUntil);
    return due;
}

// The full state for a client that joins, returns or asks again.
online::RoomView Room::view(Time now) const {
    online::RoomView v;
    const bool lobby = stage_ == online::Stage::Lobby;
    v.stage = stage_;
    // After the start the match's own count holds, which may be smaller than the room's.
    v.seats = lobby ? seats_ : match_.seats;
    v.creator = creator_;
    for (int s = 0; s < v.seats; ++s) {
        const Seat& seat = seat_[size_t(s)];
        if (!seat.taken) continue;
        v.players.push_back({s, seat.name, seat.ready, seat.connection != nullptr, !lobby && seat.control != Control::Player});
    }
    for (int t = 0; t < v.seats; ++t) {
        v.colours.push_back(online::Colour((int(colour_) + t) % rules::kSeats));
        v.order.push_back(rules::seatOfTurn(v.seats, t));
    }
    if (!lobby) {
        v.commit = commit_;
        // The dice's state would tell every value to come.
        rules::MatchState shown = match_;
        // Only this copy loses the dice; match_ goes on with them.
        shown.random = rules::DiceRandom();
        v.match = rules::toText(shown);
        v.history = history_;
        v.ranking.assign(match_.ranking.begin(), match_.ranking.begin() + match_.ranked);
    }
    // Only steps a player is to take have a phase and a countdown. The deadline may have passed
    // without a tick yet, so the rest is held at 0 or more.
    if (step_ == Step::Roll || step_ == Step::Move) {
        v.phase = step_ == Step::Roll ? online::Phase::Roll : online::Phase::Move;
        v.ms = ms(std::max(Millis(0), std::chrono::duration_cast<Millis>(stepDue_ - now)));
    }
    if (step_ == Step::Move) v.pieces.assign(offered_.piece.begin(), offered_.piece.begin() + offered_.count);
    // Shown only once no roll is left, as the seed determines all the dice.
    if (stage_ == online::Stage::Over) v.seed = rules::seedHex(seed_);
    return v;
}

// --- The room as text, and back -----------------------------------------------------

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;  // fields in a fixed order, as a person reading the store expects

// restore() accepts exactly this number and refuses a text of another format.
constexpr int kSnapshotFormat = 1;
// Wall-clock milliseconds a deadline may hold: from 1970 to the end of year 9999.
constexpr long long kLastWallMs = 253402300799999;
// A deadline further ahead than this is no deadline a room sets, whatever its settings.
constexpr long long kFurthestMs = 30LL * 24 * 3600 * 1000;

long long wallMs(WallTime t) { return std::chrono::duration_cast<Millis>(t.time_since_epoch()).count(); }

// A whole number of a JSON value within [lo, hi].
std::optional<long long> wholeIn(const json& j, long long lo, long long hi) {
    long long v = 0;
    // Asked first because is_number_integer() is also true for unsigned numbers, and one above
    // LLONG_MAX would change its value in the cast. A number such as 2.0 is a float and refused.
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
        v = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        v = j.get<long long>();
    } else {
        return std::nullopt;
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// The fields of one JSON object, each read once and checked; the first
// failure is kept and every later read gives a default.
class Fields {
public:
    // Holds references to the object and the error text, so both must outlive it. Several readers
    // may share one error text, and a failure in one then stops them all.
    Fields(const json& object, std::string where, std::string& error) : o_(object), where_(std::move(where)), error_(error) {}

    // Gives `lo` on failure, so that a result used as an enum or as a later bound is within range
    // even before ok() is asked.
    long long whole(const char* key, long long lo, long long hi) {
        const json* j = find(key);
        if (!j) return lo;
        const auto v = wholeIn(*j, lo, hi);
        if (!v) fail(key, "is no whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.value_or(lo);
    }
    // A wall-clock time in milliseconds, or null for none.
    std::optional<long long> wall(const char* key) {
        // A key that is missing is an error; one that is there and null means no time.
        const json* j = find(key);
        if (!j || j->is_null()) return std::nullopt;
        const auto v = wholeIn(*j, 0, kLastWallMs);
        if (!v) fail(key, "is no wall-clock time in milliseconds");
        return v;
    }
    bool boolean(const char* key) {
        const json* j = find(key);
        if (!j) return false;
        if (j->is_boolean()) return j->get<bool>();
        fail(key, "is not true or false");
        return false;
    }
    std::string text(const char* key) {
        const json* j = find(key);
        if (!j) return {};
        if (j->is_string()) return j->get<std::string>();
        fail(key, "is not a text");
        return {};
    }
    const json& array(const char* key) {
        // A reference is returned, so the empty list for the failing cases has to outlive the
        // call.
        static const json kNone = json::array();
        const json* j = find(key);
        if (!j) return kNone;
        if (j->is_array()) return *j;
        fail(key, "is not a list");
        return kNone;
    }
    void fail(const char* key, const std::string& what) {
        if (error_.empty()) error_ = where_ + key + " " + what;
    }
    bool ok() const { return error_.empty(); }

private:
    const json* find(const char* key) {
        if (!ok()) return nullptr;
        const auto it = o_.find(key);
        if (it != o_.end()) return &*it;
        fail(key, "is missing");
        return nullptr;
    }
    const json& o_;
    std::string where_;
    std::string& error_;
};

bool lowerHex(std::string_view s, std::size_t count) {
    return s.size() == count && s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

// Writes the room as JSON for restore(). Steady-clock times mean nothing to another process, so
// each is stored as wall-clock time: its distance from `now` added to wallNow.
std::string Room::snapshot(Time now, WallTime wallNow) const {
    const long long wall = wallMs(wallNow);
    // Rounded up: a deadline carried over never falls due early.
    const auto wallOf = [&](Time t) { return wall + std::chrono::ceil<Millis>(t - now).count(); };
    const bool lobby = stage_ == online::Stage::Lobby;
    ojson out;
    out["v"] = kSnapshotFormat;
    out["code"] = code_;
    out["public"] = public_;
    out["seats"] = seats_;
    out["colour"] = int(colour_);
    out["creator"] = creator_;
    // Enums are stored as their numbers, so reordering Stage, Step or Control would change the
    // meaning of texts already stored.
    out["stage"] = int(stage_);
    out["step"] = int(step_);
    out["n"] = n_;
    ojson seats = ojson::array();
    for (int s = 0; s < seats_; ++s) {
        const Seat& seat = seat_[size_t(s)];
        ojson j;
        j["taken"] = seat.taken;
        j["name"] = seat.name;
        j["token"] = seat.tokenHash;
        j["ready"] = seat.ready;
        j["control"] = int(seat.control);
        j["missed"] = seat.missed;
        // Null stands for no time; restore() insists that a time is there exactly when the control
        // is Away.
        j["away"] = seat.taken && seat.control == Control::Away ? ojson(wallOf(seat.awayUntil)) : ojson();
        seats.push_back(std::move(j));
    }
    out["seat"] = std::move(seats);
    // Unlike view(), this holds the dice's state, and the seed beside it, which foretell the
    // match: the text is for the store and not for players.
    out["match"] = lobby ? std::string() : rules::toText(match_);
    out["seed"] = lobby ? std::string() : rules::seedHex(seed_);
    out["commit"] = commit_;
    out["history"] = history_;
    out["offered"] = std::vector<int>(offered_.piece.begin(), offered_.piece.begin() + offered_.count);
    const bool stepTimed = step_ != Step::Lobby && step_ != Step::Over;
    out["due"] = stepTimed ? ojson(wallOf(stepDue_)) : ojson();
    out["overAt"] = step_ == Step::Over ? ojson(wallOf(overAt_)) : ojson();
    // A name with invalid UTF-8 would make dump() throw; `replace` writes a substitute character
    // instead.
    return out.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

// Returns the room, or null with the reason in `error`. A text is accepted only if its parts agree
// with each other.
std::unique_ptr<Room> Room::restore(const RoomSettings& settings, std::string_view text, Time now, WallTime wallNow,
                                    std::function<rules::Seed()> seeds, std::string& error) {
    using online::Stage;
    error.clear();
    const json in = json::parse(text.begin(), text.end(), nullptr, false);
    if (!in.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    // Keeps an error already set by a field reader, which is nearer to the cause.
    const auto refuse = [&](std::string why) -> std::unique_ptr<Room> {
        if (error.empty()) error = std::move(why);
        return nullptr;
    };
    Fields f(in, "", error);
    f.whole("v", kSnapshotFormat, kSnapshotFormat);
    const std::string code = f.text("code");
    if (f.ok() && !online::isRoomCode(code)) f.fail("code", "is no room code");
    const bool isPublic = f.boolean("public");
    const int lobbySeats = int(f.whole("seats", rules::kMinSeats, rules::kMaxSeats));
    const auto colour = online::Colour(f.whole("colour", 0, rules::kSeats - 1));
    // lobbySeats is at least kMinSeats even after a failed read, so the upper bound here makes
    // sense in any case.
    const int creator = int(f.whole("creator", 0, lobbySeats - 1));
    const auto stage = Stage(f.whole("stage", 0, int(Stage::Over)));
    const auto step = Step(f.whole("step", 0, int(Step::Over)));
    const int n = int(f.whole("n", 0, INT_MAX - rules::kMaxSeats));  // room for the away events below
    const json& seatList = f.array("seat");
    const std::string matchText = f.text("match"), seedText = f.text("seed"), commit = f.text("commit"),
                      history = f.text("history");
    const json& offeredList = f.array("offered");
    const std::optional<long long> stepDue = f.wall("due"), overAt = f.wall("overAt");
    // The values read so far may be defaults; nothing below may rely on them until this has
    // passed.
    if (!f.ok()) return nullptr;

    const bool lobby = stage == Stage::Lobby;
    // A lobby has no step, a finished match only Step::Over, and a match in play one of the four
    // steps with a deadline.
    const bool stepFits = lobby ? step == Step::Lobby : stage == Stage::Over ? step == Step::Over
                                                                              : step != Step::Lobby && step != Step::Over;
    if (!stepFits) return refuse("the step does not fit the stage");
    const bool timed = stage == Stage::Play;
    if (stepDue.has_value() != timed) return refuse(timed ? "the step has no deadline" : "a deadline for no step");
    if (overAt.has_value() != (stage == Stage::Over)) return refuse("the over time does not fit the stage");

    const long long wall = wallMs(wallNow);
    // A deadline back on this process's steady clock; one already past is due now.
    bool tooFar = false;
    // With wallNow at 7,000 ms, a deadline at 10,000 becomes now plus 3 s, and one at 6,000
    // becomes now. One too far ahead only sets the flag and is refused further down, without being
    // added to `now`.
    const auto steadyOf = [&](long long at) {
        if (at - wall > kFurthestMs) tooFar = true;
        return at <= wall || tooFar ? now : now + Millis(at - wall);
    };

    auto room = std::make_unique<Room>(settings, code, isPublic, lobbySeats, colour, std::move(seeds));
    room->creator_ = creator;
    room->stage_ = stage;
    room->step_ = step;
    room->n_ = n;

    if (seatList.size() != size_t(lobbySeats))
        return refuse("the seat list holds " + std::to_string(seatList.size()) + " seats, not " + std::to_string(lobbySeats));
    int taken = 0;
    for (int s = 0; s < lobbySeats; ++s) {
        const json& j = seatList[size_t(s)];
        const std::string where = "seat " + std::to_string(s) + ": ";
        if (!j.is_object()) return refuse(where + "not a JSON object");
        Fields sf(j, where, error);
        Seat& seat = room->seat_[size_t(s)];
        seat.taken = sf.boolean("taken");
        seat.name = sf.text("name");
        seat.tokenHash = sf.text("token");
        seat.ready = sf.boolean("ready");
        seat.control = Control(sf.whole("control", 0, int(Control::Computer)));
        seat.missed = int(sf.whole("missed", 0, std::max(settings.missedLimit, 0)));
        const std::optional<long long> away = sf.wall("away");
        if (!sf.ok()) return nullptr;
        // A free seat must look like a fresh Seat, since the rest of the code takes it for one.
        if (!seat.taken) {
            if (!seat.name.empty() || !seat.tokenHash.empty() || seat.ready || seat.control != Control::Player ||
                seat.missed || away)
                return refuse(where + "a free seat holds a player's fields");
            continue;
        }
        ++taken;
        // sit() stores names cleaned, so cleaning a stored one again must not change it.
        if (seat.name.empty() || online::cleanName(seat.name) != seat.name) return refuse(where + "the name is no player's name");
        if (!seat.tokenHash.empty() && !lowerHex(seat.tokenHash, 64)) return refuse(where + "the token is no SHA-256 in hex");
        // A seat its player may take back has a token; the computer's may not, nor one left after the match.
        if (seat.tokenHash.empty() && (seat.control == Control::Away || (seat.control == Control::Player && stage != Stage::Over)))
            return refuse(where + "a player's seat has no token");
        if (away.has_value() != (seat.control == Control::Away)) return refuse(where + "the away time does not fit the control");
        if (lobby && seat.control == Control::Computer) return refuse(where + "the computer in the lobby");
        if (away) seat.awayUntil = steadyOf(*away);
    }
    if (taken == 0) return refuse("nobody is in the room");
    if (lobby) {
        // sit() starts the match as soon as the last seat is taken, so such a lobby cannot come
        // from a room.
        if (taken == lobbySeats) return refuse("a lobby with every seat taken, which would have started");
        if (!room->seat_[size_t(creator)].taken) return refuse("the creator has no seat");
    }

    // Checked before the loop writes into the fixed array, whose filled part `count` marks.
    if (offeredList.size() > size_t(rules::kPiecesPerSeat)) return refuse("more pieces offered than a seat has");
    for (const json& p : offeredList) {
        const auto piece = wholeIn(p, 0, rules::kPiecesPerSeat - 1);
        if (!piece) return refuse("an offered piece is out of range");
        room->offered_.piece[size_t(room->offered_.count++)] = int8_t(*piece);
    }

    if (lobby) {
        if (!matchText.empty() || !seedText.empty() || !commit.empty() || !history.empty() || room->offered_.count)
            return refuse("a match in the lobby");
    } else {
        std::string why;
        const auto match = rules::fromText(matchText, &why);
        if (!match) return refuse("the match: " + why);
        if (match->computerMatch) return refuse("the match: one against the computer");
        const int seats = match->seats;
        if (seats > lobbySeats) return refuse("the match has more seats than the room");
        // start() fills the seats from 0 without gaps: for a match of 3 in a room of 4, seats 0 to
        // 2 must be taken and seat 3 free.
        for (int s = 0; s < lobbySeats; ++s)
            if (room->seat_[size_t(s)].taken != (s < seats)) return refuse("the seats taken are not the match's");
        const auto seed = rules::seedFromHex(seedText);
        if (!seed || !lowerHex(seedText, 64)) return refuse("the seed is no 64 hex digits");
        if (commit != rules::commitmentOf(*seed)) return refuse("the commitment is not the seed's");
        if (match->over != (stage == Stage::Over)) return refuse("the match's end does not fit the stage");
        // The turn is used as an index into seat_ below, so its range is settled first.
        if (!match->over && (match->turn < 0 || match->turn >= seats)) return refuse("the turn is no seat's");

        // The seed's dice and the history played on the rules must come to this match, at this step.
        const rules::Replay replay = rules::replayHistory(seats, *seed, history, match->over);
        if (!replay.ok) return refuse("the history: " + replay.problem);
        rules::MatchState expected = replay.end;
        // The replay stops after the last finished turn, while the stored match may be further on.
        // After a roll, prepareTurn() has run as in roll(); before one, seats with every piece
        // home have been skipped as in beginTurn(). Without the same steps here a valid match
        // would seem different.
        const bool rolled = step == Step::Move || step == Step::ComputerMove;
        if (rolled) {
            rules::prepareTurn(expected);
        } else if (!match->over) {
            for (int k = 0; k < expected.seats && rules::sitsOut(expected, expected.turn); ++k) rules::nextSeat(expected);
        }
        if (expected != *match) return refuse("the match is not the one its seed and history play to");

        // The reverse is allowed: a player who has come back may hold the seat while the computer
        // finishes its turn.
        const Control mover = match->over ? Control::Computer : room->seat_[size_t(match->turn)].control;
        if ((step == Step::Roll || step == Step::Move) && mover != Control::Player)
            return refuse("a player's step for a seat no player holds");
        if (rolled) {
            const rules::Candidates c = rules::movablePieces(*match, match->turn, match->value);
            const rules::Candidates& o = room->offered_;
            const bool same = c.count == o.count && std::equal(c.piece.begin(), c.piece.begin() + c.count, o.piece.begin());
            // roll() stops for a choice only when at least two pieces can move and the rules pick
            // none themselves.
            if (!same || c.count < 2 || rules::automaticPiece(*match, match->turn, c) >= 0)
                return refuse("the pieces offered are not the roll's choice");
        } else if (room->offered_.count) {
            return refuse("pieces offered with no choice to make");
        }
        room->match_ = *match;
        room->seed_ = *seed;
        room->commit_ = commit;
        room->history_ = history;
        if (stepDue) room->stepDue_ = steadyOf(*stepDue);
        if (overAt) {
            // A time past, not a deadline: the linger goes on from it, and ends now at the latest.
            const long long ago = std::clamp<long long>(wall - *overAt, 0, std::max<long long>(settings.linger.count(), 0));
            // With a linger of 60 s, a match that ended 40 s ago has 20 s left, and one that ended
            // five minutes ago is set 60 s back, which ends the room at the next advance(). An end
            // in the future counts as now.
            room->overAt_ = now - Millis(ago);
        }
    }
    // Asked only here, after the seats' times and the step's have all been converted.
    if (tooFar) return refuse("a deadline more than 30 days ahead");

    // Nobody is connected: each seat its player held dropped with the process
    // (not one its player left after the match: nobody can take it back).
    for (int s = 0; s < lobbySeats; ++s) {
        Seat& seat = room->seat_[size_t(s)];
        // Seats already Away are passed over too and keep the deadline they were stored with.
        if (!seat.taken || seat.control != Control::Player || seat.tokenHash.empty()) continue;
        seat.control = Control::Away;
        seat.awayUntil = now + settings.away;
        // Nobody is connected to receive this; its effect is that n_ rises, as it would for any
        // other event.
        room->emit(ev::Away{0, s, online::AwayWhy::Gone, false});
        // If it was this player's turn, the step becomes the computer's and is due now, so the
        // first tick() plays on.
        room->takeOver(s, now);
    }
    return room;
}

}  // namespace ludo::server
