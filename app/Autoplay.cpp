#include "Autoplay.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/Runtime.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/Invariants.h"
#include "match/PlayerController.h"
#include "scene/FrameAnimator.h"
#include "scenes/Screens.h"
#include "session/GameObj.h"

namespace autoplay {

namespace {

// Counts what happens and remembers the last event for failure reports; the
// report's text is only made when one is needed.
class Recorder : public MatchObserver {
public:
    explicit Recorder(MatchResult& r) : r_(r) {}
    void onTurnPrepared(int t) override {
        ++r_.turns;
        note("turn prepared for turn index", nullptr, t);
    }
    void onMoveStarted(PlayerController& p) override {
        if (p.atFinalHome && !finishedMoved) finishedMoved = &p;
        ++r_.moves;
        note("move of", &p, -1);
    }
    void onStep(PlayerController& p) override { note("step to square", &p, p.boardPoint); }
    void onCapture(PlayerController& p) override {
        ++r_.captures;
        note("capture of", &p, -1);
    }
    void onMoveClosed() override { note("move closed", nullptr, -1); }
    void onGameOver() override {
        over = true;
        note("game over", nullptr, -1);
    }

    // The last event, in words.
    std::string last() const {
        std::string s = what_;
        if (piece_) s += " " + describe(*piece_);
        if (value_ >= 0) s += " " + std::to_string(value_);
        return s;
    }
    static std::string describe(const PlayerController& p) { return p.color + " piece " + std::to_string(p.pieceNumber); }

    const PlayerController* finishedMoved = nullptr;
    long events = 0;
    bool over = false;

private:
    void note(const char* what, const PlayerController* piece, int value) {
        what_ = what;
        piece_ = piece;
        value_ = value;
        ++events;
    }
    MatchResult& r_;
    const char* what_ = "match start";
    const PlayerController* piece_ = nullptr;
    int value_ = -1;
};

bool isHumanTurn(const GameController& gc) { return !gc.isComputer || gc.currentTurn == 0; }

// The roll control of the seat to move, when it waits for a finger.
rt::Object* rollControlToTap(GameController& gc) {
    if (!isHumanTurn(gc) || gc.turnHandedOver() || gc.playerColor.empty()) return nullptr;
    int seat = GameController::seatOfColour(gc.playerColor[size_t(gc.currentTurn)]);
    auto* die = gc.dices[size_t(seat - 1)]->get<DiceController>();
    rt::Object* control = die->animController;
    if (!control || !control->activeInHierarchy()) return nullptr;
    auto* anim = control->get<rt::FrameAnimator>();
    if (anim && anim->isPlaying()) return nullptr;
    return control;
}

// A point where a tap reaches a piece marked as movable, if any is marked.
bool markedPieceTap(rt::Runtime& rt, GameController& gc, rt::Random& choice, rt::Vec2& point) {
    std::vector<PlayerController*> marked;
    for (const std::string& colour : GameObj::COLORS)
        for (PlayerController* p : gc.seatPieces(colour))
            if (p->isActiveAndEnabled()) marked.push_back(p);
    if (marked.empty()) return false;
    // Pieces sharing a square overlap: try points across the chosen piece until one reaches it.
    size_t first = size_t(choice.range(0, int(marked.size())));
    for (size_t n = 0; n < marked.size(); ++n) {
        PlayerController* p = marked[(first + n) % marked.size()];
        rt::Object* picture = p->object().child("Player");
        rt::Rect r = picture->worldRect();
        for (float fx : {0.5f, 0.2f, 0.8f, 0.05f, 0.95f}) {
            rt::Vec2 at{r.x + r.w * fx, r.y + r.h * 0.5f};
            rt::Object* hit = rt.hitTest(at);
            if (hit && hit->parent() == &p->object()) {
                point = at;
                return true;
            }
        }
    }
    return false;
}

void runFor(rt::Runtime& rt, double seconds) {
    for (int i = 0, n = int(std::ceil(seconds / rt::Clock::kStep - 1e-6)); i < n; ++i) {
        rt.frame(rt::Clock::kStep);
        rt.endFrame();
    }
}

// Taps the middle of the object at `path` as a finger would; false when it is
// missing or something else would take the tap there.
bool tapThrough(rt::Runtime& rt, const std::string& path, double settle = 0.6) {
    rt::Object* o = rt.find(path);
    if (!o || !o->activeInHierarchy()) return false;
    const rt::Rect r = o->worldRect();
    const rt::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
    bool reaches = false;
    for (rt::Object* hit = rt.hitTest(at); hit; hit = hit->parent()) reaches = reaches || hit == o;
    if (!reaches) return false;
    rt.input().queueTap(at);
    runFor(rt, settle);
    return true;
}

bool runUntilScreen(rt::Runtime& rt, const std::string& screen, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += rt::Clock::kStep) {
        if (rt.screenName() == screen && !rt.screenLoadPending()) return true;
        runFor(rt, rt::Clock::kStep);
    }
    return false;
}

// From wherever the last match left the player to a new match, by the
// buttons a player would press; empty when it worked, else what failed.
std::string setUpThroughTheMenus(rt::Runtime& rt, const Options& o, bool first) {
    if (first) rt.loadScreenNow(scenes::kFirstScreen);
    else if (!tapThrough(rt, "GameOverScreen/Home", 0.1)) return "the game-over screen's menu button could not be tapped";
    if (!runUntilScreen(rt, "GameSelection", 5)) return "the selection screen did not open";
    runFor(rt, 0.2);
    std::vector<std::string> taps;
    if (o.mode == "computer") {
        taps = {"ModeButtons/ComputerButton", "ComputerMode/CompPlayerSelection/ComP" + std::to_string(o.seats - 1)};
        if (!o.colour.empty())
            taps.insert(taps.end(), {"ComputerMode/ColorButton", "ColorScheme/Color" + o.colour, "ColorScheme/OkButton"});
        taps.push_back("ComputerMode/PlayButton");
    } else {
        taps = {"ModeButtons/LocalButton", "LocalMode/LocalPlayersButton/LocalP" + std::to_string(o.seats), "LocalMode/PlayButton"};
    }
    for (const std::string& path : taps)
        if (!tapThrough(rt, path)) return "could not tap " + path + " on " + rt.screenName();
    if (!runUntilScreen(rt, "LudoBoard", 2)) return "the match screen did not open";
    return {};
}

MatchResult playOne(rt::Runtime& rt, const Options& o, rt::Random& choice, bool first) {
    MatchResult result;
    result.mode = o.mode;
    result.seats = o.seats;
    if (o.fromSplash) {
        result.error = setUpThroughTheMenus(rt, o, first);
        if (!result.error.empty()) {
            result.ok = false;
            return result;
        }
    } else {
        prepareSession(o.mode, o.seats, o.colour);
        if (rt.screenName().empty()) rt.loadScreenNow("LudoBoard");
        else {
            rt.loadScreen("LudoBoard");
            rt.frame(rt::Clock::kStep);
            rt.endFrame();
        }
    }
    GameController* gc = GameController::_instance;
    if (!gc) {
        result.ok = false;
        result.error = "the match screen has no controller";
        return result;
    }
    Recorder rec(result);
    gc->observer = &rec;
    const double started = rt.clock().time();
    long checkedAt = -1;
    while (!rec.over) {
        double now = rt.clock().time() - started;
        if (now > o.maxGameSeconds) {
            result.ok = false;
            result.error = "match did not end within " + std::to_string(o.maxGameSeconds) + " game seconds";
            break;
        }
        bool acted = actForHumans(rt, choice);
        double wait = rt.nextEventIn();
        if (!acted && std::isinf(wait)) {
            result.ok = false;
            result.error = "stalled: nothing is due and nothing can be tapped";
            break;
        }
        // Idle frames are skipped up to the one before the next event, which
        // then runs as a frame of its own: tweens take their start values in
        // their first frame and events fall in the same frames as in real play.
        double dt = rt::Clock::kStep;
        if (o.skipIdle && !acted && wait > 2 * rt::Clock::kStep)
            dt = (std::ceil(wait / rt::Clock::kStep - 1e-6) - 1) * rt::Clock::kStep;
        rt.frame(dt);
        rt.endFrame();
        ++result.frames;
        if (rec.finishedMoved) {
            result.ok = false;
            result.error = "a finished piece moved: " + Recorder::describe(*rec.finishedMoved);
            break;
        }
        if (o.checkInvariants && rec.events != checkedAt) {
            checkedAt = rec.events;
            std::string broken = checkBoardInvariants(*gc);
            if (!broken.empty()) {
                result.ok = false;
                result.error = broken;
                break;
            }
        }
    }
    result.event = rec.last();
    result.gameSeconds = rt.clock().time() - started;
    for (const auto& w : gc->winnerList) result.finishingOrder.push_back(w.Color);
    if (gc->isComputer && rec.over) result.finishingOrder = {gc->playColor[size_t(gc->currentTurn)]};
    gc->observer = nullptr;
    return result;
}

}  // namespace

