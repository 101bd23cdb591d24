// An online match on the match screen, against a server the test plays
// itself on the rules: the room's panel, every roll and move coming from the
// server, the player's taps only asking, the ranking and the dice checked at
// the end, and a dropped connection taken up again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LudoTesting.h"
#include "SocketStandIn.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "online/Protocol.h"
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "rules/Rules.h"
#include "scene/Image.h"
#include "session/GameObj.h"
#include "session/OnlineSession.h"

namespace {

using nlohmann::json;
namespace ev = online::ev;
using online::toText;

// A room's server in miniature: it plays the match on the rules from a seed,
// seat `mine` by the game's requests and the others by their first choice,
// and says so in the protocol's events.
class ScriptedServer {
public:
    // The seed is fixed, so a given number of seats deals the same dice in each run. Each byte is
    // cut to eight bits: byte 7 is 37 * 7 + 11 = 270, stored as 14.
    ScriptedServer(int seats, int mine) : seats_(seats), mine_(mine) {
        for (size_t i = 0; i < seed_.bytes.size(); ++i) seed_.bytes[i] = uint8_t(37 * i + 11);
        state_ = rules::newMatch(false, seats, rules::diceFromSeed(seed_));
    }
    // The events that open the match, up to the first turn.
    std::vector<std::string> start() {
        // Events are numbered by raising n_ first, so the start goes out as 2, after the lobby's
        // 1. The call to nextTurn at the end also plays any seats that come before `mine`, so the
        // list stops where the server waits for the player.
        std::vector<std::string> out;
        ev::Start e;
        e.n = ++n_;
        e.seats = seats_;
        const online::Colour kColours[] = {online::Colour::Red, online::Colour::Green, online::Colour::Yellow, online::Colour::Blue};
        for (int t = 0; t < seats_; ++t) {
            e.colours.push_back(kColours[t]);
            e.names.push_back(t == mine_ ? "Ann" : "Rival " + std::to_string(t));
            e.order.push_back(rules::seatOfTurn(seats_, t));
        }
        e.rules = rules::kRulesVersion;
        // The commitment goes out before the first roll and the seed itself with the over event,
        // which lets the game check at the end that the dice were settled beforehand.
        e.commit = rules::commitmentOf(seed_);
        out.push_back(toText(e));
        nextTurn(out);
        return out;
    }
    // The events that answer one message of the game's, which must be one the protocol knows.
    std::vector<std::string> answer(const std::string& text) {
        // A request that cannot be read, is out of turn or names a piece not offered is kept in
        // `refused` and gets no events; the state stays as it was. Other known messages, such as
        // ready or an emote, also get an empty answer but do not count as refused.
        std::vector<std::string> out;
        const auto parsed = online::parseClientMessage(text);
        const auto* m = std::get_if<online::ClientMessage>(&parsed);
        if (!m) {
            refused.push_back(text);
            return out;
        }
        if (std::holds_alternative<online::msg::Roll>(*m)) {
            if (state_.turn != mine_ || phase_ != "roll") refused.push_back(text);
            else roll(out);
        } else if (const auto* mv = std::get_if<online::msg::Move>(m)) {
            // Just the first `count` entries of the candidates from the last roll are valid, so
            // the loop stops there.
            bool offered = false;
            for (int i = 0; i < candidates_.count; ++i) offered = offered || candidates_.piece[size_t(i)] == mv->piece;
            if (state_.turn != mine_ || phase_ != "move" || !offered) refused.push_back(text);
            else move(out, mv->piece);
        }
        return out;
    }
    bool over() const { return state_.over; }
    // Takes its number from the same counter as the match's events, so an emote sent in mid-match
    // keeps the numbering in order.
    std::string emote(int seat, online::Emote e) { return toText(ev::Emote{++n_, seat, e}); }
    std::string history;
    std::vector<std::string> refused;  // requests out of turn or of a piece not offered
    int movesAsked = 0;
    bool tamper = false;  // the over event's history says another value for the first roll

private:
    void nextTurn(std::vector<std::string>& out) {
        // nextTurn, roll and move call one another and add to the same list. The chain ends when
        // `mine` has to roll or choose, or when the match is over, so one answer may hold several
        // whole turns of the other seats.
        if (!rules::prepareTurn(state_)) return;
        phase_ = "roll";
        out.push_back(toText(ev::Turn{++n_, state_.turn, 15000}));
        if (state_.turn != mine_) roll(out);
    }
    void roll(std::vector<std::string>& out) {
        const int turn = state_.turn;
        // The value is already in the state when the turn is prepared; rolling just reveals it.
        // The candidates are kept in the member because answer() checks the player's later move
        // against them.
        candidates_ = rules::movablePieces(state_, turn, state_.value);
        std::vector<int> pieces;
        for (int i = 0; i < candidates_.count; ++i) pieces.push_back(candidates_.piece[size_t(i)]);
        // There is a choice when two or more pieces can go and the rules name none to move by
        // itself. For `mine` the roll then stops in the "move" phase with 15 s on the clock; in
        // the other cases the time sent is 0 and the move follows in the same answer.
        const bool choice = candidates_.count >= 2 && rules::automaticPiece(state_, turn, candidates_) < 0;
        out.push_back(toText(ev::Rolled{++n_, turn, state_.value, pieces, choice && turn == mine_ ? 15000 : 0}));
        if (choice && turn == mine_) {
            phase_ = "move";
            return;
        }
        // A pass is -1. Another seat with a real choice takes its first candidate, and otherwise
        // the rules' automatic piece goes. A single candidate is taken directly in the call below,
        // whatever was worked out here.
        const int automatic = candidates_.count == 0 ? -1
                              : choice               ? candidates_.piece[0]
                                                     : rules::automaticPiece(state_, turn, candidates_);
        move(out, candidates_.count == 1 ? candidates_.piece[0] : automatic);
    }
    void move(std::vector<std::string>& out, int piece) {
        // Counts the moves the player chose. An automatic move of the same seat arrives here with
        // the phase still "roll", so it is left out. The test must come before nextTurn sets the
        // phase back.
        if (state_.turn == mine_ && phase_ == "move") ++movesAsked;
        // Turn, value and the square left are read before rules::play changes the state; read
        // afterwards, they would describe the position after the move. A pass has no squares, so
        // both `from` and `to` are -1.
        const int turn = state_.turn, value = state_.value;
        const rules::Move mv = piece < 0 ? rules::Move{} : rules::moveOf(state_, piece);
        const int from = piece < 0 ? -1 : rules::squareOf(state_, {int8_t(rules::seatOfTurn(seats_, turn)), int8_t(piece)});
        const rules::Outcome o = rules::play(state_, mv);
        rules::appendTurn(history, value, piece);
        ev::Moved m;
        m.n = ++n_;
        m.seat = turn;
        m.piece = piece;
        m.from = from;
        m.to = piece < 0 ? -1 : int(o.to);
        m.finished = o.finished;
        m.again = o.again;
        out.push_back(toText(m));
        if (!state_.over) return nextTurn(out);
        std::vector<int> ranking;
        for (int r = 0; r < state_.ranked; ++r) ranking.push_back(state_.ranking[size_t(r)]);
        std::string told = history;
        // Changes the first roll in the copy that is sent: a history beginning with 1 is told as
        // 2, any other as 1. The server's own history stays true.
        if (tamper) told[0] = told[0] == '1' ? '2' : '1';
        out.push_back(toText(ev::Over{++n_, ranking, rules::seedHex(seed_), told}));
    }

