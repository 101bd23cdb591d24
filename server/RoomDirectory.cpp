#include "RoomDirectory.h"

#include <chrono>
#include <cstdlib>

#include "online/Overloaded.h"

namespace ludo::server {

namespace msg = online::msg;
using online::Why;

namespace {

using online::Overloaded;

// A seat's token: 104 random bits, then the room's code in six hex digits, so
// that any process finds the room of a token without an index of tokens.
constexpr std::size_t kTokenCodeDigits = 6;

std::string codeOfToken(std::string_view token) {
    if (token.size() != 32) return {};
    const std::string tail(token.substr(token.size() - kTokenCodeDigits));
    char* end = nullptr;
    const long code = std::strtol(tail.c_str(), &end, 16);
    if (*end) return {};
    std::string text = std::to_string(code);
    return online::isRoomCode(text) ? text : std::string();
}

WallTime wallNow() { return std::chrono::system_clock::now(); }

// The messages that ask for a seat; every other one is for the seat held.
bool isOpening(const online::ClientMessage& m) {
    return std::holds_alternative<msg::Create>(m) || std::holds_alternative<msg::Join>(m) ||
           std::holds_alternative<msg::Quick>(m) || std::holds_alternative<msg::Resume>(m);
}

// Messages between processes, one per pub/sub message: a kind letter, the
// sending process, a connection's serial there, then what the kind carries.
//   i  a client's message for a room the receiver runs: address, flags, text
//   g  that client has gone
//   o  an event for the client: text
//   r  the room let the client go: why
//   m  the room went on elsewhere: why (the client is to come back with its token)
//   u  the client sits nowhere on the receiver after its request: it may ask again
std::string route(char kind, std::string_view from, uint64_t serial, std::initializer_list<std::string_view> rest) {
    std::string m(1, kind);
    m += '\n';
    m += from;
    m += '\n';
    m += std::to_string(serial);
    for (std::string_view part : rest) {
        m += '\n';
        m += part;
    }
    return m;
}

// Splits off the first `count` newline-separated fields; the rest is the last one.
bool fields(std::string_view m, std::size_t count, std::vector<std::string_view>& out) {
    out.clear();
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const auto nl = m.find('\n');
        if (nl == std::string_view::npos) return false;
        out.push_back(m.substr(0, nl));
        m.remove_prefix(nl + 1);
    }
    out.push_back(m);
    return true;
}

}  // namespace

// A client of another process in a room this one runs: its events go back
// on the route to that process.
class RoomDirectory::Remote final : public Connection {
public:
    Remote(RoomDirectory& d, std::string from, uint64_t serial) : d_(d), from_(std::move(from)), serial_(serial) {}
    void deliver(const std::shared_ptr<const std::string>& text) override { d_.shared_->deliver(from_, serial_, text); }
    void release(std::string_view why) override {
        d_.shared_->send(from_, route('r', d_.shared_->self(), serial_, {why}));
        d_.dropRemote(key());
    }
    void moved(std::string_view why) override {
        d_.shared_->send(from_, route('m', d_.shared_->self(), serial_, {why}));
        d_.dropRemote(key());
    }
    std::pair<std::string, uint64_t> key() const { return {from_, serial_}; }

private:
    RoomDirectory& d_;
    std::string from_;
    uint64_t serial_;
};

RoomDirectory::RoomDirectory(const DirectorySettings& settings, std::function<rules::Seed()> seeds)
    : settings_(settings), seeds_(std::move(seeds)), codes_(entropy_()) {
    if (!seeds_)
        seeds_ = [this] {
            rules::Seed seed;
            for (std::size_t i = 0; i < seed.bytes.size(); i += 4) {
                const uint32_t word = entropy_();
                for (std::size_t k = 0; k < 4; ++k) seed.bytes[i + k] = uint8_t(word >> (8 * k));
            }
            return seed;
        };
}

RoomDirectory::~RoomDirectory() { *alive_ = false; }

void RoomDirectory::share(std::unique_ptr<SharedStore> store) {
    shared_ = std::move(store);
    shared_->start();
}

