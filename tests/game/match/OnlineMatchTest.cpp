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
#include "rules/FairDice.h"
#include "rules/MatchText.h"
#include "rules/Rules.h"
#include "scene/Image.h"
#include "session/GameObj.h"
#include "session/OnlineSession.h"

namespace {

using nlohmann::json;

// A room's server in miniature: it plays the match on the rules from a seed,
// seat `mine` by the game's requests and the others by their first choice,
// and says so in the protocol's events.
class ScriptedServer {
public:
    ScriptedServer(int seats, int mine) : seats_(seats), mine_(mine) {
        for (size_t i = 0; i < seed_.bytes.size(); ++i) seed_.bytes[i] = uint8_t(37 * i + 11);
        state_ = rules::newMatch(false, seats, rules::diceFromSeed(seed_));
    }
    // The events that open the match, up to the first turn.
    std::vector<json> start() {
        std::vector<json> out;
        json colours = json::array(), names = json::array(), order = json::array();
        const char* kColours[] = {"RED", "GREEN", "YELLOW", "BLUE"};
        for (int t = 0; t < seats_; ++t) {
            colours.push_back(kColours[t]);
            names.push_back(t == mine_ ? "Ann" : "Rival " + std::to_string(t));
            order.push_back(rules::seatOfTurn(seats_, t));
        }
        out.push_back({{"t", "start"}, {"n", ++n_}, {"seats", seats_}, {"order", order}, {"colours", colours}, {"names", names},
                       {"rules", rules::kRulesVersion}, {"commit", rules::commitmentOf(seed_)}});
        nextTurn(out);
        return out;
    }
    // The events that answer one message of the game's.
    std::vector<json> answer(const json& m) {
        std::vector<json> out;
        const std::string t = m.value("t", "");
        if (t == "roll") {
            if (state_.turn != mine_ || phase_ != "roll") refused.push_back(m.dump());
            else roll(out);
        } else if (t == "move") {
            const int piece = m.value("piece", -1);
            bool offered = false;
            for (int i = 0; i < candidates_.count; ++i) offered = offered || candidates_.piece[size_t(i)] == piece;
            if (state_.turn != mine_ || phase_ != "move" || !offered) refused.push_back(m.dump());
            else move(out, piece);
        }
        return out;
    }
    bool over() const { return state_.over; }
    json emote(int seat, const char* e) { return {{"t", "emote"}, {"n", ++n_}, {"seat", seat}, {"e", e}}; }
    std::string history;
    std::vector<std::string> refused;  // requests out of turn or of a piece not offered
    int movesAsked = 0;
    bool tamper = false;  // the over event's history says another value for the first roll

private:
    void nextTurn(std::vector<json>& out) {
        if (!rules::prepareTurn(state_)) return;
        phase_ = "roll";
        out.push_back({{"t", "turn"}, {"n", ++n_}, {"seat", state_.turn}, {"ms", 15000}});
        if (state_.turn != mine_) roll(out);
    }
    void roll(std::vector<json>& out) {
        const int turn = state_.turn;
        candidates_ = rules::movablePieces(state_, turn, state_.value);
        json pieces = json::array();
        for (int i = 0; i < candidates_.count; ++i) pieces.push_back(candidates_.piece[size_t(i)]);
        const bool choice = candidates_.count >= 2 && rules::automaticPiece(state_, turn, candidates_) < 0;
        out.push_back({{"t", "rolled"}, {"n", ++n_}, {"seat", turn}, {"value", state_.value}, {"pieces", pieces},
                       {"ms", choice && turn == mine_ ? 15000 : 0}});
        if (choice && turn == mine_) {
            phase_ = "move";
            return;
        }
        const int automatic = candidates_.count == 0 ? -1
                              : choice               ? candidates_.piece[0]
                                                     : rules::automaticPiece(state_, turn, candidates_);
        move(out, candidates_.count == 1 ? candidates_.piece[0] : automatic);
    }
    void move(std::vector<json>& out, int piece) {
        if (state_.turn == mine_ && phase_ == "move") ++movesAsked;
        const int turn = state_.turn, value = state_.value;
        const rules::Move mv = piece < 0 ? rules::Move{} : rules::moveOf(state_, piece);
        const int from = piece < 0 ? -1 : rules::squareOf(state_, {int8_t(rules::seatOfTurn(seats_, turn)), int8_t(piece)});
        const rules::Outcome o = rules::play(state_, mv);
        rules::appendTurn(history, value, piece);
        out.push_back({{"t", "moved"}, {"n", ++n_}, {"seat", turn}, {"piece", piece}, {"from", from}, {"to", o.to},
                       {"captured", nullptr}, {"finished", o.finished}, {"again", o.again}, {"by", "player"}});
        if (!state_.over) return nextTurn(out);
        json ranking = json::array();
        for (int r = 0; r < state_.ranked; ++r) ranking.push_back(state_.ranking[size_t(r)]);
        std::string told = history;
        if (tamper) told[0] = told[0] == '1' ? '2' : '1';
        out.push_back({{"t", "over"}, {"n", ++n_}, {"ranking", ranking}, {"seed", rules::seedHex(seed_)}, {"history", told}});
    }

