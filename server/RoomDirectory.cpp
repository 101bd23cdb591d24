#include "RoomDirectory.h"

#include "online/Overloaded.h"

namespace ludo::server {

namespace msg = online::msg;
using online::Why;

namespace {

using online::Overloaded;

constexpr int kFirstCode = 10000, kLastCode = 99998;

}  // namespace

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

RoomDirectory::~RoomDirectory() = default;

void RoomDirectory::handle(Connection& c, std::string_view address, const online::ClientMessage& m, Time now) {
    const auto place = seated_.find(&c);
    const bool seated = place != seated_.end();
    const std::string_view type = online::typeOf(m);
    auto alreadySeated = [&] { refuse(c, rooms_.at(place->second.room).room->lastEvent(), type, Why::AlreadySeated); };
    std::visit(
        Overloaded{
            [&](const msg::Create& create) {
                if (seated) return alreadySeated();
                const uint64_t id = newRoom(false, create.seats, create.colour);
                if (!id) return refuse(c, 0, type, Why::RoomFull);
                seat(c, id, create.name, type, now);
            },
            [&](const msg::Join& join) {
                if (seated) return alreadySeated();
                if (guessing(address, now)) return refuse(c, 0, type, Why::TooManyTries);
                const auto code = byCode_.find(join.code);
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
                seat(c, code->second, join.name, type, now);
            },
            [&](const msg::Quick& quick) {
                if (seated) return alreadySeated();
                const auto& waiting = waiting_[size_t(quick.seats)];
                const uint64_t id = waiting.empty() ? newRoom(true, quick.seats, quick.colour) : *waiting.begin();
                if (!id) return refuse(c, 0, type, Why::RoomFull);
                seat(c, id, quick.name, type, now);
            },
            [&](const msg::Resume& resume) {
                if (seated) return alreadySeated();
                const auto token = byToken_.find(resume.token);
                Room* room = token == byToken_.end() ? nullptr : rooms_.at(token->second).room.get();
                const int s = room ? room->seatOfToken(resume.token) : -1;
                if (s < 0) return refuse(c, 0, type, Why::BadToken);
                if (Connection* old = room->connectionAt(s)) {
                    seated_.erase(old);
                    old->release("another connection took the seat");
                }
                const uint64_t id = token->second;
                seated_[&c] = {id, s};
                room->resume(s, resume.token, c, now);
                changed(id);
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

void RoomDirectory::reject(Connection& c, std::string_view of, Why why) {
    const auto place = seated_.find(&c);
    refuse(c, place == seated_.end() ? 0 : rooms_.at(place->second.room).room->lastEvent(), of, why);
}

void RoomDirectory::refuse(Connection& c, int at, std::string_view of, Why why) {
    c.deliver(std::make_shared<const std::string>(online::toText(online::ev::Rejected{at, std::string(of), why})));
}

void RoomDirectory::disconnected(Connection& c, Time now) {
    const auto place = seated_.find(&c);
    if (place == seated_.end()) return;
    const Place p = place->second;
    seated_.erase(place);
    rooms_.at(p.room).room->dropped(p.seat, now);
    changed(p.room);
}

void RoomDirectory::forget(Connection& c) {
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
}

const Room* RoomDirectory::room(std::string_view code) const {
    const auto it = byCode_.find(std::string(code));
    return it == byCode_.end() ? nullptr : rooms_.at(it->second).room.get();
}

uint64_t RoomDirectory::newRoom(bool isPublic, int seats, online::Colour colour) {
    std::string code = newCode();
    if (code.empty()) return 0;
    const uint64_t id = nextId_++;
    Entry entry;
    entry.room = std::make_unique<Room>(settings_.room, code, isPublic, seats, colour, seeds_);
    rooms_.emplace(id, std::move(entry));
    byCode_.emplace(std::move(code), id);
    return id;
}

std::string RoomDirectory::newCode() {
    std::uniform_int_distribution<int> pick(kFirstCode, kLastCode);
    for (int tries = 0; tries < 64; ++tries) {
        std::string code = std::to_string(pick(codes_));
        if (!byCode_.count(code)) return code;
    }
    // Nearly every code is in use: the first free one after a random start.
    const int from = pick(codes_) - kFirstCode, count = kLastCode - kFirstCode + 1;
    for (int k = 0; k < count; ++k) {
        std::string code = std::to_string(kFirstCode + (from + k) % count);
        if (!byCode_.count(code)) return code;
    }
    return {};
}

std::string RoomDirectory::newToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    do {
        token.clear();
        for (int w = 0; w < 4; ++w) {
            const uint32_t bits = entropy_();
            for (int k = 0; k < 8; ++k) token += kHex[(bits >> (4 * k)) & 15];
        }
    } while (byToken_.count(token));
    return token;
}

void RoomDirectory::seat(Connection& c, uint64_t id, std::string_view name, std::string_view type, Time now) {
    Entry& entry = rooms_.at(id);
    if (!entry.room->open()) return refuse(c, 0, type, Why::RoomFull);  // the callers see to it: never a seat -1
    std::string token = newToken();
    byToken_.emplace(token, id);
    entry.tokens.push_back(token);
    seated_[&c] = {id, entry.room->sit(name, std::move(token), c, now)};
    changed(id);
}

void RoomDirectory::changed(uint64_t id) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    Entry& entry = it->second;
    const Room& room = *entry.room;
    if (room.ended()) return remove(id);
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
    }
}

void RoomDirectory::remove(uint64_t id) {
    const auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    Entry entry = std::move(it->second);
    rooms_.erase(it);
    const Room& room = *entry.room;
    if (entry.due != Time::max()) schedule_.erase({entry.due, id});
    waiting_[size_t(room.seats())].erase(id);
    byCode_.erase(room.code());
    for (const std::string& token : entry.tokens) byToken_.erase(token);
    for (int s = 0; s < rules::kMaxSeats; ++s)
        if (Connection* c = room.connectionAt(s)) {
            seated_.erase(c);
            c->release("the room has ended");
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

}  // namespace ludo::server