void prepareSession(const std::string& mode, int seats, const std::string& colour) {
    GameObj::setPlayerData();
    const bool computer = mode == "computer";
    GameObj::numOfPlayers = seats;
    GameObj::isComputerMode = computer;
    GameObj::modeSelected = computer ? "ComputerMode" : "LocalMode";
    // The computer opponents and the human's colour belong to the computer
    // mode; a local match leaves what the player chose for it as it is.
    if (computer) {
        GameObj::numOfComPlayers = seats - 1;
        if (!colour.empty()) GameObj::SelectedColor = colour;
    }
}

bool actForHumans(rt::Runtime& rt, rt::Random& choice) {
    GameController* gc = GameController::_instance;
    if (!gc || gc->gameOver()) return false;
    if (rt::Object* control = rollControlToTap(*gc)) {
        rt::Rect r = control->worldRect();
        rt.input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
        return true;
    }
    if (rt::Vec2 p; isHumanTurn(*gc) && markedPieceTap(rt, *gc, choice, p)) {
        rt.input().queueTap(p);
        return true;
    }
    return false;
}

std::string MatchResult::toJson() const {
    nlohmann::json j;
    j["mode"] = mode;
    j["seats"] = seats;
    j["finishing_order"] = finishingOrder;
    j["turns"] = turns;
    j["moves"] = moves;
    j["captures"] = captures;
    j["frames"] = frames;
    j["game_seconds"] = std::round(gameSeconds * 1000) / 1000;
    if (!ok) {
        j["error"] = error;
        j["event"] = event;
    }
    return j.dump();
}

bool run(rt::Runtime& rt, const Options& o, const std::function<void(const MatchResult&)>& report) {
    rt::Random choice(o.seed ^ 0x5eed);
    for (int m = 0; m < o.matches; ++m) {
        MatchResult r = playOne(rt, o, choice, m == 0);
        report(r);
        if (!r.ok) return false;
    }
    return true;
}

}  // namespace autoplay
