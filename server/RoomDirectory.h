#pragma once
// Every live room of the server, and who sits where: rooms by code and by
// id, public rooms waiting for players by seat count, tokens to their seats,
// and the limit on guessing codes. Its clock is handed in, like a room's; the
// server calls tick() often, and only the rooms with something due are visited.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Room.h"

namespace ludo::server {

struct DirectorySettings {
    RoomSettings room;
    int joinTries = 10;              // failed joins by code an address may make in one window
    Millis joinWindow{60000};
    std::size_t maxGuessers = 100000;  // addresses remembered for that limit; beyond, joins by code wait
};

class RoomDirectory {
public:
    // `seeds` draws each match's secret seed; by default 32 bytes from the kernel's generator.
    explicit RoomDirectory(const DirectorySettings& settings = {}, std::function<rules::Seed()> seeds = {});
    ~RoomDirectory();
    RoomDirectory(const RoomDirectory&) = delete;
    RoomDirectory& operator=(const RoomDirectory&) = delete;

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
    Time due() const { return schedule_.empty() ? Time::max() : schedule_.begin()->first; }

    std::size_t rooms() const { return rooms_.size(); }
    // The live room of `code`, if any.
    const Room* room(std::string_view code) const;

private:
    struct Place {
        uint64_t room = 0;
        int seat = -1;
    };
    struct Entry {
        std::unique_ptr<Room> room;
        std::vector<std::string> tokens;  // every token given in it
        Time due = Time::max();           // its place in schedule_
    };

    uint64_t newRoom(bool isPublic, int seats, online::Colour colour);
    std::string newCode();
    std::string newToken();
    void seat(Connection& c, uint64_t id, std::string_view name, std::string_view type, Time now);
    void changed(uint64_t id);
    void remove(uint64_t id);
    bool guessing(std::string_view address, Time now);
    void missedGuess(std::string_view address, Time now);
    void refuse(Connection& c, int at, std::string_view of, online::Why why);

    DirectorySettings settings_;
    std::function<rules::Seed()> seeds_;
    // The kernel's generator, read through one open file: the library's
    // default source retries the CPU's seed instruction, a tenth of the
    // server's time in a rush of joins.
    std::random_device entropy_{"/dev/urandom"};
    std::mt19937 codes_;
    uint64_t nextId_ = 1;
    std::unordered_map<uint64_t, Entry> rooms_;
    std::unordered_map<std::string, uint64_t> byCode_;
    std::unordered_map<std::string, uint64_t> byToken_;
    std::unordered_map<Connection*, Place> seated_;
    std::array<std::set<uint64_t>, rules::kMaxSeats + 1> waiting_;  // open public rooms by seat count, oldest first
    std::set<std::pair<Time, uint64_t>> schedule_;
    struct Tries {
        Time since;
        int count = 0;
    };
    std::unordered_map<std::string, Tries> guesses_;
    Time swept_{};
};

}  // namespace ludo::server