void RoomDirectory::handle(Connection& c, std::string_view address, const online::ClientMessage& m, Time now) {
    if (const auto f = forwarded_.find(&c); f != forwarded_.end()) {
        // The room is another process's: the message goes there, checked again on arrival.
        ++counts_.forwarded;
        shared_->send(f->second.holder,
                      route('i', shared_->self(), f->second.serial, {address, "", online::toText(m)}),
                      [this, c = &c, serial = f->second.serial, alive = alive_](SharedStore::Delivery delivery) {
                          // Lost while Redis is away, as a message on a bad line: the turn's time covers it.
                          if (delivery == SharedStore::Delivery::Nobody && *alive && bySerial_.count(serial) &&
                              bySerial_.at(serial) == c)
                              releaseForwarded(forwarded_.at(c).code, "the room's server is gone");
                      });
        return;
    }
    open(c, address, m, now, false);
}

void RoomDirectory::open(Connection& c, std::string_view address, const online::ClientMessage& m, Time now, bool here) {
    const auto place = seated_.find(&c);
    const bool seated = place != seated_.end();
    const std::string_view type = online::typeOf(m);
    if (!seated && asking_.count(&c)) return refuse(c, 0, type, Why::NotNow);
    auto alreadySeated = [&] { refuse(c, rooms_.at(place->second.room).room->lastEvent(), type, Why::AlreadySeated); };
    // Shared rooms: what is not here may be elsewhere, and a new room's code is claimed first.
    auto elsewhere = [&](const std::string& code) {
        const uint64_t serial = ask(c);
        if (code.empty()) openShared(c, serial, std::string(address), m, now + settings_.storeWait);
        else openAt(c, serial, std::string(address), m, code, now + settings_.storeWait);
    };
    std::visit(
        Overloaded{
            [&](const msg::Create& create) {
                if (seated) return alreadySeated();
                if (shared_) return elsewhere({});
                const uint64_t id = newRoom(false, create.seats, create.colour);
                if (!id) return refuse(c, 0, type, Why::RoomFull);
                sitIn(c, id, create.name, type, now);
            },
            [&](const msg::Join& join) {
                if (seated) return alreadySeated();
                if (guessing(address, now)) return refuse(c, 0, type, Why::TooManyTries);
                const auto code = byCode_.find(join.code);
                if (code == byCode_.end() && shared_ && !here) return elsewhere(join.code);
                const Room* room = code == byCode_.end() ? nullptr : rooms_.at(code->second).room.get();
                // A code that names no open room, whatever the reason, is a guess that missed.
                const std::optional<Why> why = !room || room->ended()                      ? Why::NoSuchRoom
                                               : room->stage() != online::Stage::Lobby ? Why::Started
                                               : !room->open()                          ? Why::RoomFull
                                                                                        : std::optional<Why>();
                if (why) {
                    missedGuess(address, now);
                    return refuse(c, 0, type, *why);
                }
                sitIn(c, code->second, join.name, type, now);
            },
            [&](const msg::Quick& quick) {
                if (seated) return alreadySeated();
                const auto& waiting = waiting_[size_t(quick.seats)];
                if (!waiting.empty()) return sitIn(c, *waiting.begin(), quick.name, type, now);
                if (shared_) return elsewhere({});
                const uint64_t id = newRoom(true, quick.seats, quick.colour);
                if (!id) return refuse(c, 0, type, Why::RoomFull);
                sitIn(c, id, quick.name, type, now);
            },
            [&](const msg::Resume& resume) {
                if (seated) return alreadySeated();
                const std::string code = codeOfToken(resume.token);
                const auto it = byCode_.find(code);
                if (it == byCode_.end() && shared_ && !here && !code.empty()) return elsewhere(code);
                Room* room = it == byCode_.end() ? nullptr : rooms_.at(it->second).room.get();
                const int s = room ? room->seatOfToken(resume.token) : -1;
                if (s < 0) return refuse(c, 0, type, Why::BadToken);
                if (Connection* old = room->connectionAt(s)) {
                    seated_.erase(old);
                    old->release("another connection took the seat");
                }
                seated_[&c] = {it->second, s};
                room->resume(s, resume.token, c, now);
                changed(it->second);
            },
            [&](const auto&) {
                if (!seated) return refuse(c, 0, type, Why::NoSuchRoom);
                const Place p = place->second;
                Room& room = *rooms_.at(p.room).room;
                if (const auto why = room.handle(p.seat, m, now)) refuse(c, room.lastEvent(), type, *why);
                else if (std::holds_alternative<msg::Leave>(m)) seated_.erase(&c);
                changed(p.room);
            },
        },
        m);
}