    int seats_, mine_, n_ = 1;  // the welcome's lobby came first
    rules::Seed seed_;
    rules::MatchState state_;
    std::string phase_;
    rules::Candidates candidates_;
};

class OnlineMatchTest : public ::testing::Test {
protected:
    // Declared before the game, which holds a pointer to it: members are built in this order and
    // destroyed in reverse, so the socket outlives the game.
    ludo::testing::SocketStandIn socket;
    ludo::testing::TestGame game{{.seed = 3, .socket = &socket}};

    // These flags are static and would carry over into the next test, making its match an online
    // one.
    void TearDown() override { GameObj::isOnline = GameObj::isLocal = false; }

    GameController& gc() { return *GameController::_instance; }
    std::string panelText(const char* child) { return game.get(std::string("OnlineNotice/") + child).get<rt::Text>()->text; }

    // The game asks for a seat in a room of `seats` and opens the match screen, as the login button does.
    ludo::testing::SocketStandIn::Connection& openRoom(int seats) {
        // The session is created before the board is loaded, so the board opens with a room
        // already asked for. Accepting the connection and stepping two frames lets the first
        // message go out, which the tests then read from `sent`.
        EXPECT_TRUE(game.loadScreen("GameSelection"));
        GameObj::isOnline = true;
        GameObj::playerName = "Ann";
        OnlineSession::get().create(game.runtime(), seats, "RED", "Ann");
        EXPECT_TRUE(game.loadScreen("LudoBoard"));
        auto& c = socket.last();
        c.accept();
        game.stepFrames(2);
        return c;
    }
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
    // The lobby event is number 1, which is why ScriptedServer starts its own count there. Player
    // 0 is Ann, the name the game gave when it asked for the room.
    void welcome(ludo::testing::SocketStandIn::Connection& c, int seats, int players) {
        ev::Welcome w;
        w.token = kToken;
        w.code = "12345";
        w.snapshot.seats = seats;
        c.push(toText(w));
        ev::Lobby lobby{1, seats, 0, {}};
        for (int p = 0; p < players; ++p) lobby.players.push_back({p, p == 0 ? "Ann" : "Bob " + std::to_string(p), false});
        c.push(toText(lobby));
        game.stepFrames(2);
    }
    // Taps for the player as a finger would: the die when it waits, else a marked piece.
    void actForPlayer() {
        // isLocal tells that the seat to move is the player's to act for. The check on currentTurn
        // keeps a negative turn from being used as an index.
        if (!GameObj::isLocal || gc().currentTurn < 0) return;
        const int seat = GameController::seatOfColour(gc().playerColor[size_t(gc().currentTurn)]);
        rt::Object* control = gc().dices[size_t(seat - 1)]->get<DiceController>()->animController;
        auto* anim = control ? control->get<rt::FrameAnimator>() : nullptr;
        // The die is tapped while it is in sight, its value is not handed over and it is not
        // tumbling. This runs each frame, so without these checks a tap would land on a die that
        // has already been rolled.
        if (control && control->activeInHierarchy() && !gc().turnHandedOver() && !(anim && anim->isPlaying())) {
            game.tap(*control);
            return;
        }
        // Stops at the first enabled piece that takes the tap, so at most one piece is asked for
        // in a frame.
        for (PlayerController* p : gc().seatPieces(gc().playerColor[size_t(gc().currentTurn)]))
            if (p->isActiveAndEnabled() && game.tap(*p->object().child("Player"))) return;
    }
    // Plays for the player from the keyboard: Space, and the digit of the
    // highest-numbered marked piece. Space goes on the others' turns too,
    // where it must ask the server for nothing.
    void actByKeys() {
        const rt::Key keys[] = {rt::Key::Space, rt::Key::Digit1, rt::Key::Digit2, rt::Key::Digit3, rt::Key::Digit4};
        // All keys are let go first, so each frame's key is a fresh press and not one held down
        // from the frame before.
        for (rt::Key k : keys) game.releaseKey(k);
        // Index 0 is Space, and pieceNumber counts from 0, so piece n is keys[n + 1]. With pieces
        // 1 and 3 marked, the later one in the list wins: digit 4, the key Digit4.
        int digit = 0;
        if (GameObj::isLocal && gc().currentTurn >= 0)
            for (PlayerController* p : gc().seatPieces(gc().playerColor[size_t(gc().currentTurn)]))
                if (p->isActiveAndEnabled()) digit = p->pieceNumber + 1;
        game.pressKey(keys[digit]);
    }
    // Runs the match against `server` until it is over on the screen.
    bool play(ScriptedServer& server, ludo::testing::SocketStandIn::Connection& c, bool byKeys = false) {
        // Each frame the player acts, the game steps, and what it sent is answered; the game sees
        // the answer from the next step on. The loop waits for the match to end on the screen,
        // which comes later than on the server. The limit of 216000 frames is an hour of play at
        // 60 frames a second, so a stuck match fails instead of hanging.
        for (const std::string& e : server.start()) c.push(e);
        for (int frame = 0; frame < 60 * 60 * 60; ++frame) {
            if (byKeys) actByKeys();
            else actForPlayer();
            game.stepFrames(1);
            for (const std::string& sent : c.takeSent())
                for (const std::string& e : server.answer(sent)) c.push(e);
            if (gc().gameOver()) return true;
        }
        ADD_FAILURE() << "stage " << int(OnlineSession::get().stage()) << " after " << server.history.size() / 2 << " turns";
        return false;
    }
};

TEST_F(OnlineMatchTest, TheRoomsPanelShowsTheRoomUntilTheMatchStarts) {
    auto& c = openRoom(4);
    EXPECT_EQ(json::parse(c.sent.at(0))["t"], "create");
    EXPECT_EQ(panelText("Text"), "Connecting to the game server...");
    welcome(c, 4, 1);
    EXPECT_EQ(panelText("Title"), "Room 12345");
    EXPECT_EQ(panelText("Text"), "Waiting for players: 1 of 4\nAnn");
    EXPECT_FALSE(game.get("OnlineNotice/Start").activeSelf()) << "no match of one";
    // Numbered 2, to follow the lobby that welcome() sent as 1.
    c.push(toText(ev::Lobby{2, 4, 0, {{0, "Ann", false}, {1, "Bob", true}}}));
    game.stepFrames(2);
    EXPECT_EQ(panelText("Text"), "Waiting for players: 2 of 4\nAnn\nBob (ready)");
    ASSERT_TRUE(game.click("OnlineNotice/Start"));
    game.stepFrames(1);
    EXPECT_EQ(json::parse(c.sent.back())["t"], "ready");
    EXPECT_TRUE(gc().playerColor.empty()) << "nothing is laid out before the server's start";
}

TEST_F(OnlineMatchTest, AWholeMatchIsTheServersAndItsDiceVerify) {
    // Two and four seats are both played, as the seats and their order differ.
    for (int seats : {2, 4}) {
        SCOPED_TRACE(seats);
        auto& c = openRoom(seats);
        welcome(c, seats, seats);
        ScriptedServer server(seats, 0);
        ASSERT_TRUE(play(server, c)) << "the match never ended on the screen";
        EXPECT_TRUE(server.over());
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(server.refused.empty()) << server.refused.front();
        // Guards the test itself: a match of automatic moves alone would pass without trying the
        // player's choice.
        EXPECT_GT(server.movesAsked, 0) << "the player never chose a piece";
        EXPECT_EQ(OnlineSession::get().history(), server.history);
        game.stepSeconds(1);
        EXPECT_EQ(game.get("GameOverScreen/DiceCheck/Text").get<rt::Text>()->text, "dice verified");
        const std::string banner = game.get("GameOverScreen/Ribbin/Text").get<rt::Text>()->text;
        const std::string first = game.get("GameOverScreen/WinnerList/Player1/WinnerName").get<rt::Text>()->text;
        EXPECT_EQ(banner, first == "Ann" ? "Winner" : "Loss");
        EXPECT_FALSE(game.get("GameOverScreen/Replay").activeSelf()) << "an online match is not replayed alone";
        // The session is one object shared by both rounds, so the finished room is dropped before
        // the next is opened.
        OnlineSession::get().reset();
    }
}

// The keys take the player's own seat where its taps are taken, and nothing
// else: a roll or a move asked out of turn would be the server's to refuse.
TEST_F(OnlineMatchTest, TheKeysPlayThePlayersOwnSeat) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    ASSERT_TRUE(play(server, c, true)) << "the match never ended on the screen";
    // actByKeys presses Space on the rival's turns too, so an empty list shows that those presses
    // sent no request.
    EXPECT_TRUE(server.refused.empty()) << server.refused.front();
    EXPECT_GT(server.movesAsked, 0) << "no digit ever chose a piece";
    EXPECT_EQ(OnlineSession::get().history(), server.history);
}

