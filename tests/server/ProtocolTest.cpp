// The online messages at the edge: what a client may send, read and checked
// once, and the server's events, built and read back by both sides.
#include <gtest/gtest.h>

#include "online/Protocol.h"

namespace {

using namespace online;
using Kind = ParseError::Kind;

// Each row's text goes through parseClientMessage and must give exactly the error kind or the
// message beside it. Accepted rows are then written out by toText and parsed again, so the reader
// and the writer are held to the same format.
TEST(Protocol, ClientMessagesAreCheckedForKindAndRange) {
    const std::string create = R"("t":"create","v":1,"seats":3,"colour":"RED","name":"Ann")";
    // A roll of exactly `bytes` bytes, most of them a field of no use.
    auto padded = [](std::size_t bytes) {
        // The head is 19 bytes and the closing quote and brace are 2, so padded(4096) holds 4075
        // x's. `bytes` must be at least 21: below that the unsigned subtraction wraps round to a
        // huge length.
        const std::string head = R"({"t":"roll","pad":")";
        return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
    };
    // Exactly one of `error` and `message` is set in a row. The loop branches on `error` alone and
    // dereferences `message` whenever it is empty.
    struct Case { std::string text; std::optional<Kind> error; std::optional<ClientMessage> message; };
    // The rows sit in pairs around the limits. Codes 10000, 999998 and 9999999 pass, while 99999,
    // 999999 and 10000000 do not; 4096 bytes pass and 4097 do not. The two huge pieces catch a
    // number cut down before its range check: 4294967296 is 2^32 and would become 0 in 32 bits,
    // 18446744073709551617 is 2^64+1 and would become 1 in 64 bits, and both would then look like
    // a valid piece.
    const Case cases[] = {
        {R"({"t":"roll"})", {}, msg::Roll{}},
        {R"({"t":"roll","value":6,"seat":2})", {}, msg::Roll{}},  // fields of no use are ignored
        {R"({"t":"move","piece":3})", {}, msg::Move{3}},
        {"{" + create + "}", {}, msg::Create{3, Colour::Red, "Ann"}},
        {R"({"t":"join","v":1,"code":"10000","name":" Bo "})", {}, msg::Join{"10000", "Bo"}},
        {R"({"t":"join","v":1,"code":"999998","name":"Bo"})", {}, msg::Join{"999998", "Bo"}},
        {R"({"t":"join","v":1,"code":"9999999","name":"Bo"})", {}, msg::Join{"9999999", "Bo"}},
        {R"({"t":"quick","v":1,"seats":2,"colour":"YELLOW","name":""})", {}, msg::Quick{2, Colour::Yellow, ""}},
        {R"({"t":"resume","v":1,"token":"0123456789abcdef0123456789abcdef"})", {}, msg::Resume{"0123456789abcdef0123456789abcdef"}},
        {R"({"t":"emote","e":"gg"})", {}, msg::Emote{online::Emote::Gg}},
        {R"({"t":"leave"})", {}, msg::Leave{}},
        // Another version is told apart, before its fields are looked at.
        {R"({"t":"create","v":2})", Kind::Version, {}},
        {R"({"t":"resume","v":0,"token":"x"})", Kind::Version, {}},
        {R"({"t":"create","seats":3,"colour":"RED","name":"Ann"})", Kind::Malformed, {}},
        {R"({"t":"create","v":"1","seats":3,"colour":"RED","name":"Ann"})", Kind::Malformed, {}},
        {R"({"t":"create","v":1.0,"seats":3,"colour":"RED","name":"Ann"})", Kind::Malformed, {}},
        {R"({"t":"move","piece":4})", Kind::Malformed, {}},
        {R"({"t":"move","piece":-1})", Kind::Malformed, {}},
        {R"({"t":"move","piece":"1"})", Kind::Malformed, {}},
        {R"({"t":"move","piece":1.0})", Kind::Malformed, {}},
        {R"({"t":"move","piece":4294967296})", Kind::Malformed, {}},
        {R"({"t":"move","piece":18446744073709551617})", Kind::Malformed, {}},
        {R"({"t":"move"})", Kind::Malformed, {}},
        {R"({"t":"create","v":1,"seats":5,"colour":"RED","name":"Ann"})", Kind::Malformed, {}},
        {R"({"t":"create","v":1,"seats":3,"colour":"red","name":"Ann"})", Kind::Malformed, {}},
        {R"({"t":"create","v":1,"seats":3,"colour":"RED","name":7})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":"99999","name":"A"})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":"1234","name":"A"})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":"999999","name":"A"})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":"012345","name":"A"})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":"10000000","name":"A"})", Kind::Malformed, {}},
        {R"({"t":"join","v":1,"code":12345,"name":"A"})", Kind::Malformed, {}},
        {R"({"t":"resume","v":1,"token":"0123456789ABCDEF0123456789ABCDEF"})", Kind::Malformed, {}},
        {R"({"t":"emote","e":"lol"})", Kind::Malformed, {}},
        {R"({"t":"fly"})", Kind::Malformed, {}},
        {R"({"t":5})", Kind::Malformed, {}},
        {R"({})", Kind::Malformed, {}},
        {R"(["roll"])", Kind::Malformed, {}},
        {R"({"t":"roll")", Kind::Malformed, {}},
        {"{\"t\":\"roll\",\"x\":\"\xff\"}", Kind::Malformed, {}},  // not UTF-8
        {"garbage", Kind::Malformed, {}},
        {"", Kind::Malformed, {}},
        {padded(4096), {}, msg::Roll{}},
        {padded(4097), Kind::Oversize, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parseClientMessage(c.text);
        const auto* error = std::get_if<ParseError>(&parsed);
        if (c.error) {
            // ASSERT and not EXPECT, since the next lines dereference the pointer. The text is cut
            // to 80 bytes so that a failing padded row does not print 4 KB.
            ASSERT_TRUE(error) << c.text.substr(0, 80);
            EXPECT_EQ(error->kind, *c.error) << c.text.substr(0, 80);
            // The reason may quote what the client sent, so it is held to 120 bytes and to
            // printable ASCII without the backslash. The \xff row shows the point: that byte must
            // not come through into the reason.
            EXPECT_LE(error->what.size(), 120u);
            EXPECT_EQ(error->what.find_first_not_of(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     "[]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
                      std::string::npos);
        } else {
            ASSERT_FALSE(error) << c.text.substr(0, 80) << ": " << error->what;
            EXPECT_EQ(std::get<ClientMessage>(parsed), *c.message) << c.text.substr(0, 80);
            // And the client's own text of it reads back the same.
            EXPECT_EQ(std::get<ClientMessage>(parseClientMessage(toText(*c.message))), *c.message);
        }
    }
}