uint64_t RoomDirectory::ask(Connection& c) {
    const uint64_t serial = nextSerial_++;
    asking_[&c] = serial;
    return serial;
}

bool RoomDirectory::asking(Connection& c, uint64_t serial) const {
    const auto it = asking_.find(&c);
    return it != asking_.end() && it->second == serial;
}

void RoomDirectory::later(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                          Time until) {
    const Time now = Clock::now();
    if (now >= until) {
        asking_.erase(&c);
        // The shared store stayed away: no room could be had meanwhile.
        const bool resume = std::holds_alternative<msg::Resume>(m);
        refuse(c, 0, online::typeOf(m), resume ? Why::BadToken : Why::RoomFull);
        return settle(c);
    }
    later_.push_back({&c, serial, address, m, now + settings_.retry, until});
}

void RoomDirectory::openShared(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                               Time until) {
    if (const auto* quick = std::get_if<msg::Quick>(&m)) {
        // A public room of another process first, the oldest waiting; a new one here when there is none.
        shared_->firstOffer(quick->seats, [this, c = &c, serial, address, m, until, seats = quick->seats,
                                           alive = alive_](std::optional<std::string> code) {
            if (!*alive || !asking(*c, serial)) return;
            if (code && !byCode_.count(*code)) return openAt(*c, serial, address, m, *code, until);
            if (code) shared_->withdraw(seats, *code);  // a room here that is no longer open
            createShared(*c, serial, address, m, until, 0);
        });
        return;
    }
    createShared(c, serial, address, m, until, 0);
}

void RoomDirectory::createShared(Connection& c, uint64_t serial, const std::string& address,
                                 const online::ClientMessage& m, Time until, int tries) {
    if (!shared_->ready()) return later(c, serial, address, m, until);
    int digits = 0;
    std::string code = newCode(digits);
    if (code.empty()) return later(c, serial, address, m, until);
    const bool isPublic = std::holds_alternative<msg::Quick>(m);
    const auto* create = std::get_if<msg::Create>(&m);
    const auto* quick = std::get_if<msg::Quick>(&m);
    const int seats = create ? create->seats : quick->seats;
    const online::Colour colour = create ? create->colour : quick->colour;
    auto room = std::make_unique<Room>(settings_.room, code, isPublic, seats, colour, seeds_);
    const Time now = Clock::now();
    std::string snapshot = room->snapshot(now, wallNow());
    // Held aside until the claim is answered, so that no other request here takes the code meanwhile.
    claiming_.insert(code);
    shared_->claim(code, std::move(snapshot),
                   [this, c = &c, serial, address, m, until, tries, code, room = std::shared_ptr<Room>(std::move(room)),
                    alive = alive_](SharedStore::Claim claim) mutable {
                       if (!*alive) return;
                       claiming_.erase(code);
                       const bool waiting = asking(*c, serial);
                       if (claim == SharedStore::Claim::Won) {
                           if (!waiting) {
                               shared_->drop(code);  // the client went meanwhile
                               return;
                           }
                           asking_.erase(c);
                           auto owned = std::make_unique<Room>(std::move(*room));
                           const uint64_t id = adopt(std::move(owned));
                           const std::string_view name = std::visit(
                               Overloaded{[](const msg::Create& x) -> std::string_view { return x.name; },
                                          [](const msg::Quick& x) -> std::string_view { return x.name; },
                                          [](const auto&) -> std::string_view { return {}; }},
                               m);
                           sitIn(*c, id, name, online::typeOf(m), Clock::now());
                           return;
                       }
                       if (!waiting) return;
                       if (claim == SharedStore::Claim::Taken && tries < 16)
                           return createShared(*c, serial, address, m, until, tries + 1);
                       later(*c, serial, address, m, until);
                   });
}

