/*
 * Plays one online match with nobody at the controls: it fills the shared GameObj fields, opens or
 * joins a room through OnlineSession, loads the board and then steps the runtime frame by frame.
 * Each pass may tap for the local player, holds the game's clock back to the wall clock, and then
 * asks the session and the GameController whether there is a reason to stop. The loop ends only by
 * returning the exit code.
 */
#include "OnlinePlay.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "Autoplay.h"
#include "core/Runtime.h"
#include "platform/Backend.h"
#include "match/GameController.h"
#include "session/GameObj.h"
#include "session/OnlineSession.h"

namespace online_play {

namespace {

void print(const nlohmann::json& j) {
    // The flush lets a program that reads this output through a pipe see the room code while the
    // match still runs.
    std::printf("%s\n", j.dump().c_str());
    std::fflush(stdout);
}

}  // namespace

int run(rt::Runtime& rt, rt::Backend& backend, const Options& o) {
    OnlineSession& online = OnlineSession::get();
    GameObj::isOnline = true;
    GameObj::isWorldWide = o.room == "quick";
    GameObj::numOfPlayers = o.seats;
    GameObj::SelectedColor = o.colour;
    GameObj::playerName = o.name;
    GameObj::modeSelected = GameObj::isWorldWide ? "OnlineMode" : "ChallengeMode";
    // Any room but the two words goes through std::stoi, which throws on text that does not start
    // with a number, so the caller must have checked it as parseOptions does. "00427" joins as
    // 427.
    if (o.room == "create") online.create(rt, o.seats, o.colour, o.name);
    else if (o.room == "quick") online.quick(rt, o.seats, o.colour, o.name);
    else online.join(rt, std::stoi(o.room), o.name);
    rt.loadScreenNow("LudoBoard");
    rt::Random choice(o.seed ^ 0x0411e);
    bool toldRoom = false, started = false;
    const double start = rt.clock().unscaledTime(), realStart = backend.now();
    for (;;) {
        const double dt = rt::Clock::kStep;
        if (GameObj::isLocal) autoplay::actForHumans(rt, choice);
        rt.frame(dt);
        rt.endFrame();
        // The game's clock keeps to the wall clock's at `pace`: the server's deadlines are real seconds.
        for (double wait; (wait = realStart + rt.clock().unscaledTime() / o.pace - backend.now()) > 0;)
            backend.waitForEvents(wait);
        // A private room's creator starts the match once every seat is taken.
        if (!started && online.isCreator() && online.stage() == OnlineSession::Stage::Lobby &&
            int(online.players().size()) >= o.seats)
            if (rt::Object* button = rt.find("OnlineNotice/Start"); button && button->activeInHierarchy()) {
                const rt::Rect r = button->worldRect();
                const rt::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
                // While something covers the button no tap is queued and `started` stays false, so
                // the next pass tries again; once queued, the tap is not repeated.
                if (rt.tapReaches(*button, at)) {
                    rt.input().queueTap(at);
                    started = true;
                }
            }
        if (!toldRoom && !online.code().empty()) {
            toldRoom = true;
            print({{"room", online.code()}, {"seat", online.seat()}});
        }
        GameController* gc = GameController::_instance;
        if (o.stopAfter > 0 && rt.clock().time() >= o.stopAfter) {
            print({{"online", "picture"}, {"room", online.code()}, {"turns", online.history().size() / 2}});
            return o.picture && o.picture() ? 0 : 1;
        }
        if (gc && gc->gameOver()) {
            if (o.stopAfter > 0) {
                // A picture of the end: the result panel once it has popped in.
                for (int i = 0; i < 90; ++i) {
                    rt.frame(dt);
                    rt.endFrame();
                }
                return o.picture && o.picture() ? 0 : 1;
            }
            nlohmann::json ranking = nlohmann::json::array();
            for (const GameObj::player& p : gc->winnerList) ranking.push_back(p.Name);
            // A finished match still exits with 1 unless the dice check gives exactly this text.
            const bool verified = online.diceCheck() == "dice verified";
            print({{"online", "over"}, {"room", online.code()}, {"seat", online.seat()}, {"ranking", ranking},
                   {"dice", online.diceCheck()}, {"turns", online.history().size() / 2}, {"history", online.history()}});
            return verified ? 0 : 1;
        }
        if (online.stage() == OnlineSession::Stage::Failed) {
            print({{"online", "failed"}, {"problem", online.problem()}});
            return 1;
        }
        // The limit is in real seconds but the clock counts game seconds, hence the factor: 600 at
        // pace 4 allows 2400.
        if (rt.clock().unscaledTime() - start > o.maxSeconds * o.pace) {
            print({{"online", "timeout"}, {"stage", int(online.stage())}});
            return 1;
        }
    }
}

}  // namespace online_play