TEST_F(OnlineMatchTest, ARecordThatTheSeedDoesNotGiveIsCalledOut) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    // Set before the match is played, because the over event is built inside the server's last
    // move.
    server.tamper = true;
    ASSERT_TRUE(play(server, c));
    game.stepSeconds(1);
    const std::string check = game.get("GameOverScreen/DiceCheck/Text").get<rt::Text>()->text;
    // rfind from position 0 matches just at the start, so this checks the beginning of the text
    // and leaves the rest free.
    EXPECT_EQ(check.rfind("dice not verified", 0), 0u) << check;
}

TEST_F(OnlineMatchTest, TheSeatToMovesRingRunsDownItsTime) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    for (const std::string& e : server.start()) c.push(e);
    game.stepFrames(2);
    rt::Object& ring = game.get("Hud/BGHud1/Timer");
    const auto shown = [&] { return ring.activeInHierarchy() ? ring.get<rt::Image>()->picture.id : std::string("none"); };
    // The 15 s are shown in twelve parts of 1.25 s. After 7.6 s there are 7.4 s left, 5.92 parts,
    // shown as 6. The server is given no requests here, so the turn stays open past its time.
    EXPECT_EQ(shown(), "hud/timer_12");
    game.stepSeconds(7.6);  // past half of the 15 s
    EXPECT_EQ(shown(), "hud/timer_6");
    game.stepSeconds(7.5);
    EXPECT_EQ(shown(), "hud/timer_1") << "the last part stays until the server acts";
    EXPECT_FALSE(game.get("Hud/BGHud3/Timer").activeInHierarchy()) << "only the seat to move has a ring";
}

