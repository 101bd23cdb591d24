/*
 * Turns the messages and events of online play into JSON text and back, checking whatever it
 * reads. A `fields` function for each type lists its keys, members and bounds once, and either a
 * Writer or a Reader is passed through that list, so the two directions cannot drift apart. encode
 * and decode pick a branch by the C++ type and recurse through lists, optionals and nested
 * objects. A parse checks the size, then the JSON, then the "t" key, and readAs finds the
 * variant's type with that name and fills it. The first problem found becomes the error text, and
 * the half-read message is not returned.
 */
#include "online/Protocol.h"

#include <nlohmann/json.hpp>

#include <array>
#include <climits>
#include <span>
#include <type_traits>

namespace online {

bool isRoomCode(std::string_view s) {
    // At most seven digits and nothing else gets through, so std::stoi below can neither throw nor
    // overflow: the largest value is 9999999.
    if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const int code = std::stoi(std::string(s));
    // The length is compared as well as the value because the number loses its leading zeros:
    // "0042" has the value 42 but counts as four digits.
    for (const CodeRange& r : kCodeRanges)
        if (int(s.size()) == r.digits && code >= r.first && code <= r.last) return true;
    return false;
}

namespace {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;  // keeps "t" first, as a person reading a log expects

// Each table is indexed by its enum's value, both ways: nameOf reads entry v, and decode turns the
// index of a matching word into the enum. The order must therefore follow the enumerators, and a
// new enumerator needs its word here. The words are also what goes into the JSON, so changing one
// changes the protocol.
constexpr std::string_view kColours[] = {"BLUE", "RED", "GREEN", "YELLOW"};
constexpr std::string_view kEmotes[] = {"hello", "wow", "oops", "gg", "hurry"};
constexpr std::string_view kWhys[] = {"version",     "no-such-room", "room-full", "started",        "not-started",
                                      "not-your-turn", "not-now",    "bad-piece", "bad-token",      "already-seated",
                                      "too-fast",    "too-many-tries", "not-creator", "too-few"};
constexpr std::string_view kAwayWhys[] = {"gone", "idle", "left"};
constexpr std::string_view kStages[] = {"lobby", "play", "over"};
constexpr std::string_view kPhases[] = {"roll", "move", "wait"};
constexpr std::string_view kBys[] = {"player", "computer"};

// Only the argument's type matters: decode calls these with T{} to find the table of whichever
// enum it is reading.
std::span<const std::string_view> namesOf(Colour) { return kColours; }
std::span<const std::string_view> namesOf(Emote) { return kEmotes; }
std::span<const std::string_view> namesOf(Why) { return kWhys; }
std::span<const std::string_view> namesOf(AwayWhy) { return kAwayWhys; }
std::span<const std::string_view> namesOf(Stage) { return kStages; }
std::span<const std::string_view> namesOf(Phase) { return kPhases; }
std::span<const std::string_view> namesOf(By) { return kBys; }

// The server's messages may be longer than a client's: a snapshot or an
// over of a long match carries its whole history.
constexpr std::size_t kMaxEventBytes = 65536;
constexpr std::size_t kMaxMatchLine = 1024;

// What a text field must look like.
enum class Text : uint8_t {
    Any, RawName /* cleaned as read */, Name, Code, Token, Hex, HexOrEmpty, History, Line, Word
};
// A field's bounds: for numbers (and the numbers of a list) lo..hi, for a
// text its form, for a list its length at most.
struct Check {
    int lo = INT_MIN, hi = INT_MAX;
    Text text = Text::Any;
    // No field list below overrides this, so a list of more than four entries is refused wherever
    // one is read.
    std::size_t most = 4;
};
// Seats count from 0 here, while the `order` lists further down take 1 to 4. An event's number
// starts at 1, but `at` may be 0.
constexpr Check kSeat{0, 3}, kEvent{1, INT_MAX}, kAt{0, INT_MAX}, kMs{0, INT_MAX}, kSquare{-1, 91};

// The length must match exactly and the letters must be lower case: "AB" fails where "ab" passes
// for a count of 2.
bool hexDigits(std::string_view s, std::size_t count) {
    if (s.size() != count) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool textFits(std::string_view s, Text text) {
    switch (text) {
    case Text::Any:
    case Text::RawName: return true;
    // A name fits only if cleaning would leave it unchanged, so " Ann" is refused for its leading
    // blank. This relies on cleanName giving the same result when applied twice.
    case Text::Name: return !s.empty() && cleanName(s) == s;
    case Text::Code: return isRoomCode(s);
    case Text::Token: return hexDigits(s, 32);
    case Text::Hex: return hexDigits(s, 64);
    case Text::HexOrEmpty: return s.empty() || hexDigits(s, 64);
    case Text::History:
        // The text is a run of pairs, a digit 1 to 6 followed by 0 to 3 or a dash: "635-" passes,
        // "70" does not. Refusing an odd length first keeps s[i + 1] inside the text. An empty
        // history passes.
        if (s.size() % 2) return false;
        for (std::size_t i = 0; i < s.size(); i += 2)
            if (s[i] < '1' || s[i] > '6' || !((s[i + 1] >= '0' && s[i + 1] <= '3') || s[i + 1] == '-')) return false;
        return true;
    // An empty line passes too, since there is no character to object to; a Word, by contrast,
    // must have at least one.
    case Text::Line: return s.size() <= kMaxMatchLine && s.find_first_not_of("0123456789 -") == std::string_view::npos;
    case Text::Word:
        return !s.empty() && s.size() <= 32 && s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-.") == std::string_view::npos;
    }
    return false;
}

// --- The fields of each message, for writing and reading alike --------------

template <class F> void fields(msg::Create& m, F& f) { f("seats", m.seats, {2, 4}); f("colour", m.colour); f("name", m.name, {.text = Text::RawName}); }
// Each call gives the JSON key, the member and its Check. Two plain numbers set lo and hi, while
// `.text` alone leaves the number bounds wide open. The message is taken by non-const reference
// because a Reader assigns to it.
template <class F> void fields(msg::Join& m, F& f) { f("code", m.code, {.text = Text::Code}); f("name", m.name, {.text = Text::RawName}); }
template <class F> void fields(msg::Quick& m, F& f) { f("seats", m.seats, {2, 4}); f("colour", m.colour); f("name", m.name, {.text = Text::RawName}); }
template <class F> void fields(msg::Resume& m, F& f) { f("token", m.token, {.text = Text::Token}); }
template <class F> void fields(msg::Move& m, F& f) { f("piece", m.piece, {0, 3}); }
template <class F> void fields(msg::Emote& m, F& f) { f("e", m.e); }
// Lets a message without members go through the same write and read paths; its JSON then holds
// little more than "t".
template <class M, class F> requires std::is_empty_v<M> void fields(M&, F&) {}

// Names in lobby, player and start data must arrive already clean, unlike the raw names in a
// client's messages, which are cleaned on reading.
template <class F> void fields(LobbyPlayer& p, F& f) { f("seat", p.seat, kSeat); f("name", p.name, {.text = Text::Name}); f("ready", p.ready); }
template <class F> void fields(Player& p, F& f) {
    f("seat", p.seat, kSeat); f("name", p.name, {.text = Text::Name}); f("ready", p.ready); f("here", p.here); f("computer", p.computer);
}
template <class F> void fields(Captured& c, F& f) { f("seat", c.seat, kSeat); f("piece", c.piece, {0, 3}); }
// Here `commit` and `seed` may be empty, where Start and Over insist on the full 64 digits.
template <class F> void fields(RoomView& r, F& f) {
    f("stage", r.stage); f("seats", r.seats, {2, 4}); f("creator", r.creator, kSeat); f("players", r.players);
    f("colours", r.colours); f("order", r.order, {1, 4}); f("commit", r.commit, {.text = Text::HexOrEmpty});
    f("match", r.match, {.text = Text::Line}); f("phase", r.phase); f("pieces", r.pieces, {0, 3}); f("ms", r.ms, kMs);
    f("history", r.history, {.text = Text::History}); f("ranking", r.ranking, kSeat); f("seed", r.seed, {.text = Text::HexOrEmpty});
}

template <class F> void fields(ev::Welcome& e, F& f) {
    // Equal bounds accept exactly one version. Events are read without readAs's version check, so
    // this is where a Welcome of another version is refused, as a value out of range.
    f("at", e.at, kAt); f("v", e.v, {kVersion, kVersion}); f("seat", e.seat, kSeat); f("token", e.token, {.text = Text::Token});
    // The key is "public", but that is a C++ keyword, so the member has another name.
    f("code", e.code, {.text = Text::Code}); f("public", e.isPublic); f("snapshot", e.snapshot);
}
template <class F> void fields(ev::Lobby& e, F& f) { f("n", e.n, kEvent); f("seats", e.seats, {2, 4}); f("creator", e.creator, kSeat); f("players", e.players); }
template <class F> void fields(ev::Start& e, F& f) {
    f("n", e.n, kEvent); f("seats", e.seats, {2, 4}); f("order", e.order, {1, 4}); f("colours", e.colours);
    f("names", e.names, {.text = Text::Name}); f("rules", e.rules, {.text = Text::Word}); f("commit", e.commit, {.text = Text::Hex});
}
template <class F> void fields(ev::Turn& e, F& f) { f("n", e.n, kEvent); f("seat", e.seat, kSeat); f("ms", e.ms, kMs); }
template <class F> void fields(ev::Rolled& e, F& f) {
    f("n", e.n, kEvent); f("seat", e.seat, kSeat); f("value", e.value, {1, 6}); f("pieces", e.pieces, {0, 3}); f("ms", e.ms, kMs);
}
// `piece` may be -1 here, while a client's Move accepts only 0 to 3.
template <class F> void fields(ev::Moved& e, F& f) {
    f("n", e.n, kEvent); f("seat", e.seat, kSeat); f("piece", e.piece, {-1, 3}); f("from", e.from, kSquare); f("to", e.to, kSquare);
    f("captured", e.captured); f("finished", e.finished); f("again", e.again); f("by", e.by);
}
template <class F> void fields(ev::Away& e, F& f) { f("n", e.n, kEvent); f("seat", e.seat, kSeat); f("why", e.why); f("for_good", e.forGood); }
template <class F> void fields(ev::Back& e, F& f) { f("n", e.n, kEvent); f("seat", e.seat, kSeat); }
template <class F> void fields(ev::Emote& e, F& f) { f("n", e.n, kEvent); f("seat", e.seat, kSeat); f("e", e.e); }
template <class F> void fields(ev::Over& e, F& f) {
    f("n", e.n, kEvent); f("ranking", e.ranking, kSeat); f("seed", e.seed, {.text = Text::Hex}); f("history", e.history, {.text = Text::History});
}
template <class F> void fields(ev::Snapshot& e, F& f) { f("at", e.at, kAt); f("snapshot", e.snapshot); }
template <class F> void fields(ev::Rejected& e, F& f) { f("at", e.at, kAt); f("of", e.of, {.text = Text::Word}); f("why", e.why); }

// These let encode and decode recognise a list or an optional whatever its element type, which
// std::is_same_v cannot do.
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// --- Writing -------------------------------------------------------------------

template <class T> ojson encode(const T& v);

// Ignores the Check: bounds are enforced on reading only, so an out-of-range member is written as
// it stands.
struct Writer {
    ojson& out;
    template <class T> void operator()(const char* key, const T& v, Check = {}) { out[key] = encode(v); }
};

template <class T> ojson encode(const T& v) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(nameOf(v));
    } else if constexpr (IsVector<T>::value) {
        ojson list = ojson::array();
        for (const auto& x : v) list.push_back(encode(x));
        return list;
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional is written as null rather than left out, because the Reader treats a
        // missing key as an error.
        return v ? encode(*v) : ojson(nullptr);
    } else {
        ojson object = ojson::object();
        Writer w{object};
        fields(const_cast<T&>(v), w);  // the writer only reads
        return object;
    }
}

template <class T> std::string write(const T& message, bool withVersion) {
    ojson out = ojson::object();
    // Set before the fields so that it comes first in the ordered object.
    out["t"] = std::string(T::kType);
    if (withVersion) out["v"] = kVersion;
    Writer w{out};
    fields(const_cast<T&>(message), w);
    // Every text here is valid UTF-8 (names come through the JSON reader); a
    // stray byte would still not throw.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

// --- Reading -------------------------------------------------------------------

// `inner` says what was wrong inside an object.
template <class T> bool decode(const json& j, T& v, const Check& c, std::string& inner);

struct Reader {
    const json& in;
    std::string& error;
    template <class T> void operator()(const char* key, T& v, Check c = {}) {
        // After the first error the remaining fields are skipped, so the text names the earliest
        // problem in the order of the field list. The error string must be empty at the start, or
        // nothing is read.
        if (!error.empty()) return;
        const auto it = in.find(key);
        std::string inner;
        // A problem inside an object is prefixed with the key that holds it: a bad seat in a
        // RoomView's list gives "'players': 'seat' is of the wrong kind or out of range". Keys
        // that no field asks for are ignored.
        if (it == in.end()) error = std::string("no '") + key + "'";
        else if (!decode(*it, v, c, inner))
            error = std::string("'") + key + "'" + (inner.empty() ? " is of the wrong kind or out of range" : ": " + inner);
    }
};

// On false, `v` may hold part of the value, such as a list up to its bad item, so a caller must
// not use it.
template <class T> bool decode(const json& j, T& v, const Check& c, std::string& inner) {
    if constexpr (std::is_same_v<T, int>) {
        // A number written with a fraction is refused even when whole: 3.0 is a float to the JSON
        // library.
        if (!j.is_number_integer()) return false;
        long long x = 0;
        if (j.is_number_unsigned()) {
            const auto u = j.get<uint64_t>();
            // Compared while still unsigned, because a value beyond the signed 64-bit range would
            // change when cast. 4294967297 is refused here instead of ending up as 1 in an int.
            if (u > uint64_t(INT_MAX)) return false;
            x = (long long)u;
        } else {
            x = j.get<int64_t>();
        }
        // The bounds are ints, so passing this test also makes the narrowing below lossless.
        if (x < c.lo || x > c.hi) return false;
        v = int(x);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        const auto& s = j.get_ref<const std::string&>();
        if (!textFits(s, c.text)) return false;
        v = c.text == Text::RawName ? cleanName(s) : s;
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_string()) return false;
        const auto names = namesOf(T{});
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == j.get_ref<const std::string&>()) {
                v = T(i);
                return true;
            }
        return false;
    } else if constexpr (IsVector<T>::value) {
        // The length is checked before any item is decoded. The same Check then goes to each item,
        // which is how {0, 3} on a list bounds its numbers.
        if (!j.is_array() || j.size() > c.most) return false;
        v.clear();
        for (const json& x : j) {
            typename T::value_type item{};
            if (!decode(x, item, c, inner)) return false;
            v.push_back(std::move(item));
        }
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        typename T::value_type item{};
        if (!decode(j, item, c, inner)) return false;
        v = std::move(item);
        return true;
    } else {
        if (!j.is_object()) return false;
        // The nested Reader reports into the caller's `inner`, and the Reader one level up puts
        // its own key in front.
        Reader r{j, inner};
        fields(v, r);
        return inner.empty();
    }
}