TEST(Protocol, NamesAreTrimmedCutAndFreeOfControls) {
    // The order of the steps shows in "Fifteen chars   x": 13 characters and three spaces make 16,
    // the cut drops the x, and the trim then takes the spaces. Trimming first would leave the
    // spaces at the end. Spaces inside a name are kept. Literals such as "\x01" "C" are split
    // because a hex escape would otherwise take the C as one more digit.
    const std::pair<std::string, std::string> cases[] = {
        {"  Ann  ", "Ann"},
        {"Abcdefghijklmnopqrstu", "Abcdefghijklmnop"},
        {"A\tB\x01" "C\x7f", "ABC"},
        {"A\xc2\x85" "B", "AB"},                     // U+0085, a control
        {"A\xff\xc0" "B", "AB"},                     // bytes that are no UTF-8
        {"Zoë Ödön", "Zoë Ödön"},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"},  // sixteen characters, not sixteen bytes
        {"Fifteen chars  x", "Fifteen chars  x"},
        {"Fifteen chars   x", "Fifteen chars"},     // cut, then trimmed
        {"   ", ""},
    };
    for (const auto& [raw, clean] : cases) EXPECT_EQ(cleanName(raw), clean) << raw;
}

TEST(Protocol, EveryEventReadsBackAsBuilt) {
    // One view serves both Welcome and Snapshot below, so the nested room state is written and
    // read inside two different events.
    RoomView view{Stage::Play, 3, 1, {{0, "Ann", false, true, false}, {1, "Computer", false, false, true}},
                  {Colour::Green, Colour::Yellow, Colour::Blue}, {1, 2, 3}, std::string(64, 'c'), "1 0 3 0 1 3",
                  Phase::Move, {0, 2}, 14999, "60613-", {2}, ""};
    // The two Moved rows cover both states of the optional capture: one with a seat and piece, one
    // with nullopt and -1 for the piece and both positions.
    const ServerEvent events[] = {
        ev::Welcome{4, kVersion, 1, std::string(32, 'f'), "12345", true, view},
        ev::Lobby{2, 4, 0, {{0, "Ann", false}, {2, "Bo", true}}},
        ev::Start{5, 2, {1, 3}, {Colour::Red, Colour::Green}, {"Ann", "Bo"}, "1", std::string(64, 'a')},
        ev::Turn{6, 1, 16250},
        ev::Rolled{7, 1, 6, {0, 1, 2, 3}, 15000},
        ev::Moved{8, 1, 2, 70, 26, Captured{0, 3}, false, true, By::Computer},
        ev::Moved{9, 0, -1, -1, -1, std::nullopt, false, false, By::Player},
        ev::Away{10, 2, AwayWhy::Idle, true},
        ev::Back{11, 2},
        ev::Emote{12, 0, online::Emote::Hurry},
        ev::Over{13, {2, 0, 1}, std::string(64, '0'), "60613-"},
        ev::Snapshot{13, view},
        ev::Rejected{13, "roll", Why::NotYourTurn},
    };
    for (const ServerEvent& e : events) {
        const std::string text = toText(e);
        std::string why;
        const auto back = parseServerEvent(text, &why);
        ASSERT_TRUE(back) << text << ": " << why;
        EXPECT_EQ(*back, e) << text;
        // Position 0 is demanded, not just presence: the type must be the first field, so an event
        // of type "turn" has to begin with {"t":"turn".
        EXPECT_EQ(text.find(R"({"t":")" + std::string(typeOf(e)) + "\""), 0u) << text;
    }
    // What a client must not take from a server.
    const char* broken[] = {
        R"({"t":"turn","n":0,"seat":0,"ms":1})",
        R"({"t":"turn","n":1,"seat":4,"ms":1})",
        R"({"t":"rolled","n":1,"seat":0,"value":7,"pieces":[],"ms":0})",
        R"({"t":"rolled","n":1,"seat":0,"value":6,"pieces":[0,1,2,3,0],"ms":0})",
        R"({"t":"moved","n":1,"seat":0,"piece":0,"from":0,"to":92,"captured":null,"finished":false,"again":false,"by":"player"})",
        R"({"t":"moved","n":1,"seat":0,"piece":0,"from":0,"to":5,"captured":{"seat":0},"finished":false,"again":false,"by":"player"})",
        R"({"t":"over","n":1,"ranking":[0,1],"seed":"xyz","history":"60"})",
        R"({"t":"over","n":1,"ranking":[0,1],"seed":")" "0000000000000000000000000000000000000000000000000000000000000000" R"(","history":"64"})",
        R"({"t":"lobby","n":1,"seats":4,"creator":0,"players":[{"seat":0,"name":"","ready":false}]})",
        R"({"t":"rejected","at":0,"of":"roll","why":"because"})",
        R"({"t":"teleport","n":1})",
    };
    for (const char* text : broken) EXPECT_FALSE(parseServerEvent(text)) << text;
}

}  // namespace