    int seats_, mine_, n_ = 1;  // the welcome's lobby came first
    rules::Seed seed_;
    rules::MatchState state_;
    std::string phase_;
    rules::Candidates candidates_;
};

class OnlineMatchTest : public ::testing::Test {
protected:
    ludo::testing::SocketStandIn socket;
    ludo::testing::TestGame game{{.seed = 3, .socket = &socket}};

    void TearDown() override { GameObj::isOnline = GameObj::isLocal = false; }

    GameController& gc() { return *GameController::_instance; }
    std::string panelText(const char* child) { return game.get(std::string("OnlineNotice/") + child).get<rt::Text>()->text; }

    // The game asks for a seat in a room of `seats` and opens the match screen, as the login button does.
    ludo::testing::SocketStandIn::Connection& openRoom(int seats) {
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
    void welcome(ludo::testing::SocketStandIn::Connection& c, int seats, int players) {
        c.push(json{{"t", "welcome"}, {"v", 1}, {"at", 0}, {"seat", 0}, {"token", std::string(32, 'a')}, {"code", "12345"},
                    {"public", false}, {"snapshot", {{"stage", "lobby"}, {"seats", seats}}}}
                   .dump());
        json list = json::array();
        for (int p = 0; p < players; ++p) list.push_back({{"seat", p}, {"name", p == 0 ? "Ann" : "Bob"}, {"ready", false}});
        c.push(json{{"t", "lobby"}, {"n", 1}, {"seats", seats}, {"creator", 0}, {"players", list}}.dump());
        game.stepFrames(2);
    }
    // Taps for the player as a finger would: the die when it waits, else a marked piece.
    void actForPlayer() {
        if (!GameObj::isLocal || gc().currentTurn < 0) return;
        const int seat = GameController::seatOfColour(gc().playerColor[size_t(gc().currentTurn)]);
        rt::Object* control = gc().dices[size_t(seat - 1)]->get<DiceController>()->animController;
        auto* anim = control ? control->get<rt::FrameAnimator>() : nullptr;
        if (control && control->activeInHierarchy() && !gc().turnHandedOver() && !(anim && anim->isPlaying())) {
            game.tap(*control);
            return;
        }
        for (PlayerController* p : gc().seatPieces(gc().playerColor[size_t(gc().currentTurn)]))
            if (p->isActiveAndEnabled() && game.tap(*p->object().child("Player"))) return;
    }
    // Runs the match against `server` until it is over on the screen.
    bool play(ScriptedServer& server, ludo::testing::SocketStandIn::Connection& c) {
        for (const json& e : server.start()) c.push(e.dump());
        for (int frame = 0; frame < 60 * 60 * 60; ++frame) {
            actForPlayer();
            game.stepFrames(1);
            for (const std::string& sent : c.takeSent())
                for (const json& e : server.answer(json::parse(sent))) c.push(e.dump());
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
    c.push(json{{"t", "lobby"}, {"n", 2}, {"seats", 4}, {"creator", 0},
                {"players", {{{"seat", 0}, {"name", "Ann"}}, {{"seat", 1}, {"name", "Bob"}, {"ready", true}}}}}
               .dump());
    game.stepFrames(2);
    EXPECT_EQ(panelText("Text"), "Waiting for players: 2 of 4\nAnn\nBob (ready)");
    ASSERT_TRUE(game.click("OnlineNotice/Start"));
    game.stepFrames(1);
    EXPECT_EQ(json::parse(c.sent.back())["t"], "ready");
    EXPECT_TRUE(gc().playerColor.empty()) << "nothing is laid out before the server's start";
}

TEST_F(OnlineMatchTest, AWholeMatchIsTheServersAndItsDiceVerify) {
    for (int seats : {2, 4}) {
        SCOPED_TRACE(seats);
        auto& c = openRoom(seats);
        welcome(c, seats, seats);
        ScriptedServer server(seats, 0);
        ASSERT_TRUE(play(server, c)) << "the match never ended on the screen";
        EXPECT_TRUE(server.over());
        EXPECT_TRUE(server.refused.empty()) << server.refused.front();
        EXPECT_GT(server.movesAsked, 0) << "the player never chose a piece";
        EXPECT_EQ(OnlineSession::get().history(), server.history);
        game.stepSeconds(1);
        EXPECT_EQ(game.get("GameOverScreen/DiceCheck/Text").get<rt::Text>()->text, "dice verified");
        const std::string banner = game.get("GameOverScreen/Ribbin/Text").get<rt::Text>()->text;
        const std::string first = game.get("GameOverScreen/WinnerList/Player1/WinnerName").get<rt::Text>()->text;
        EXPECT_EQ(banner, first == "Ann" ? "Winner" : "Loss");
        EXPECT_FALSE(game.get("GameOverScreen/Replay").activeSelf()) << "an online match is not replayed alone";
        OnlineSession::get().reset();
    }
}

TEST_F(OnlineMatchTest, ARecordThatTheSeedDoesNotGiveIsCalledOut) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    server.tamper = true;
    ASSERT_TRUE(play(server, c));
    game.stepSeconds(1);
    const std::string check = game.get("GameOverScreen/DiceCheck/Text").get<rt::Text>()->text;
    EXPECT_EQ(check.rfind("dice not verified", 0), 0u) << check;
}

TEST_F(OnlineMatchTest, TheSeatToMovesRingRunsDownItsTime) {
    auto& c = openRoom(2);
    welcome(c, 2, 2);
    ScriptedServer server(2, 0);
    for (const json& e : server.start()) c.push(e.dump());
    game.stepFrames(2);
    rt::Object& ring = game.get("Hud/BGHud1/Timer");
    const auto shown = [&] { return ring.activeInHierarchy() ? ring.get<rt::Image>()->picture.id : std::string("none"); };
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
    for (const json& e : server.start()) c.push(e.dump());
    game.stepFrames(2);
    ASSERT_TRUE(game.click("Emotes/Emote_gg"));
    ASSERT_TRUE(game.click("Emotes/Emote_wow"));  // too soon after the first: not sent
    game.stepFrames(1);
    int said = 0;
    for (const std::string& m : c.sent) said += json::parse(m)["t"] == "emote";
    EXPECT_EQ(said, 1);
    EXPECT_EQ(json::parse(c.sent.back()), json({{"t", "emote"}, {"e", "gg"}}));
    c.push(server.emote(1, "hurry").dump());
    game.stepFrames(2);
    rt::Object& bubble = game.get("Hud/BGHud3/Emote");
    EXPECT_TRUE(bubble.activeSelf());
    EXPECT_EQ(bubble.child("Text")->get<rt::Text>()->text, "Hurry up!");
    game.stepSeconds(2.6);
    EXPECT_FALSE(bubble.activeSelf());
}

TEST_F(OnlineMatchTest, TheServersRefusalOfTheRoomIsSaidOnThePanel) {
    auto& c = openRoom(2);
    c.push(R"({"t":"rejected","at":0,"of":"join","why":"no-such-room"})");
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
    for (const json& e : server.start()) c.push(e.dump());
    game.stepSeconds(1);
    ASSERT_TRUE(game.tap("PauseButton"));
    game.stepSeconds(0.6);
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
    for (const json& e : server.start()) c.push(e.dump());
    game.stepSeconds(2);
    c.end("connection reset");
    game.stepSeconds(0.5);
    EXPECT_EQ(panelText("Text"), "The connection dropped.\nReconnecting...");
    EXPECT_TRUE(game.find("OnlineNotice")->activeSelf());
    ASSERT_TRUE(game.runUntil([&] { return socket.connections.size() == 2; }, 5));
    auto& again = socket.last();
    EXPECT_EQ(again.url, c.url);
    again.accept();
    game.stepFrames(2);
    const json resume = json::parse(again.sent.at(0));
    EXPECT_EQ(resume["t"], "resume");
    EXPECT_EQ(resume["token"], std::string(32, 'a'));
    // The room as it stands: a piece of the player's out, the player to roll.
    rules::MatchState m = rules::newMatch(false, 2, {});
    m.seat[0].pieces[2] = {5, true, 7};
    m.arrivals = 7;
    m.turn = 0;
    again.push(json{{"t", "welcome"}, {"v", 1}, {"at", 9}, {"seat", 0}, {"token", std::string(32, 'a')}, {"code", "12345"},
                    {"snapshot",
                     {{"stage", "play"}, {"seats", 2}, {"colours", {"RED", "YELLOW"}}, {"match", rules::toText(m)},
                      {"phase", "roll"}, {"ms", 15000}, {"history", "6-"},
                      {"players", {{{"seat", 0}, {"name", "Ann"}}, {{"seat", 1}, {"name", "Bob"}, {"here", false}}}}}}}
                   .dump());
    game.stepSeconds(0.5);
    EXPECT_FALSE(game.find("OnlineNotice")->activeSelf()) << panelText("Text");
    EXPECT_EQ(gc().getPlayer(2, gc().playerColor[0])->score, 5);
    EXPECT_TRUE(GameObj::isLocal) << "the player's turn goes on after the reconnect";
    EXPECT_EQ(game.get("PlayerNames/Player3Text").get<rt::Text>()->text, "Bob (away)");
}

}  // namespace