void RoomDirectory::openAt(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                           const std::string& code, Time until) {
    shared_->locate(code, true, [this, c = &c, serial, address, m, code, until, alive = alive_](SharedStore::Where w) {
        if (!*alive || !asking(*c, serial)) return;
        using Kind = SharedStore::Where::Kind;
        switch (w.kind) {
        case Kind::Down:
        case Kind::Lapsed: return later(*c, serial, address, m, until);
        case Kind::Held:
            if (w.holder == shared_->self()) break;  // here after all (a room that ended meanwhile)
            return forward(*c, serial, w.holder, code, address, m, until);
        case Kind::Taken: {
            if (!byCode_.count(code)) {
                std::string error;
                auto room = Room::restore(settings_.room, w.snapshot, Clock::now(), wallNow(), seeds_, error);
                if (!room) {
                    // Not a room this server can run: it goes, rather than being half-read.
                    shared_->drop(code);
                    break;
                }
                ++counts_.restored;
                adopt(std::move(room));
            }
            break;
        }
        case Kind::Missing:
            if (const auto* quick = std::get_if<msg::Quick>(&m)) {
                // An offer whose room is gone: off the list, and the next one.
                shared_->withdraw(quick->seats, code);
                return openShared(*c, serial, address, m, until);
            }
            break;
        }
        asking_.erase(c);
        open(*c, address, m, Clock::now(), true);
        settle(*c);
    });
}

void RoomDirectory::forward(Connection& c, uint64_t serial, const std::string& holder, const std::string& code,
                            const std::string& address, const online::ClientMessage& m, Time until) {
    forwarded_[&c] = {holder, code, serial};
    bySerial_[serial] = &c;
    ++counts_.forwarded;
    // A quick match sent on is seated there, in a room of that process's own.
    const char* flags = std::holds_alternative<msg::Quick>(m) ? "q" : "";
    shared_->send(holder, route('i', shared_->self(), serial, {address, flags, online::toText(m)}),
                  [this, c = &c, serial, address, m, until, alive = alive_](SharedStore::Delivery delivery) {
                      if (!*alive || delivery == SharedStore::Delivery::Heard || !bySerial_.count(serial) ||
                          bySerial_.at(serial) != c)
                          return;
                      // Nobody runs the room there any more: once its lease lapses, it is free to take.
                      forwarded_.erase(c);
                      bySerial_.erase(serial);
                      asking_[c] = serial;
                      later(*c, serial, address, m, until);
                  });
    asking_.erase(&c);
}

void RoomDirectory::reject(Connection& c, std::string_view of, Why why) {
    const auto place = seated_.find(&c);
    refuse(c, place == seated_.end() ? 0 : rooms_.at(place->second.room).room->lastEvent(), of, why);
}

void RoomDirectory::refuse(Connection& c, int at, std::string_view of, Why why) {
    ++counts_.rejected;
    c.deliver(std::make_shared<const std::string>(online::toText(online::ev::Rejected{at, std::string(of), why})));
}

void RoomDirectory::disconnected(Connection& c, Time now) {
    asking_.erase(&c);
    if (const auto f = forwarded_.find(&c); f != forwarded_.end()) {
        shared_->send(f->second.holder, route('g', shared_->self(), f->second.serial, {}));
        bySerial_.erase(f->second.serial);
        forwarded_.erase(f);
        return;
    }
    const auto place = seated_.find(&c);
    if (place == seated_.end()) return;
    const Place p = place->second;
    seated_.erase(place);
    rooms_.at(p.room).room->dropped(p.seat, now);
    changed(p.room);
}

void RoomDirectory::forget(Connection& c) {
    asking_.erase(&c);
    if (forwarded_.count(&c)) return disconnected(c, Clock::now());
    const auto place = seated_.find(&c);
    if (place == seated_.end()) return;
    rooms_.at(place->second.room).room->forget(place->second.seat);
    seated_.erase(place);
}

