#pragma once
// The player's place in an online room for the whole run: the connection to
// the game server, what the server said of the room, and the match's events
// waiting for the match screen to show them. Screens come and go; the room
// stays until the player leaves it. Everything the server sends is checked
// here, once, before any screen sees it.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/Protocol.h"
#include "rules/MatchState.h"

namespace rt {
class Runtime;
class SocketConnection;
}  // namespace rt


class OnlineSession {
public:
    // The one session of the run.
    static OnlineSession& get();

    enum class Stage { None, Connecting, Lobby, Playing, Over, Failed };

    struct Start {
        int seats = 0;
        std::vector<int> order;                  // board seat of each turn index
        std::vector<std::string> colours, names; // by turn index
        std::string rules, commit;
    };
    // The whole room as a reconnect or a resync finds it.
    struct Snapshot {
        rules::MatchState match;    // its dice state is not the match's
        online::Phase phase = online::Phase::Wait;
        std::vector<int> pieces;
        int ms = 0;
        std::string history;
    };

    // Opens a private room of `seats` for the player (the room's creator).
    void create(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name);
    // A seat in the room of `code`.
    void join(rt::Runtime& rt, int code, const std::string& name);
    // A seat in a public room of `seats`, or a new one.
    void quick(rt::Runtime& rt, int seats, const std::string& colour, const std::string& name);
    // The creator starts the match; anyone else says they are ready.
    void ready();
    void roll();
    void move(int piece);
    void emote(const std::string& name);
    // Asks for the room as it stands; the events wait for the snapshot.
    void resync();
    // Gives the seat up and closes the connection; the session is empty again.
    void leave();
    // Reads what arrived; takes a dropped match's seat back. Call every frame while in a room.
    void poll(rt::Runtime& rt);

    Stage stage() const { return stage_; }
    bool inRoom() const { return stage_ != Stage::None && stage_ != Stage::Failed; }
    // Why the session failed or why the server refused, for the player.
    const std::string& problem() const { return problem_; }
    // True while a dropped match's connection is being made again.
    bool reconnecting() const { return reconnecting_; }
    const std::string& code() const { return code_; }
    int seat() const { return seat_; }
    bool isCreator() const { return seat_ >= 0 && seat_ == creator_; }
    int lobbySeats() const { return lobbySeats_; }
    const std::vector<online::Player>& players() const { return players_; }
    const Start& started() const { return start_; }
    // The room's look changed (stage, lobby, problem, a reconnect) since the last call.
    bool takeChange() { return std::exchange(changed_, false); }
    // The next event of the match (a turn, roll, move, away, back, emote or
    // the end), in order; false when none waits.
    bool nextEvent(online::ServerEvent& event);
    // A snapshot to rebuild the match from, once; the events after it follow.
    std::optional<Snapshot> takeSnapshot();
    // The turns seen so far, as the over event's history writes them.
    const std::string& history() const { return history_; }
    // The dice of the ended match checked against the commit and the rules:
    // empty when not over yet; "dice verified", or what is wrong.
    const std::string& diceCheck() const { return diceCheck_; }

    // Puts the session back to empty, dropping any connection (tests, a new run).
    void reset();

private:
    void open(rt::Runtime& rt, std::string first);
    void send(const std::string& text);
    void fail(std::string why);
    void handle(const std::string& text);
    // A numbered event of the room, in order or asking for a snapshot.
    void numbered(int n, const online::ServerEvent& event);
    void readSnapshot(const online::RoomView& room);
    void verify(const online::ev::Over& over);

    std::shared_ptr<rt::SocketConnection> connection_;
    std::string url_, first_;
    Stage stage_ = Stage::None;
    std::string problem_, code_, token_;
    int seat_ = -1, creator_ = 0, lobbySeats_ = 0;
    std::vector<online::Player> players_;
    Start start_;
    int lastEvent_ = 0;
    bool awaitingSnapshot_ = false;
    std::deque<online::ServerEvent> events_;
    std::optional<Snapshot> snapshot_;
    std::string history_, diceCheck_;
    int pendingValue_ = 0;
    bool changed_ = false;
    bool reconnecting_ = false;
    double retryAt_ = 0, givesUpAt_ = 0;
};
