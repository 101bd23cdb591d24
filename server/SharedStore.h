#pragma once
// Rooms kept in Redis beside this process, so that any number of server
// processes serve one set of rooms: room codes claimed atomically, each
// room's snapshot written after its events, the lease of the process that
// runs the room (renewed well inside its lifetime, so that another process
// may take a room whose process died), the quick-match rooms waiting for
// players, and the routes between processes (Redis pub/sub: a client may be
// connected to one process and sit in a room another runs).
//
// Every key of a room carries the room's code as its hash tag
// (ludo:{12345}:lease, ludo:{12345}:room) and every script touches one room's
// keys only, so the same data may move to a Redis Cluster. The code counts
// and the quick-match lists are keys of their own, changed by single commands.
//
// While Redis is away the rooms held here go on; their latest state is
// written again, and their leases taken again, once it is back. New rooms
// wait until every process has had the time to do so.
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "online/Protocol.h"
#include "redis/RedisClient.h"

namespace ludo::server {

struct StoreSettings {
    redis::Options redis;
    std::chrono::milliseconds lease{5000};      // a room nobody renews is free for another process after this
    std::chrono::milliseconds renew{1500};      // how often the leases of the rooms held here are renewed
    std::chrono::milliseconds life{600000};     // a room's keys outlive their last renewal by this
    std::chrono::milliseconds settle{3000};     // after Redis comes back, new rooms wait this long
};

// What the store tells the rooms of this process.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    // Another process holds `code` now: the room here must let its players go.
    virtual void lost(const std::string& code) = 0;
    // The snapshot of a room held here, to be written again (Redis lost it).
    virtual std::string snapshotOf(const std::string& code) = 0;
    // A message from another process on the route to this one.
    virtual void routed(std::string_view message) = 0;
    // Events for these connections of process `to` found nobody listening there: it is gone.
    virtual void unheard(const std::string& to, const std::vector<uint64_t>& serials) = 0;
};

class SharedStore {
public:
    enum class Claim { Won, Taken, Down };
    struct Where {
        enum class Kind {
            Missing,  // no such room
            Held,     // run by `holder`
            Taken,    // its lease had lapsed: this process holds it now, from `snapshot`
            Lapsed,   // its lease has lapsed and nobody holds it (not taken: asked without take)
            Down,     // Redis cannot be asked
        } kind = Kind::Missing;
        std::string holder, snapshot;
    };

    SharedStore(boost::asio::io_context& io, const StoreSettings& settings, StoreListener& listener);
    ~SharedStore();
    SharedStore(const SharedStore&) = delete;
    SharedStore& operator=(const SharedStore&) = delete;

    void start();
    // This process's name among the others (random, new at every start).
    const std::string& self() const { return self_; }
    // Redis is up and every process has had the time to write its rooms again.
    bool ready() const;
    bool connected() const;

    // Claims `code` for a new room held here, with its first snapshot.
    void claim(const std::string& code, std::string snapshot, std::function<void(Claim)> done);
    // The room's state after its latest events; written in order, and again after Redis comes back.
    void save(const std::string& code, std::string snapshot);
    // The room held here has ended: its keys go.
    void drop(const std::string& code);
    // Lets a room go without touching its keys (another process holds it).
    void release(const std::string& code);
    // Where `code` runs; with `take`, a room whose lease has lapsed becomes this process's.
    void locate(const std::string& code, bool take, std::function<void(Where)> done);

    // Codes of `digits` digits in use in every process, as last counted (every renewal).
    int inUse(int digits) const;
    // Quick-match rooms of `seats` seats waiting for players, oldest first.
    void offer(int seats, const std::string& code);
    void withdraw(int seats, const std::string& code);
    void firstOffer(int seats, std::function<void(std::optional<std::string>)> done);

    // Whether a message on a route reached its process.
    enum class Delivery { Heard, Nobody /* nobody listens there: the process is gone */, Down /* Redis is away */ };
    // Sends `message` to process `to`, after the events queued for it.
    void send(const std::string& to, std::string message, std::function<void(Delivery)> done = {});
    // Queues an event for connection `serial` of process `to`: every event
    // queued while the io_context runs one handler goes in one message.
    void deliver(const std::string& to, uint64_t serial, const std::shared_ptr<const std::string>& text);

    // Rooms held here, takeovers won, snapshots written: for the metrics.
    std::size_t held() const { return held_.size(); }
    uint64_t takeovers() const { return takeovers_; }
    uint64_t writes() const { return writes_; }
    std::size_t pending() const;

private:
    struct Held {
        int digits = 5;
        bool rewrite = false;  // to be written again once Redis is back
        bool held = false;     // its lease renewed by a write since the last renewal
        int offeredSeats = 0;   // the quick-match list it waits in, if any
    };
    void flush();
    void flush(const std::string& to);
    void renewAll();
    void hold(const std::string& code, std::optional<std::string> snapshot);
    void count();
    void up();
    static std::string lease(const std::string& code);
    static std::string room(const std::string& code);
    std::string wallMs(std::chrono::milliseconds ahead) const;

    boost::asio::io_context& io_;
    StoreSettings settings_;
    StoreListener& listener_;
    std::string self_;
    std::unique_ptr<redis::RedisClient> redis_;
    boost::asio::steady_timer renewer_;
    std::chrono::steady_clock::time_point settledAt_{};
    std::unordered_map<std::string, Held> held_;
    std::array<int, 8> inUse_{};
    struct Outbox {
        std::string body;
        std::vector<uint64_t> serials;
    };
    std::map<std::string, Outbox> outbox_;  // events for other processes, by process
    bool flushing_ = false;                 // a flush is posted
    uint64_t takeovers_ = 0, writes_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo::server
