#pragma once
// Every live room of this process, and who sits where: rooms by code and by
// id, public rooms waiting for players by seat count, connections to their
// seats, and the limit on guessing codes. Its clock is handed in, like a
// room's; the server calls tick() often, and only the rooms with something
// due are visited.
//
// Alone, the directory is every room there is. Shared (share()), it is this
// process's part of rooms kept in Redis: new codes are claimed there, each
// room's snapshot is written after its events, a client asking for a room
// another process runs is forwarded to it (its messages go there and the
// room's events come back, through Redis), and a room whose process died is
// taken over when one of its players comes back.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Room.h"
#include "SharedStore.h"

namespace ludo::server {

struct DirectorySettings {
    RoomSettings room;
    int joinTries = 10;              // failed joins by code an address may make in one window
    Millis joinWindow{60000};
    std::size_t maxGuessers = 100000;  // addresses remembered for that limit; beyond, joins by code wait
    Millis storeWait{30000};         // a new room may wait this long for the shared store
    Millis retry{250};               // how often a request waiting for the store is tried again
    Millis routeCheck{1000};         // how often the rooms of forwarded clients are looked up again
};

// What the directory did, for the metrics.
struct DirectoryCounts {
    uint64_t events = 0;       // events the rooms here sent
    uint64_t rejected = 0;     // client messages refused
    uint64_t forwarded = 0;    // client messages sent to the process running their room
    uint64_t restored = 0;     // rooms taken over from their snapshots
};

class RoomDirectory : public StoreListener {
public:
    // `seeds` draws each match's secret seed; by default 32 bytes from the kernel's generator.
    explicit RoomDirectory(const DirectorySettings& settings = {}, std::function<rules::Seed()> seeds = {});
    ~RoomDirectory() override;
    RoomDirectory(const RoomDirectory&) = delete;
    RoomDirectory& operator=(const RoomDirectory&) = delete;

    // Keeps the rooms in `store` from now on, and starts it (before any
    // connection; the directory is the store's listener).
    void share(std::unique_ptr<SharedStore> store);
    // The shared store, if any.
    const SharedStore* store() const { return shared_.get(); }

    // One checked message of connection `c`, whose peer is at `address`.
    void handle(Connection& c, std::string_view address, const online::ClientMessage& m, Time now);
    // Refuses a message for a reason of the connection's own (too-fast, version).
    void reject(Connection& c, std::string_view of, online::Why why);
    // The connection is gone: its room hears of it.
    void disconnected(Connection& c, Time now);
    // The connection goes without a word to anyone (the server is shutting down).
    void forget(Connection& c);
    void tick(Time now);
    // When tick next has something to do; Time::max() for nothing.
    Time due() const;

    std::size_t rooms() const { return rooms_.size(); }
    // Connections forwarded to rooms of other processes.
    std::size_t forwarded() const { return forwarded_.size(); }
    const DirectoryCounts& counts() const { return counts_; }
    // The live room of `code`, if any.
    const Room* room(std::string_view code) const;

    // StoreListener
    void lost(const std::string& code) override;
    std::string snapshotOf(const std::string& code) override;
    void routed(std::string_view message) override;
    void unheard(const std::string& to, const std::vector<uint64_t>& serials) override;

private:
    class Remote;
    struct Place {
        uint64_t room = 0;
        int seat = -1;
    };
    struct Entry {
        std::unique_ptr<Room> room;
        Time due = Time::max();  // its place in schedule_
        int saved = -1;          // the last event written to the store
    };
    // A client of this process sitting in a room another process runs.
    struct Forward {
        std::string holder, code;
        uint64_t serial = 0;
    };
    // A request that waits for the shared store.
    struct Waiting {
        Connection* c = nullptr;
        uint64_t serial = 0;
        std::string address;
        online::ClientMessage m;
        Time at, until;
    };

    void open(Connection& c, std::string_view address, const online::ClientMessage& m, Time now, bool here);
    void openShared(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                    Time until);
    void openAt(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                const std::string& code, Time until);
    void createShared(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m,
                      Time until, int tries);
    void later(Connection& c, uint64_t serial, const std::string& address, const online::ClientMessage& m, Time until);
    void forward(Connection& c, uint64_t serial, const std::string& holder, const std::string& code,
                 const std::string& address, const online::ClientMessage& m, Time until);
    bool asking(Connection& c, uint64_t serial) const;
    uint64_t ask(Connection& c);
    void sitIn(Connection& c, uint64_t id, std::string_view name, std::string_view type, Time now);
    uint64_t newRoom(bool isPublic, int seats, online::Colour colour, std::string code = {});
    uint64_t adopt(std::unique_ptr<Room> room);
    std::string newCode(int& digits);
    std::string newToken(const std::string& code);
    void changed(uint64_t id);
    void remove(uint64_t id, bool keepStored = false);
    bool guessing(std::string_view address, Time now);
    void missedGuess(std::string_view address, Time now);
    void refuse(Connection& c, int at, std::string_view of, online::Why why);
    void settle(Connection& c);
    void remoteGone(const std::pair<std::string, uint64_t>& key);
    void dropRemote(const std::pair<std::string, uint64_t>& key);
    void checkRoutes();
    void releaseForwarded(const std::string& code, std::string_view why);
    uint64_t idOf(const std::string& code) const;

    DirectorySettings settings_;
    std::function<rules::Seed()> seeds_;
    std::unique_ptr<SharedStore> shared_;
    // The kernel's generator, read through one open file: the library's
    // default source retries the CPU's seed instruction, a tenth of the
    // server's time in a rush of joins.
    std::random_device entropy_{"/dev/urandom"};
    std::mt19937 codes_;
    uint64_t nextId_ = 1, nextSerial_ = 1;
    std::unordered_map<uint64_t, Entry> rooms_;
    std::unordered_map<std::string, uint64_t> byCode_;
    std::set<std::string> claiming_;  // codes asked of the shared store for rooms not made yet
    std::array<int, 8> codesHere_{};  // live codes here by their digits
    std::unordered_map<Connection*, Place> seated_;
    std::array<std::set<uint64_t>, rules::kMaxSeats + 1> waiting_;  // open public rooms by seat count, oldest first
    std::set<std::pair<Time, uint64_t>> schedule_;
    struct Tries {
        Time since;
        int count = 0;
    };
    std::unordered_map<std::string, Tries> guesses_;
    Time swept_{}, routesChecked_{};

    // Shared rooms only.
    std::unordered_map<Connection*, uint64_t> asking_;  // waiting for the store's answer, by the ask's serial
    std::vector<Waiting> later_;
    std::unordered_map<Connection*, Forward> forwarded_;
    std::unordered_map<uint64_t, Connection*> bySerial_;
    std::map<std::pair<std::string, uint64_t>, std::unique_ptr<Remote>> remote_;
    std::vector<std::unique_ptr<Remote>> released_;
    DirectoryCounts counts_;
    // Answers of the store that come after the directory has gone find this false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo::server
