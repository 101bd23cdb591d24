#pragma once
// The online match's messages, in one place for the game client and
// ludo-server: the names of their types and of a refusal's reasons, the
// client's messages read and checked once where they arrive, and the
// server's events built and read back as typed values. docs/protocol.md
// tells what each one means.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace online {

inline constexpr int kVersion = 1;
inline constexpr std::size_t kMaxMessageBytes = 4096;
inline constexpr int kMaxNameChars = 16;  // characters (code points), not bytes

// Room codes: five digits while a tenth of them are free, then six, then
// seven, every one a number the join field reads. 99999 and 999999 are left
// out: the game holds 999999 for "no code yet".
struct CodeRange {
    int digits, first, last;
    int count() const { return last - first + 1; }
};
inline constexpr CodeRange kCodeRanges[] = {{5, 10000, 99998}, {6, 100000, 999998}, {7, 1000000, 9999999}};
// A room code of one of those ranges, digits only, without a leading zero.
bool isRoomCode(std::string_view s);

enum class Colour : uint8_t { Blue, Red, Green, Yellow };  // in the order of the board seats 1-4
enum class Emote : uint8_t { Hello, Wow, Oops, Gg, Hurry };
enum class Why : uint8_t {
    Version, NoSuchRoom, RoomFull, Started, NotStarted, NotYourTurn, NotNow, BadPiece, BadToken, AlreadySeated,
    TooFast, TooManyTries, NotCreator, TooFew
};
enum class AwayWhy : uint8_t { Gone, Idle, Left };
enum class Stage : uint8_t { Lobby, Play, Over };
enum class Phase : uint8_t { Roll, Move, Wait };
enum class By : uint8_t { Player, Computer };

// Each value as messages spell it ("BLUE", "hello", "no-such-room", ...).
std::string_view nameOf(Colour);
std::string_view nameOf(Emote);
std::string_view nameOf(Why);
std::string_view nameOf(AwayWhy);
std::string_view nameOf(Stage);
std::string_view nameOf(Phase);
std::string_view nameOf(By);

// A player's name as the room shows it: control characters dropped, blanks
// trimmed, at most kMaxNameChars characters. May come out empty.
std::string cleanName(std::string_view name);

// --- From the client -------------------------------------------------------------

namespace msg {
struct Create {
    static constexpr std::string_view kType = "create";
    int seats = 4;
    Colour colour = Colour::Blue;
    std::string name;  // cleaned as read
    bool operator==(const Create&) const = default;
};
struct Join {
    static constexpr std::string_view kType = "join";
    std::string code, name;
    bool operator==(const Join&) const = default;
};
struct Quick {
    static constexpr std::string_view kType = "quick";
    int seats = 4;
    Colour colour = Colour::Blue;
    std::string name;
    bool operator==(const Quick&) const = default;
};
struct Resume {
    static constexpr std::string_view kType = "resume";
    std::string token;
    bool operator==(const Resume&) const = default;
};
struct Ready {
    static constexpr std::string_view kType = "ready";
    bool operator==(const Ready&) const = default;
};
struct Roll {
    static constexpr std::string_view kType = "roll";
    bool operator==(const Roll&) const = default;
};
struct Move {
    static constexpr std::string_view kType = "move";
    int piece = 0;
    bool operator==(const Move&) const = default;
};
struct Emote {
    static constexpr std::string_view kType = "emote";
    online::Emote e = online::Emote::Hello;
    bool operator==(const Emote&) const = default;
};
struct Resync {
    static constexpr std::string_view kType = "resync";
    bool operator==(const Resync&) const = default;
};
struct Leave {
    static constexpr std::string_view kType = "leave";
    bool operator==(const Leave&) const = default;
};
}  // namespace msg

using ClientMessage = std::variant<msg::Create, msg::Join, msg::Quick, msg::Resume, msg::Ready, msg::Roll, msg::Move,
                                   msg::Emote, msg::Resync, msg::Leave>;

struct ParseError {
    enum class Kind : uint8_t { Oversize, Malformed, Version } kind = Kind::Malformed;
    std::string type;  // the message's "t", when it named a known type
    std::string what;  // short and plain ASCII: fit for a close frame's reason
};

// One client message, every field checked for its kind and range (other
// fields are ignored). An opening message (create, join, quick, resume)
// whose "v" is a whole number other than kVersion gives Kind::Version.
std::variant<ClientMessage, ParseError> parseClientMessage(std::string_view text);
std::string_view typeOf(const ClientMessage& message);
// The message as a client sends it (the opening ones with "v").
std::string toText(const ClientMessage& message);