void RoomDirectory::tick(Time now) {
    // Each room due is visited once: what it schedules lies after `now`.
    std::vector<uint64_t> due;
    for (auto it = schedule_.begin(); it != schedule_.end() && it->first <= now; ++it) due.push_back(it->second);
    for (uint64_t id : due) {
        const auto entry = rooms_.find(id);
        if (entry == rooms_.end()) continue;
        entry->second.room->tick(now);
        changed(id);
    }
    if (now - swept_ >= settings_.joinWindow) {
        swept_ = now;
        std::erase_if(guesses_, [&](const auto& g) { return now - g.second.since >= settings_.joinWindow; });
    }
    if (!later_.empty()) {
        std::vector<Waiting> again;
        for (auto it = later_.begin(); it != later_.end();) {
            if (it->at <= now) {
                again.push_back(std::move(*it));
                it = later_.erase(it);
            } else {
                ++it;
            }
        }
        for (Waiting& w : again)
            if (asking(*w.c, w.serial)) {
                const auto* resume = std::get_if<msg::Resume>(&w.m);
                const auto* join = std::get_if<msg::Join>(&w.m);
                const std::string code = resume ? codeOfToken(resume->token) : join ? join->code : std::string();
                if (code.empty()) openShared(*w.c, w.serial, w.address, w.m, w.until);
                else openAt(*w.c, w.serial, w.address, w.m, code, w.until);
            }
    }
    if (shared_ && now - routesChecked_ >= settings_.routeCheck) {
        routesChecked_ = now;
        checkRoutes();
    }
    released_.clear();
}

Time RoomDirectory::due() const {
    Time due = schedule_.empty() ? Time::max() : schedule_.begin()->first;
    for (const Waiting& w : later_) due = std::min(due, w.at);
    return due;
}

const Room* RoomDirectory::room(std::string_view code) const {
    const auto it = byCode_.find(std::string(code));
    return it == byCode_.end() ? nullptr : rooms_.at(it->second).room.get();
}

uint64_t RoomDirectory::idOf(const std::string& code) const {
    const auto it = byCode_.find(code);
    return it == byCode_.end() ? 0 : it->second;
}

uint64_t RoomDirectory::newRoom(bool isPublic, int seats, online::Colour colour, std::string code) {
    int digits = 0;
    if (code.empty()) code = newCode(digits);
    if (code.empty()) return 0;
    return adopt(std::make_unique<Room>(settings_.room, code, isPublic, seats, colour, seeds_));
}

uint64_t RoomDirectory::adopt(std::unique_ptr<Room> room) {
    const uint64_t id = nextId_++;
    const std::string code = room->code();
    ++codesHere_[code.size()];
    Entry entry;
    entry.room = std::move(room);
    entry.saved = entry.room->lastEvent();
    rooms_.emplace(id, std::move(entry));
    byCode_[code] = id;
    changed(id);
    return id;
}

std::string RoomDirectory::newCode(int& digits) {
    // Five digits while a tenth of them are free (in every process, when
    // shared), then six, then seven: codes never run out, and a short code
    // is never hard to find a free one of.
    for (const online::CodeRange& r : online::kCodeRanges) {
        const int used = std::max(codesHere_[size_t(r.digits)], shared_ ? shared_->inUse(r.digits) : 0);
        const bool last = r.digits == std::end(online::kCodeRanges)[-1].digits;
        if (!last && (r.count() - used) * 10 < r.count()) continue;
        std::uniform_int_distribution<int> pick(r.first, r.last);
        for (int tries = 0; tries < 64; ++tries) {
            std::string code = std::to_string(pick(codes_));
            if (!byCode_.count(code) && !claiming_.count(code)) {
                digits = r.digits;
                return code;
            }
        }
    }
    return {};
}

std::string RoomDirectory::newToken(const std::string& code) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int w = 0; w < 4; ++w) {
        const uint32_t bits = entropy_();
        for (int k = 0; k < 8; ++k) token += kHex[(bits >> (4 * k)) & 15];
    }
    const long number = std::strtol(code.c_str(), nullptr, 10);
    for (std::size_t k = 0; k < kTokenCodeDigits; ++k)
        token[token.size() - 1 - k] = kHex[(number >> (4 * k)) & 15];
    return token;
}

void RoomDirectory::sitIn(Connection& c, uint64_t id, std::string_view name, std::string_view type, Time now) {
    Entry& entry = rooms_.at(id);
    if (!entry.room->open()) return refuse(c, 0, type, Why::RoomFull);  // the callers see to it: never a seat -1
    seated_[&c] = {id, entry.room->sit(name, newToken(entry.room->code()), c, now)};
    changed(id);
}