TEST_F(OnlineMatchTest, EmotesGoToTheRoomAndShowOverTheSeat) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    for (const std::string& e : server.start()) c.push(e);
    game.stepFrames(2);
    ASSERT_TRUE(game.click("Emotes/Emote_gg"));
    ASSERT_TRUE(game.click("Emotes/Emote_wow"));  // too soon after the first: not sent
    game.stepFrames(1);
    int said = 0;
    // The room's opening message is in the list as well, so the emotes are counted by type.
    for (const std::string& m : c.sent) said += json::parse(m)["t"] == "emote";
    EXPECT_EQ(said, 1);
    EXPECT_EQ(json::parse(c.sent.back()), json({{"t", "emote"}, {"e", "gg"}}));
    c.push(server.emote(1, online::Emote::Hurry));
    game.stepFrames(2);
    // The second seat of a match of two sits at the third place of the board, so its bubble is
    // under BGHud3.
    rt::Object& bubble = game.get("Hud/BGHud3/Emote");
    EXPECT_TRUE(bubble.activeSelf());
    EXPECT_EQ(bubble.child("Text")->get<rt::Text>()->text, "Hurry up!");
    game.stepSeconds(2.6);
    EXPECT_FALSE(bubble.activeSelf());
}

TEST_F(OnlineMatchTest, TheServersRefusalOfTheRoomIsSaidOnThePanel) {
    auto& c = openRoom(2);
    // The refusal comes in place of a welcome, so the player is still on the panel and leaves by
    // its menu button.
    c.push(toText(ev::Rejected{0, "join", online::Why::NoSuchRoom}));
    game.stepFrames(2);
    EXPECT_EQ(panelText("Text"), "No room has that code.");
    ASSERT_TRUE(game.click("OnlineNotice/Menu"));
    game.stepFrames(2);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
}

