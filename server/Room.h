#pragma once
// One room of online play: its lobby, its seats and their tokens, and its
// match, played on the rules with the turn's deadlines, the computer for
// seats whose players are away, and the history that proves the dice. No
// sockets and no clock of its own: the time is handed in, and events go to
// the seats' connections, numbered without a gap. The whole room goes to
// one line of text and back, so that another process can carry it on.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "online/Protocol.h"
#include "rules/FairDice.h"
#include "rules/Rules.h"

namespace ludo::server {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;
using Millis = std::chrono::milliseconds;
// Deadlines leave the process as wall-clock time: another machine's steady clock means nothing here.
using WallTime = std::chrono::system_clock::time_point;

// Where a room's messages go: one client's connection.
class Connection {
public:
    virtual ~Connection() = default;
    // One message; one text is shared by every seat it goes to.
    virtual void deliver(const std::shared_ptr<const std::string>& text) = 0;
    // The room has let go of this connection: it ended, or another
    // connection took the seat. Nothing more comes.
    virtual void release(std::string_view why) = 0;
    // As release, but the room goes on elsewhere (another server process):
    // the client is to come back with its token.
    virtual void moved(std::string_view why) { release(why); }
};

struct RoomSettings {
    Millis turn{15000};          // to roll, and to pick a piece
    Millis away{60000};          // a dropped seat's player may come back within it
    Millis showBase{1000};       // the clients show a move in this
    Millis showStep{250};        // plus this for each square it walks
    Millis computerMove{1000};   // the computer moves this long after its roll
    Millis linger{60000};        // the room stays after its match is over
    int missedLimit = 3;         // missed turns in a row before the computer takes the seat for good
};

class Room {
public:
    Room(const RoomSettings& settings, std::string code, bool isPublic, int seats, online::Colour colour,
         std::function<rules::Seed()> seeds);

    const std::string& code() const { return code_; }
    bool isPublic() const { return public_; }
    int seats() const { return seats_; }
    online::Stage stage() const { return stage_; }
    // In the lobby with a seat free.
    bool open() const;
    // Nobody is left, or the match is long over: the directory forgets the room.
    bool ended() const { return ended_; }
    int lastEvent() const { return n_; }
    // The connection on `seat`, if any.
    Connection* connectionAt(int seat) const;

    // The room as one line of JSON, the dice's state and the seats' token
    // hashes in it: for our own store, never for a client. Deadlines as
    // wall-clock milliseconds, by the pair now/wallNow.
    std::string snapshot(Time now, WallTime wallNow) const;
    // The room of a snapshot line, every field checked (the history replayed
    // on the seed's dice to the match); nullptr with `error` saying what is
    // wrong. It has no connections: every seat its player held is away from
    // `now`, with an away event each, and when it is that seat's roll or
    // choice the computer takes it (due() is then `now`: the next tick plays it).
    static std::unique_ptr<Room> restore(const RoomSettings& settings, std::string_view text, Time now, WallTime wallNow,
                                         std::function<rules::Seed()> seeds, std::string& error);

    // A new player takes the lowest free seat (the caller checked open()) and
    // is welcomed; a public room that fills starts at once. Returns the seat.
    // The room keeps only the token's hash; the welcome carries the token.
    int sit(std::string_view name, std::string token, Connection& c, Time now);
    // The seat `token` holds now; -1 when it holds none.
    int seatOfToken(std::string_view token) const;
    // The seat's player is back on `c` with `token`, the seat's (the caller
    // let any other connection go and checked the token).
    void resume(int seat, std::string_view token, Connection& c, Time now);
    // A message of the seat's connection other than the opening ones; the
    // reason when it did nothing.
    std::optional<online::Why> handle(int seat, const online::ClientMessage& m, Time now);
    // The seat's connection dropped: the computer plays it while it is away.
    void dropped(int seat, Time now);
    // The seat's connection goes with the server: nothing is sent.
    void forget(int seat);

    void tick(Time now);
    // When tick next has something to do; Time::max() for nothing.
    Time due() const;

    online::RoomView view(Time now) const;
    const rules::MatchState& match() const { return match_; }

private:
    enum class Control : uint8_t { Player, Away /* the computer, until the player is back */, Computer };
    enum class Step : uint8_t { Lobby, Roll, Move, ComputerRoll, ComputerMove, Over };
    struct Seat {
        bool taken = false;
        std::string name;
        std::string tokenHash;  // SHA-256 of the token in hex: a copy of the room's state gives no seat away
        bool ready = false;
        Connection* connection = nullptr;
        Control control = Control::Player;
        Time awayUntil{};
        int missed = 0;
    };

    template <class Event> void emit(Event e);
    void send(Connection& c, const online::ServerEvent& e) const;
    void emitLobby();
    void freeSeat(int seat);
    void start(Time now);
    void beginTurn(Time now, Millis shown);
    void roll(Time now, online::By by);
    void move(int piece, online::By by, Time now);
    void missed(int seat);
    void takeOver(int seat, Time now);
    void advance(Time now);
    void endIfEmpty();
    int toMove() const { return match_.turn; }

    RoomSettings settings_;
    std::string code_;
    bool public_;
    int seats_;  // the lobby's; the match's may be fewer
    online::Colour colour_;
    std::function<rules::Seed()> seeds_;
    std::array<Seat, rules::kMaxSeats> seat_{};
    int creator_ = 0;
    online::Stage stage_ = online::Stage::Lobby;
    Step step_ = Step::Lobby;
    Time stepDue_ = Time::max();
    Time overAt_{};
    bool ended_ = false;
    int n_ = 0;

    rules::MatchState match_;
    rules::Seed seed_;
    std::string commit_, history_;
    rules::Candidates offered_;
};

}  // namespace ludo::server
