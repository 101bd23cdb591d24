#include "SharedStore.h"

#include <boost/asio/post.hpp>

#include <chrono>
#include <fstream>
#include <random>

namespace ludo::server {

using redis::Reply;
using redis::Script;

namespace {

// The room's lease and snapshot, kept together: the lease is renewed (or
// taken back, when it lapsed while nobody else wanted the room) unless
// another process holds it; with a snapshot, that is written too.
// 1: held; 0: another process holds the room; 2: Redis has lost the room
// (it restarted empty), so the caller writes it again.
const Script& holdScript() {
    static const Script s(R"(
local h = redis.call('GET', KEYS[1])
if h and h ~= ARGV[1] then return 0 end
if #ARGV < 4 and redis.call('EXISTS', KEYS[2]) == 0 then
  redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
  return 2
end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
if #ARGV >= 4 then redis.call('SET', KEYS[2], ARGV[4], 'PX', ARGV[3]) else redis.call('PEXPIRE', KEYS[2], ARGV[3]) end
return 1
)");
    return s;
}

// A new room's code: free when neither its lease nor its snapshot exists.
const Script& claimScript() {
    static const Script s(R"(
if redis.call('EXISTS', KEYS[1]) == 1 or redis.call('EXISTS', KEYS[2]) == 1 then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
redis.call('SET', KEYS[2], ARGV[4], 'PX', ARGV[3])
return 1
)");
    return s;
}

// Who runs the room: {1, holder}; {2, snapshot} when its lease had lapsed and
// this process has taken it; {3} lapsed and not taken; {4} this process holds
// it (taken a moment ago for another of its players); {0} no such room.
const Script& locateScript() {
    static const Script s(R"(
local h = redis.call('GET', KEYS[1])
if h and h ~= ARGV[1] then return {1, h} end
if h then return {4} end
local snapshot = redis.call('GET', KEYS[2])
if not snapshot then return {0} end
if ARGV[3] ~= '1' then return {3} end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return {2, snapshot}
)");
    return s;
}

// The room's keys go, if this process still holds it.
const Script& dropScript() {
    static const Script s(R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1], KEYS[2]) return 1 end
return 0
)");
    return s;
}

std::string codesKey(int digits) { return "ludo:codes:" + std::to_string(digits); }
std::string quickKey(int seats) { return "ludo:quick:" + std::to_string(seats); }
std::string routeOf(const std::string& process) { return "ludo:to:" + process; }

std::string randomName() {
    std::random_device entropy{"/dev/urandom"};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (int w = 0; w < 4; ++w) {
        const uint32_t bits = entropy();
        for (int k = 0; k < 8; ++k) name += kHex[(bits >> (4 * k)) & 15];
    }
    return name;
}

}  // namespace

SharedStore::SharedStore(boost::asio::io_context& io, const StoreSettings& settings, StoreListener& listener)
    : io_(io), settings_(settings), listener_(listener), self_(randomName()),
      redis_(std::make_unique<redis::RedisClient>(io, settings.redis)), renewer_(io) {}

SharedStore::~SharedStore() {
    *alive_ = false;
    renewer_.cancel();
}

void SharedStore::start() {
    redis_->onUp([this] { up(); });
    redis_->subscribe(routeOf(self_), [this](std::string_view message) { listener_.routed(message); });
    redis_->start();
    renewAll();
}

bool SharedStore::connected() const { return redis_->connected(); }

bool SharedStore::ready() const { return redis_->connected() && std::chrono::steady_clock::now() >= settledAt_; }

std::size_t SharedStore::pending() const { return redis_->pending(); }

std::string SharedStore::lease(const std::string& code) { return "ludo:{" + code + "}:lease"; }
std::string SharedStore::room(const std::string& code) { return "ludo:{" + code + "}:room"; }