// --- From the server ---------------------------------------------------------------

struct LobbyPlayer {
    int seat = 0;
    std::string name;
    bool ready = false;
    bool operator==(const LobbyPlayer&) const = default;
};
struct Player {
    int seat = 0;
    std::string name;
    bool ready = false, here = true, computer = false;
    bool operator==(const Player&) const = default;
};
// The whole room at one moment: a welcome's and a snapshot's "snapshot".
struct RoomView {
    Stage stage = Stage::Lobby;
    int seats = 2, creator = 0;
    std::vector<Player> players;
    std::vector<Colour> colours;  // by turn index
    std::vector<int> order;       // the board seat of each turn index
    std::string commit;           // empty in the lobby
    std::string match;            // the rules' match line, the dice masked; empty in the lobby
    Phase phase = Phase::Wait;
    std::vector<int> pieces;      // the pieces the seat to move may choose from (phase move)
    int ms = 0;                   // left of the deadline of phase roll or move
    std::string history;
    std::vector<int> ranking;
    std::string seed;             // once the match is over
    bool operator==(const RoomView&) const = default;
};
struct Captured {
    int seat = 0, piece = 0;
    bool operator==(const Captured&) const = default;
};

namespace ev {
struct Welcome {
    static constexpr std::string_view kType = "welcome";
    int at = 0, v = kVersion, seat = 0;
    std::string token, code;
    bool isPublic = false;
    RoomView snapshot;
    bool operator==(const Welcome&) const = default;
};
struct Lobby {
    static constexpr std::string_view kType = "lobby";
    int n = 1, seats = 2, creator = 0;
    std::vector<LobbyPlayer> players;
    bool operator==(const Lobby&) const = default;
};
struct Start {
    static constexpr std::string_view kType = "start";
    int n = 1, seats = 2;
    std::vector<int> order;
    std::vector<Colour> colours;
    std::vector<std::string> names;
    std::string rules, commit;
    bool operator==(const Start&) const = default;
};
struct Turn {
    static constexpr std::string_view kType = "turn";
    int n = 1, seat = 0, ms = 0;
    bool operator==(const Turn&) const = default;
};
struct Rolled {
    static constexpr std::string_view kType = "rolled";
    int n = 1, seat = 0, value = 1;
    std::vector<int> pieces;
    int ms = 0;
    bool operator==(const Rolled&) const = default;
};
struct Moved {
    static constexpr std::string_view kType = "moved";
    int n = 1, seat = 0, piece = -1, from = -1, to = -1;
    std::optional<Captured> captured;
    bool finished = false, again = false;
    By by = By::Player;
    bool operator==(const Moved&) const = default;
};
struct Away {
    static constexpr std::string_view kType = "away";
    int n = 1, seat = 0;
    AwayWhy why = AwayWhy::Gone;
    bool forGood = false;
    bool operator==(const Away&) const = default;
};
struct Back {
    static constexpr std::string_view kType = "back";
    int n = 1, seat = 0;
    bool operator==(const Back&) const = default;
};
struct Emote {
    static constexpr std::string_view kType = "emote";
    int n = 1, seat = 0;
    online::Emote e = online::Emote::Hello;
    bool operator==(const Emote&) const = default;
};
struct Over {
    static constexpr std::string_view kType = "over";
    int n = 1;
    std::vector<int> ranking;
    std::string seed, history;
    bool operator==(const Over&) const = default;
};
struct Snapshot {
    static constexpr std::string_view kType = "snapshot";
    int at = 0;
    RoomView snapshot;
    bool operator==(const Snapshot&) const = default;
};
struct Rejected {
    static constexpr std::string_view kType = "rejected";
    int at = 0;
    std::string of;
    Why why = Why::NotNow;
    bool operator==(const Rejected&) const = default;
};
}  // namespace ev

using ServerEvent = std::variant<ev::Welcome, ev::Lobby, ev::Start, ev::Turn, ev::Rolled, ev::Moved, ev::Away, ev::Back,
                                 ev::Emote, ev::Over, ev::Snapshot, ev::Rejected>;

std::string toText(const ServerEvent& event);
// One server event, every field checked for its kind and range; nothing for
// any other text, with `why` (if given) saying what was wrong.
std::optional<ServerEvent> parseServerEvent(std::string_view text, std::string* why = nullptr);
std::string_view typeOf(const ServerEvent& event);

}  // namespace online