TEST_F(OnlineMatchTest, ThePauseButtonOnlyOffersLeaving) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    for (const std::string& e : server.start()) c.push(e);
    game.stepSeconds(1);
    EXPECT_EQ(game.get("PauseButton").get<rt::Image>()->picture.id, "ui/exit");
    ASSERT_TRUE(game.tap("PauseButton"));
    game.stepSeconds(0.6);
    // An online match is not the player's to stop, so the button opens the question about leaving
    // and the pause screen stays hidden.
    EXPECT_FALSE(GameController::overlayShown(gc().pauseScreen));
    EXPECT_EQ(game.get("RemovePlayerPopup/PopupPanel/Text").get<rt::Text>()->text, "Do you want to Exit?");
    ASSERT_TRUE(game.tap("RemovePlayerPopup/YesButton"));
    game.stepFrames(2);
    EXPECT_EQ(game.runtime().screenName(), "GameSelection");
    EXPECT_EQ(json::parse(c.sent.back())["t"], "leave");
    EXPECT_FALSE(OnlineSession::get().inRoom());
}

TEST_F(OnlineMatchTest, ADroppedConnectionIsMadeAgainWithTheSeatsToken) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    for (const std::string& e : server.start()) c.push(e);
    game.stepSeconds(2);
    c.end("connection reset");
    game.stepSeconds(0.5);
    EXPECT_EQ(panelText("Text"), "The connection dropped.\nReconnecting...");
    EXPECT_TRUE(game.find("OnlineNotice")->activeSelf());
    // The game connects again by itself; the test just waits for a second connection to appear.
    ASSERT_TRUE(game.runUntil([&] { return socket.connections.size() == 2; }, 5));
    auto& again = socket.last();
    EXPECT_EQ(again.url, c.url);
    again.accept();
    game.stepFrames(2);
    const json resume = json::parse(again.sent.at(0));
    EXPECT_EQ(resume["t"], "resume");
    EXPECT_EQ(resume["token"], kToken);
    // The room as it stands: a piece of the player's out, the player to roll.
    rules::MatchState m = rules::newMatch(false, 2, {});
    // Piece 2 of the player's seat stands at score 5, a position the game has not seen in any
    // event, so finding it on the board later shows that the snapshot was laid out.
    m.seat[0].pieces[2] = {5, true, 7};
    m.arrivals = 7;
    m.turn = 0;
    ev::Welcome back;
    back.at = 9;
    back.token = kToken;
    back.code = "12345";
    online::RoomView& room = back.snapshot;
    room.stage = online::Stage::Play;
    room.seats = 2;
    // The fourth value tells whether the player is connected: false for Bob, which gives the
    // "(away)" by his name below.
    room.players = {{0, "Ann", false, true, false}, {1, "Bob", false, false, false}};
    room.colours = {online::Colour::Red, online::Colour::Yellow};
    room.order = {1, 3};
    room.match = rules::toText(m);
    room.phase = online::Phase::Roll;
    room.ms = 15000;
    room.history = "6-";
    again.push(toText(back));
    game.stepSeconds(0.5);
    EXPECT_FALSE(game.find("OnlineNotice")->activeSelf()) << panelText("Text");
    // The index 2 is the piece set in the snapshot above, and 5 its score there.
    EXPECT_EQ(gc().getPlayer(2, gc().playerColor[0])->score, 5);
    EXPECT_TRUE(GameObj::isLocal) << "the player's turn goes on after the reconnect";
    EXPECT_EQ(game.get("PlayerNames/Player3Text").get<rt::Text>()->text, "Bob (away)");
}