// The type named `type` among the variant's, read from `in`.
enum class Found { No, Yes, BadVersion };
// Walks the variant's alternatives at compile time, comparing each kType with `type`; running past
// the last gives No. Yes means only that the type was recognised: `error` may still be set, and
// callers must look at it before using `out`.
template <class Variant, std::size_t I = 0>
Found readAs(std::string_view type, const json& in, Variant& out, std::string& error, bool versioned) {
    if constexpr (I == std::variant_size_v<Variant>) {
        return Found::No;
    } else {
        using T = std::variant_alternative_t<I, Variant>;
        if (T::kType != type) return readAs<Variant, I + 1>(type, in, out, error, versioned);
        constexpr bool opening = std::is_same_v<T, msg::Create> || std::is_same_v<T, msg::Join> ||
                                 std::is_same_v<T, msg::Quick> || std::is_same_v<T, msg::Resume>;
        if (opening && versioned) {
            // A later version may shape its fields otherwise: the version is read first.
            const auto v = in.find("v");
            // A missing version, or one that is a string or a fraction, is a malformed message. An
            // integer other than kVersion, negative ones included, gives BadVersion instead.
            if (v == in.end() || !v->is_number_integer()) {
                error = "no version";
                return Found::Yes;
            }
            if (!(v->is_number_unsigned() && v->get<uint64_t>() == uint64_t(kVersion))) return Found::BadVersion;
        }
        T message{};
        Reader r{in, error};
        fields(message, r);
        out = std::move(message);
        return Found::Yes;
    }
}