void RoomDirectory::changed(uint64_t id) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    Entry& entry = it->second;
    const Room& room = *entry.room;
    if (entry.saved >= 0 && room.lastEvent() > entry.saved) counts_.events += uint64_t(room.lastEvent() - entry.saved);
    if (room.ended()) return remove(id);
    if (shared_ && room.lastEvent() != entry.saved) shared_->save(room.code(), room.snapshot(Clock::now(), wallNow()));
    entry.saved = room.lastEvent();
    const Time due = room.due();
    if (due != entry.due) {
        if (entry.due != Time::max()) schedule_.erase({entry.due, id});
        if (due != Time::max()) schedule_.emplace(due, id);
        entry.due = due;
    }
    if (room.isPublic()) {
        auto& waiting = waiting_[size_t(room.seats())];
        if (room.open()) waiting.insert(id);
        else waiting.erase(id);
        if (shared_) {
            if (room.open()) shared_->offer(room.seats(), room.code());
            else shared_->withdraw(room.seats(), room.code());
        }
    }
}

void RoomDirectory::remove(uint64_t id, bool keepStored) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    Entry entry = std::move(it->second);
    rooms_.erase(it);
    const Room& room = *entry.room;
    if (entry.due != Time::max()) schedule_.erase({entry.due, id});
    waiting_[size_t(room.seats())].erase(id);
    byCode_.erase(room.code());
    --codesHere_[room.code().size()];
    if (shared_) {
        if (keepStored) shared_->release(room.code());
        else shared_->drop(room.code());
    }
    for (int s = 0; s < rules::kMaxSeats; ++s)
        if (Connection* c = room.connectionAt(s)) {
            seated_.erase(c);
            if (keepStored) c->moved("the room moved to another server");
            else c->release("the room has ended");
        }
}

bool RoomDirectory::guessing(std::string_view address, Time now) {
    const auto it = guesses_.find(std::string(address));
    // With the table full, a new address waits: letting it guess freely would void the limit.
    if (it == guesses_.end()) return guesses_.size() >= settings_.maxGuessers;
    if (now - it->second.since >= settings_.joinWindow) {
        guesses_.erase(it);
        return false;
    }
    return it->second.count >= settings_.joinTries;
}

void RoomDirectory::missedGuess(std::string_view address, Time now) {
    auto it = guesses_.find(std::string(address));
    if (it == guesses_.end()) {
        if (guesses_.size() >= settings_.maxGuessers) return;
        it = guesses_.emplace(std::string(address), Tries{now, 0}).first;
    } else if (now - it->second.since >= settings_.joinWindow) {
        it->second = Tries{now, 0};
    }
    ++it->second.count;
}

// --- Rooms shared with other processes ---------------------------------------------

void RoomDirectory::lost(const std::string& code) {
    // Another process runs the room now (this one was cut off from Redis for
    // longer than its lease): its players go, and come back to that one.
    if (const uint64_t id = idOf(code)) remove(id, true);
}

std::string RoomDirectory::snapshotOf(const std::string& code) {
    const uint64_t id = idOf(code);
    return id ? rooms_.at(id).room->snapshot(Clock::now(), wallNow()) : std::string();
}