TEST_F(OnlineMatchTest, ASeatInTheLobbyIsTakenBackAfterADrop) {
    // The server keeps a dropped seat in the lobby as in a match (and the
    // room may have moved to another server process meanwhile).
    auto& c = openRoom(4);
    welcome(c, 4, 2);
    // The drop comes before any start event, so the seat has to be kept by the token from the
    // welcome alone.
    c.end("connection reset");
    ASSERT_TRUE(game.runUntil([&] { return socket.connections.size() == 2; }, 5)) << panelText("Text");
    auto& again = socket.last();
    again.accept();
    game.stepFrames(2);
    const json resume = json::parse(again.sent.at(0));
    EXPECT_EQ(resume["t"], "resume");
    EXPECT_EQ(resume["token"], kToken);
    ev::Welcome back;
    back.at = 4;
    back.token = kToken;
    back.code = "12345";
    back.snapshot.seats = 4;
    // Cat was not in the lobby before the drop: the panel must take its players from the snapshot
    // and not from what it showed earlier.
    back.snapshot.players = {{0, "Ann", false, true, false}, {1, "Bob", false, true, false}, {2, "Cat", false, true, false}};
    again.push(toText(back));
    game.stepFrames(2);
    EXPECT_EQ(panelText("Title"), "Room 12345");
    EXPECT_EQ(panelText("Text"), "Waiting for players: 3 of 4\nAnn\nBob\nCat");
    EXPECT_EQ(OnlineSession::get().stage(), OnlineSession::Stage::Lobby);
}

}  // namespace