std::string SharedStore::wallMs(std::chrono::milliseconds ahead) const {
    const auto at = std::chrono::system_clock::now() + ahead;
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

void SharedStore::up() {
    // Every process writes its rooms again as it sees Redis back; new rooms
    // wait meanwhile, so that none takes a code a live room has not yet
    // written back into a Redis that restarted empty.
    settledAt_ = std::chrono::steady_clock::now() + settings_.settle;
    for (auto& [code, h] : held_) h.rewrite = true;
    renewAll();
}

void SharedStore::claim(const std::string& code, std::string snapshot, std::function<void(Claim)> done) {
    if (!ready()) {
        boost::asio::post(io_, [done = std::move(done)] { done(Claim::Down); });
        return;
    }
    const int digits = int(code.size());
    redis_->script(claimScript(), {lease(code), room(code)},
                   {self_, std::to_string(settings_.lease.count()), std::to_string(settings_.life.count()), std::move(snapshot)},
                   [this, alive = alive_, code, digits, done = std::move(done)](const Reply& r) {
                       if (!*alive) return;
                       if (!r.ok()) return done(Claim::Down);
                       if (r.integer != 1) return done(Claim::Taken);
                       held_[code].digits = digits;
                       ++inUse_[size_t(digits)];
                       redis_->command({"ZADD", codesKey(digits), wallMs(settings_.life), code});
                       done(Claim::Won);
                   });
}

void SharedStore::save(const std::string& code, std::string snapshot) {
    const auto it = held_.find(code);
    if (it == held_.end()) return;
    if (!redis_->connected()) {
        it->second.rewrite = true;
        return;
    }
    it->second.rewrite = false;
    it->second.held = true;
    hold(code, std::move(snapshot));
}

void SharedStore::hold(const std::string& code, std::optional<std::string> snapshot) {
    std::vector<std::string> args{self_, std::to_string(settings_.lease.count()), std::to_string(settings_.life.count())};
    const bool writing = snapshot.has_value();
    if (writing) {
        args.push_back(std::move(*snapshot));
        ++writes_;
    }
    redis_->script(holdScript(), {lease(code), room(code)}, std::move(args), [this, alive = alive_, code, writing](const Reply& r) {
        if (!*alive) return;
        const auto it = held_.find(code);
        if (it == held_.end()) return;
        if (!r.ok()) {
            // Redis went away meanwhile: the latest state goes again once it is back.
            if (writing) it->second.rewrite = true;
            return;
        }
        if (r.integer == 0) {
            held_.erase(it);
            listener_.lost(code);
        } else if (r.integer == 2) {
            save(code, listener_.snapshotOf(code));
        }
    });
}

void SharedStore::drop(const std::string& code) {
    const auto it = held_.find(code);
    if (it == held_.end()) return;
    const Held h = it->second;
    held_.erase(it);
    if (h.offeredSeats) redis_->command({"ZREM", quickKey(h.offeredSeats), code});
    redis_->command({"ZREM", codesKey(h.digits), code});
    redis_->script(dropScript(), {lease(code), room(code)}, {self_});
}

void SharedStore::release(const std::string& code) { held_.erase(code); }

void SharedStore::locate(const std::string& code, bool take, std::function<void(Where)> done) {
    redis_->script(locateScript(), {lease(code), room(code)}, {self_, std::to_string(settings_.lease.count()), take ? "1" : "0"},
                   [this, alive = alive_, code, done = std::move(done)](const Reply& r) {
                       if (!*alive) return;
                       Where w;
                       if (!r.ok() || r.type != Reply::Type::Array || r.elements.empty()) {
                           w.kind = Where::Kind::Down;
                           return done(std::move(w));
                       }
                       const long long kind = r.elements[0].integer;
                       if (kind == 1 && r.elements.size() == 2) {
                           w.kind = Where::Kind::Held;
                           w.holder = r.elements[1].text;
                       } else if (kind == 2 && r.elements.size() == 2) {
                           w.kind = Where::Kind::Taken;
                           w.snapshot = r.elements[1].text;
                           held_[code].digits = int(code.size());
                           ++takeovers_;
                       } else if (kind == 3) {
                           w.kind = Where::Kind::Lapsed;
                       } else if (kind == 4) {
                           w.kind = Where::Kind::Held;
                           w.holder = self_;
                       }
                       done(std::move(w));
                   });
}

int SharedStore::inUse(int digits) const {
    return digits >= 0 && digits < int(inUse_.size()) ? inUse_[size_t(digits)] : 0;
}

void SharedStore::offer(int seats, const std::string& code) {
    const auto it = held_.find(code);
    if (it == held_.end() || it->second.offeredSeats == seats) return;
    it->second.offeredSeats = seats;
    redis_->command({"ZADD", quickKey(seats), wallMs({}), code});
}

void SharedStore::withdraw(int seats, const std::string& code) {
    const auto it = held_.find(code);
    if (it != held_.end()) {
        if (it->second.offeredSeats != seats) return;
        it->second.offeredSeats = 0;
    }
    redis_->command({"ZREM", quickKey(seats), code});
}

void SharedStore::firstOffer(int seats, std::function<void(std::optional<std::string>)> done) {
    redis_->command({"ZRANGE", quickKey(seats), "0", "0"}, [alive = alive_, done = std::move(done)](const Reply& r) {
        if (!*alive) return;
        if (r.type == Reply::Type::Array && !r.elements.empty()) return done(r.elements[0].text);
        done(std::nullopt);
    });
}

void SharedStore::deliver(const std::string& to, uint64_t serial, const std::shared_ptr<const std::string>& text) {
    Outbox& box = outbox_[to];
    if (box.body.empty()) box.body = "o\n" + self_ + "\n0\n";
    box.body += std::to_string(serial);
    box.body += ' ';
    box.body += *text;  // one line: the protocol's texts hold no raw newline
    box.body += '\n';
    box.serials.push_back(serial);
    if (!flushing_) {
        flushing_ = true;
        boost::asio::post(io_, [this, alive = alive_] {
            if (*alive) flush();
        });
    }
}

void SharedStore::flush() {
    flushing_ = false;
    while (!outbox_.empty()) flush(std::string(outbox_.begin()->first));  // a copy: the entry goes
}

void SharedStore::flush(const std::string& to) {
    const auto it = outbox_.find(to);
    if (it == outbox_.end()) return;
    Outbox box = std::move(it->second);
    outbox_.erase(it);
    redis_->command({"PUBLISH", routeOf(to), std::move(box.body)},
                    [this, alive = alive_, to, serials = std::move(box.serials)](const Reply& r) {
                        // While Redis is away they stay: they hear again once it is back.
                        if (*alive && r.ok() && r.integer == 0) listener_.unheard(to, serials);
                    });
}

void SharedStore::send(const std::string& to, std::string message, std::function<void(Delivery)> done) {
    flush(to);
    redis_->command({"PUBLISH", routeOf(to), std::move(message)}, [alive = alive_, done = std::move(done)](const Reply& r) {
        if (*alive && done) done(!r.ok() ? Delivery::Down : r.integer > 0 ? Delivery::Heard : Delivery::Nobody);
    });
}

void SharedStore::renewAll() {
    renewer_.expires_after(settings_.renew);
    renewer_.async_wait([this, alive = alive_](const boost::system::error_code& ec) {
        if (ec || !*alive) return;
        renewAll();
    });
    if (!redis_->connected()) return;
    // Each room's lease, and the room written again where Redis lost it.
    std::vector<std::string> codes;
    codes.reserve(held_.size());
    for (const auto& entry : held_) codes.push_back(entry.first);
    std::map<int, std::vector<std::string>> byDigits;
    std::map<int, std::vector<std::string>> offered;
    const std::string until = wallMs(settings_.life);
    for (const std::string& code : codes) {
        Held& h = held_.at(code);
        if (h.rewrite) {
            h.rewrite = false;
            hold(code, listener_.snapshotOf(code));
        } else if (!h.held) {
            // A room written since the last round has had its lease renewed with it.
            hold(code, std::nullopt);
        }
        h.held = false;
        auto& zadd = byDigits[h.digits];
        zadd.push_back(until);
        zadd.push_back(code);
        if (h.offeredSeats) offered[h.offeredSeats].push_back(code);
    }
    // The counts of codes in use: each holder keeps its codes' entries fresh;
    // those of rooms whose process died fall out when their time passes.
    for (auto& [digits, members] : byDigits) {
        std::vector<std::string> args{"ZADD", codesKey(digits)};
        args.insert(args.end(), members.begin(), members.end());
        redis_->command(std::move(args));
    }
    for (auto& [seats, list] : offered) {
        std::vector<std::string> args{"ZADD", quickKey(seats), "NX"};
        for (const std::string& code : list) {
            args.push_back(wallMs({}));
            args.push_back(code);
        }
        redis_->command(std::move(args));
    }
    count();
}

void SharedStore::count() {
    const std::string now = wallMs({});
    for (const online::CodeRange& r : online::kCodeRanges) {
        redis_->command({"ZREMRANGEBYSCORE", codesKey(r.digits), "-inf", now});
        redis_->command({"ZCARD", codesKey(r.digits)}, [this, alive = alive_, digits = r.digits](const Reply& reply) {
            if (*alive && reply.type == Reply::Type::Integer) inUse_[size_t(digits)] = int(reply.integer);
        });
    }
}

}  // namespace ludo::server