void RoomDirectory::routed(std::string_view message) {
    std::vector<std::string_view> f;
    if (message.size() < 2 || !fields(message, 3, f)) return;
    const char kind = message[0];
    const std::string from(f[1]);
    std::string_view rest = f[2];
    const auto nl = rest.find('\n');
    const uint64_t serial = std::strtoull(std::string(rest.substr(0, nl)).c_str(), nullptr, 10);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    const Time now = Clock::now();
    switch (kind) {
    case 'i': {
        std::vector<std::string_view> parts;
        if (!fields(rest, 3, parts)) return;
        const auto parsed = online::parseClientMessage(parts[2]);
        const auto* m = std::get_if<online::ClientMessage>(&parsed);
        if (!m) return;
        auto& remote = remote_[{from, serial}];
        if (!remote) {
            remote = std::make_unique<Remote>(*this, from, serial);
            if (!isOpening(*m)) {
                // A seat this process no longer knows the connection in (it
                // took the other for gone): the client comes back with its token.
                remote->release("the room lost this connection");
                break;
            }
        }
        Remote& r = *remote;
        if (const auto* quick = std::get_if<msg::Quick>(m); quick && parts[1] == "q") {
            // A quick match sent here: a room of this process, never sent on again.
            auto& waiting = waiting_[size_t(quick->seats)];
            if (!waiting.empty()) sitIn(r, *waiting.begin(), quick->name, online::typeOf(*m), now);
            else createShared(r, ask(r), std::string(parts[0]), *m, now + settings_.storeWait, 0);
        } else {
            open(r, parts[0], *m, now, true);
        }
        settle(r);
        break;
    }
    case 'g': remoteGone({from, serial}); break;
    case 'o':
        // Events for connections here, one a line: the serial, a space, the text.
        while (!rest.empty()) {
            const auto end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            const auto space = line.find(' ');
            if (space == std::string_view::npos) continue;
            const uint64_t to = std::strtoull(std::string(line.substr(0, space)).c_str(), nullptr, 10);
            if (const auto it = bySerial_.find(to); it != bySerial_.end())
                it->second->deliver(std::make_shared<const std::string>(line.substr(space + 1)));
        }
        break;
    case 'r':
    case 'm':
    case 'u':
        if (const auto it = bySerial_.find(serial); it != bySerial_.end()) {
            Connection* c = it->second;
            bySerial_.erase(it);
            forwarded_.erase(c);
            if (kind == 'r') c->release(rest);
            else if (kind == 'm') c->moved(rest);
        }
        break;
    default: break;
    }
}

void RoomDirectory::settle(Connection& c) {
    // A forwarded client that sits nowhere here after its request may ask again, anywhere.
    auto* r = dynamic_cast<Remote*>(&c);
    if (!r || seated_.count(r) || asking_.count(r) || !remote_.count(r->key())) return;
    const auto key = r->key();
    shared_->send(key.first, route('u', shared_->self(), key.second, {}));
    dropRemote(key);
}

void RoomDirectory::unheard(const std::string& to, const std::vector<uint64_t>& serials) {
    // Nobody listens on that route: its process is gone, and so are its clients.
    for (uint64_t serial : serials) remoteGone({to, serial});
}

void RoomDirectory::remoteGone(const std::pair<std::string, uint64_t>& key) {
    const auto it = remote_.find(key);
    if (it == remote_.end()) return;
    Remote& r = *it->second;
    disconnected(r, Clock::now());
    dropRemote(key);
}

void RoomDirectory::dropRemote(const std::pair<std::string, uint64_t>& key) {
    const auto it = remote_.find(key);
    if (it == remote_.end()) return;
    // Kept until the end of the tick: a room may still be calling it.
    seated_.erase(it->second.get());
    asking_.erase(it->second.get());
    released_.push_back(std::move(it->second));
    remote_.erase(it);
}

void RoomDirectory::checkRoutes() {
    // The rooms of forwarded clients, looked up again: one whose process let
    // it go or died lets its clients go, and they come back with their
    // tokens to whichever process runs it then.
    std::map<std::string, std::string> holders;
    for (const auto& [c, f] : forwarded_) holders.emplace(f.code, f.holder);
    for (const auto& [code, holder] : holders)
        shared_->locate(code, false, [this, code = code, holder = holder, alive = alive_](SharedStore::Where w) {
            if (!*alive) return;
            using Kind = SharedStore::Where::Kind;
            if (w.kind == Kind::Down || (w.kind == Kind::Held && w.holder == holder)) return;
            // Redis restarted empty: the holder writes the room again shortly.
            if (w.kind == Kind::Missing) return;
            releaseForwarded(code, "the room moved to another server");
        });
}

void RoomDirectory::releaseForwarded(const std::string& code, std::string_view why) {
    std::vector<Connection*> going;
    for (const auto& [c, f] : forwarded_)
        if (f.code == code) going.push_back(c);
    for (Connection* c : going) {
        bySerial_.erase(forwarded_.at(c).serial);
        forwarded_.erase(c);
        c->moved(why);
    }
}

}  // namespace ludo::server