// A type for a close reason: only when it is short and plain.
std::string shownType(const std::string& type) {
    // What the sender wrote is repeated only if it is at most 16 lower-case letters and hyphens;
    // otherwise the caller says just "unknown type".
    if (type.empty() || type.size() > 16 || type.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
        return {};
    return type;
}

// Expects a valid code point, as nextCodePoint returns. For example, 0xE9 takes the two-byte
// branch and becomes C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The next code point of `s` from `at` (moved past it); -1 for a broken sequence (one byte skipped).
long nextCodePoint(std::string_view s, std::size_t& at) {
    const auto b = static_cast<unsigned char>(s[at++]);
    if (b < 0x80) return b;
    int more = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (more < 0 || at + std::size_t(more) > s.size()) return -1;
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For C3 A9 that leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = b & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        const auto c = static_cast<unsigned char>(s[at + std::size_t(i)]);
        // `at` has moved past the lead byte only, so the next call starts at the byte after it and
        // a good character there is not lost.
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a character spelt with more bytes than it needs (E0 80 AF would give 0x2F, below
    // 0x800), as well as surrogates and values above the Unicode range.
    if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    at += std::size_t(more);
    return long(cp);
}

}  // namespace

// No bounds check: `v` must be a real enumerator. The view points into a constant table, so it
// stays valid.
std::string_view nameOf(Colour v) { return kColours[std::size_t(v)]; }
std::string_view nameOf(Emote v) { return kEmotes[std::size_t(v)]; }
std::string_view nameOf(Why v) { return kWhys[std::size_t(v)]; }
std::string_view nameOf(AwayWhy v) { return kAwayWhys[std::size_t(v)]; }
std::string_view nameOf(Stage v) { return kStages[std::size_t(v)]; }
std::string_view nameOf(Phase v) { return kPhases[std::size_t(v)]; }
std::string_view nameOf(By v) { return kBys[std::size_t(v)]; }

// The limit counts code points kept, not bytes, and dropped ones do not use it up. Blanks inside
// the name stay and count: "  Ann  Lee " becomes "Ann  Lee". A name of nothing but blanks comes
// out empty.
std::string cleanName(std::string_view name) {
    std::string out;
    int count = 0;
    std::size_t kept = 0;  // the length without the blanks at its end
    for (std::size_t at = 0; at < name.size() && count < kMaxNameChars;) {
        const long cp = nextCodePoint(name, at);
        // The -1 for a broken sequence is below 0x20, so this one test drops it too. It must come
        // before the cast to uint32_t.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;  // broken bytes and control characters
        if (cp == ' ' && out.empty()) continue;
        appendUtf8(out, uint32_t(cp));
        ++count;
        if (cp != ' ') kept = out.size();
    }
    // Blanks at the end can be told from inner ones only once the loop is over, so they are cut
    // here.
    out.resize(kept);
    return out;
}

std::variant<ClientMessage, ParseError> parseClientMessage(std::string_view text) {
    using Kind = ParseError::Kind;
    // Checked before parsing, so an oversized text costs no parse. The ParseError's type stays
    // empty until "t" has matched a known message.
    if (text.size() > kMaxMessageBytes) return ParseError{Kind::Oversize, {}, "message larger than 4096 bytes"};
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object, so
    // the next line catches it along with arrays and plain values.
    const json in = json::parse(text.begin(), text.end(), nullptr, false);
    if (!in.is_object()) return ParseError{Kind::Malformed, {}, "not a JSON object"};
    const auto t = in.find("t");
    if (t == in.end() || !t->is_string()) return ParseError{Kind::Malformed, {}, "no type"};
    const std::string& type = t->get_ref<const std::string&>();
    ClientMessage message;
    std::string error;
    switch (readAs(type, in, message, error, true)) {
    case Found::No: {
        const std::string shown = shownType(type);
        return ParseError{Kind::Malformed, {}, shown.empty() ? "unknown type" : "unknown type '" + shown + "'"};
    }
    case Found::BadVersion: return ParseError{Kind::Version, type, "version " + std::to_string(kVersion) + " only"};
    case Found::Yes: break;
    }
    if (!error.empty()) return ParseError{Kind::Malformed, type, type + ": " + error};
    return message;
}

std::string_view typeOf(const ClientMessage& message) {
    return std::visit([](const auto& m) { return std::string_view(std::decay_t<decltype(m)>::kType); }, message);
}

std::string toText(const ClientMessage& message) {
    return std::visit(
        [](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            // Must name the same four types as `opening` in readAs, which refuses these messages
            // when they carry no version.
            constexpr bool opening = std::is_same_v<T, msg::Create> || std::is_same_v<T, msg::Join> ||
                                     std::is_same_v<T, msg::Quick> || std::is_same_v<T, msg::Resume>;
            return write(m, opening);
        },
        message);
}

std::string toText(const ServerEvent& event) {
    // No version is added to events; Welcome carries its own as a field.
    return std::visit([](const auto& e) { return write(e, false); }, event);
}

std::string_view typeOf(const ServerEvent& event) {
    return std::visit([](const auto& e) { return std::string_view(std::decay_t<decltype(e)>::kType); }, event);
}

// Gives either a complete event or nothing. `why` may be null, and it is written only on failure.
std::optional<ServerEvent> parseServerEvent(std::string_view text, std::string* why) {
    auto fail = [why](std::string problem) -> std::optional<ServerEvent> {
        if (why) *why = std::move(problem);
        return std::nullopt;
    };
    if (text.size() > kMaxEventBytes) return fail("larger than " + std::to_string(kMaxEventBytes) + " bytes");
    const json in = json::parse(text.begin(), text.end(), nullptr, false);
    if (!in.is_object()) return fail("not a JSON object");
    const auto t = in.find("t");
    if (t == in.end() || !t->is_string()) return fail("no type");
    ServerEvent event;
    std::string error;
    // With the version check off, BadVersion cannot come back, so anything but Yes is an unknown
    // type.
    if (readAs(t->get_ref<const std::string&>(), in, event, error, false) != Found::Yes) return fail("unknown type");
    if (!error.empty()) return fail(t->get<std::string>() + ": " + error);
    return event;
}

}  // namespace online
