#include "Autoplay.h"

#include "Chaos.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/Runtime.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/Invariants.h"
#include "match/PlayerController.h"
#include "rules/Expert.h"
#include "scene/FrameAnimator.h"
#include "scenes/Screens.h"
#include "session/GameObj.h"
#include "session/SavedMatch.h"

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
    // The match's screen is gone: its pieces can no longer be named.
    void forgetPieces() {
        for (Event& e : ring_) e.piece = nullptr;
    }
    // Something the impatient player did; its words are kept for a failure report.
    void onChaos(std::string what) {
        note(nullptr, nullptr, -1);
        ring_[size_t(events - 1) % kRing].chaos = std::move(what);
        --matchEvents;  // the player's doing, not the match's
    }

    // The last event, in words.
    std::string last() const { return events ? words(ring_[size_t(events - 1) % kRing]) : "match start"; }
    // The events before the last one, oldest first.
    std::vector<std::string> before() const {
        std::vector<std::string> out;
        for (long e = std::max(0L, events - long(kRing)); e + 1 < events; ++e) out.push_back(words(ring_[size_t(e) % kRing]));
        return out;
    }
    static std::string describe(const PlayerController& p) { return p.color + " piece " + std::to_string(p.pieceNumber); }

    const PlayerController* finishedMoved = nullptr;
    long events = 0, matchEvents = 0;
    bool over = false;

private:
    struct Event {
        const char* what = nullptr;  // null: the player's doing, in `chaos`
        const PlayerController* piece = nullptr;
        int value = -1;
        std::string chaos;
    };
    static constexpr size_t kRing = 10;
    static std::string words(const Event& e) {
        std::string s = e.what ? e.what : e.chaos;
        if (e.piece) s += " " + describe(*e.piece);
        if (e.value >= 0) s += " " + std::to_string(e.value);
        return s;
    }
    void note(const char* what, const PlayerController* piece, int value) {
        Event& e = ring_[size_t(events) % kRing];
        e.what = what;
        e.piece = piece;
        e.value = value;
        ++events;
        ++matchEvents;
    }
    MatchResult& r_;
    Event ring_[kRing];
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

// A point where a tap reaches the piece the seat's level picks (or another
// marked piece on its square, which moves alike).
bool levelPieceTap(rt::Runtime& rt, GameController& gc, const std::vector<int>& levels, rt::Vec2& point) {
    if (gc.currentTurn < 0 || size_t(gc.currentTurn) >= levels.size() || size_t(gc.currentTurn) >= gc.playerColor.size()) return false;
    const rules::Move move = rules::levelMove(gc.matchState(), rules::Level(levels[size_t(gc.currentTurn)]));
    if (move.kind == rules::MoveKind::Pass) return false;
    const std::vector<PlayerController*>& pieces = gc.seatPieces(gc.playerColor[size_t(gc.currentTurn)]);
    PlayerController* picked = pieces[size_t(move.piece)];
    // The pick itself first: another piece moves alike but is another piece.
    std::vector<PlayerController*> order{picked};
    for (PlayerController* p : pieces)
        if (p != picked && p->boardPoint == picked->boardPoint) order.push_back(p);
    for (PlayerController* p : order) {
        if (!p->isActiveAndEnabled()) continue;
        const rt::Rect r = p->object().child("Player")->worldRect();
        for (float fx : {0.5f, 0.2f, 0.8f, 0.05f, 0.95f}) {
            const rt::Vec2 at{r.x + r.w * fx, r.y + r.h * 0.5f};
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
    if (!rt.tapReaches(*o, at)) return false;
    rt.input().queueTap(at);
    runFor(rt, settle);
    return true;
}

// Taps the object as soon as a finger can reach it (an overlay pops in from
// nothing), waiting at most `maxSeconds`.
bool tapWhenReachable(rt::Runtime& rt, const std::string& path, double maxSeconds) {
    for (double t = 0; t < maxSeconds; t += rt::Clock::kStep) {
        if (tapThrough(rt, path, 0.1)) return true;
        runFor(rt, rt::Clock::kStep);
    }
    return false;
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
    else if (tapWhenReachable(rt, "GameOverScreen/Home", 3)) {
    } else if (!o.chaos) {
        return "the game-over screen's menu button could not be tapped";
    } else if (rt.screenName() != "GameSelection") {
        rt.loadScreen("GameSelection");  // the player left the match some other way
    }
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

// What a wedged match looks like, for its failure report.
std::string matchState(rt::Runtime& rt, GameController& gc) {
    auto shown = &GameController::overlayShown;
    std::string s = "time scale " + std::to_string(rt.clock().timeScale()) + ", screen " + GameObj::screenName +
                    ", turn " + std::to_string(gc.currentTurn) + (gc.turnHandedOver() ? ", value handed over" : "") +
                    (gc.turnBusy() ? ", turn busy" : "") + (gc.moveInProgress() ? ", a move under way" : "");
    if (shown(gc.pauseScreen)) s += ", pause shown";
    if (shown(gc.removePlayerScreen)) s += ", seat list shown";
    if (shown(gc.removePlayerPopup)) s += ", removal prompt shown";
    if (shown(gc.gameOverScreen)) s += ", game over shown";
    if (!gc.playerColor.empty() && gc.currentTurn >= 0 && size_t(gc.currentTurn) < gc.playerColor.size()) {
        const int seat = GameController::seatOfColour(gc.playerColor[size_t(gc.currentTurn)]);
        auto* die = gc.dices[size_t(seat - 1)]->get<DiceController>();
        if (die && die->animController) {
            auto* anim = die->animController->get<rt::FrameAnimator>();
            s += std::string(", die of seat ") + std::to_string(seat) + (die->animController->activeInHierarchy() ? " shown" : " hidden") +
                 (anim && anim->isPlaying() ? " rolling" : "") + (die->object().activeInHierarchy() ? "" : ", its seat display hidden");
        }
    }
    return s;
}

// A match that a restart has just begun, which the next record plays on.
bool aMatchIsOpen(rt::Runtime& rt) {
    return rt.screenName() == "LudoBoard" && !rt.screenLoadPending() && GameController::_instance &&
           !GameController::_instance->gameOver();
}

MatchResult playOne(rt::Runtime& rt, const Options& o, rt::Random& choice, bool first, Chaos* chaos) {
    MatchResult result;
    result.mode = o.mode;
    result.seats = o.seats;
    if (chaos && !first && aMatchIsOpen(rt)) {
        result.mode = GameObj::isComputerMode ? "computer" : "local";
        result.seats = GameObj::numOfPlayers;
    } else if (o.fromSplash) {
        result.error = setUpThroughTheMenus(rt, o, first);
        if (!result.error.empty()) {
            result.ok = false;
            return result;
        }
    } else {
        std::optional<SavedMatch> kept;
        if (o.resumable) kept = SavedMatch::read(rt.resumeStore(), rt.log());
        if (kept) {
            kept->restoreSession();
            GameObj::isResuming = true;
            result.mode = kept->state.computerMatch ? "computer" : "local";
            result.seats = kept->state.seats;
            result.resumedAtTurn = kept->state.turns;
        } else {
            prepareSession(o.mode, o.seats, o.colour);
        }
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
    if (chaos) chaos->forget();
    const long actionsBefore = chaos ? chaos->actions() : 0;
    Recorder rec(result);
    gc->observer = &rec;
    // The match is ours while its controller lives and reports to us: a restart
    // may build the next one at the very same address.
    auto ours = [&] { return GameController::_instance == gc && gc->observer == &rec; };
    const double started = rt.clock().time(), startedUnscaled = rt.clock().unscaledTime();
    long checkedAt = -1;
    // With chaos: when the match last did something, on the clock that pauses
    // cannot stop and on the match's own.
    long progressSeen = 0;
    double progressAt = rt.clock().unscaledTime(), progressGameAt = rt.clock().time(), nudgedAt = progressAt;
    int nudges = 0;  // ways out tried since the match last did something
    constexpr double kQuietLimit = 120;  // no turn of any seat takes this long
    auto fail = [&](std::string why) {
        result.ok = false;
        result.error = std::move(why);
    };
    while (!rec.over) {
        // The impatient player may have left the match or restarted it.
        if (chaos && !ours()) {
            result.left = true;
            break;
        }
        double now = std::max(rt.clock().time() - started, rt.clock().unscaledTime() - startedUnscaled);
        if (now > o.maxGameSeconds) {
            fail("match did not end within " + std::to_string(int(o.maxGameSeconds)) + " s; " + matchState(rt, *gc));
            break;
        }
        // A resumable run picks by the seed and the turn: the same pick whether or not the run stopped before.
        if (o.resumable) choice.reseed(o.seed * 0x9e3779b97f4a7c15ull + uint64_t(gc->matchState().turns));
        bool acted = actForHumans(rt, choice, o.levels);
        const bool played = acted;
        if (chaos) {
            if (std::string did = chaos->maybeAct(rt); !did.empty()) {
                rec.onChaos(std::move(did));
                acted = true;
            }
        }
        if (chaos && (rec.matchEvents != progressSeen || played)) {  // a roll or a move the player started counts
            progressSeen = rec.matchEvents;
            nudges = 0;
            progressAt = rt.clock().unscaledTime();
            progressGameAt = rt.clock().time();
        }
        if (chaos && !acted && rt.clock().unscaledTime() - std::max(progressAt, nudgedAt) > kQuietLimit) {
            // A match that goes quiet is waiting for the player: for a resume, an
            // answer, a closed list. If nothing like that is left while the
            // match's own clock runs on, or if nudging it for ten minutes brings
            // nothing, it is wedged.
            std::string how;
            const bool nudged = chaos->unstick(rt, how);
            const bool longQuiet = rt.clock().unscaledTime() - progressAt > 5 * kQuietLimit;
            if (nudged) ++nudges;
            if (nudged ? longQuiet && nudges > 5
                       : longQuiet || rt.clock().time() - progressGameAt > kQuietLimit || rt.clock().timeScale() == 0) {
                fail("wedged: nothing happened in the match for " + std::to_string(int(rt.clock().unscaledTime() - progressAt)) +
                     " s (" + std::to_string(int(rt.clock().time() - progressGameAt)) + " s of match time)" +
                     (nudged ? ", whatever the player did" : " and nothing a player can do goes on") +
                     (how.empty() ? "" : " (" + how + ")") + "; " + matchState(rt, *gc));
                break;
            }
            if (nudged) {
                rec.onChaos(std::move(how));
                acted = true;
            }
            nudgedAt = rt.clock().unscaledTime();
        }
        double wait = rt.nextEventIn();
        if (!acted && std::isinf(wait)) {
            // Nothing is due and nothing can be tapped: a player can always go on
            // from a pause or a prompt; anything else is a wedged match.
            std::string how;
            if (!chaos || !chaos->unstick(rt, how)) {
                fail("stalled: nothing is due and nothing can be tapped" + (how.empty() ? "" : " (" + how + ")") + "; " + matchState(rt, *gc));
                break;
            }
            rec.onChaos(std::move(how));
            acted = true;
        }
        // Idle frames are skipped up to the one before the next event, which
        // then runs as a frame of its own: tweens take their start values in
        // their first frame and events fall in the same frames as in real play.
        double dt = rt::Clock::kStep;
        if (o.skipIdle && !acted && wait > 2 * rt::Clock::kStep)
            dt = (std::ceil(wait / rt::Clock::kStep - 1e-6) - 1) * rt::Clock::kStep;
        // The match has stood waiting for the player since the event that asked
        // for this tap fell due (within the last frame), until the frame that takes it.
        const double scale = rt.clock().timeScale();
        const double asked =
            played && scale > 0 ? std::clamp(rt.clock().time() - rt.clock().lastEventTime(), 0.0, scale * rt::Clock::kStep) / scale : 0;
        rt.frame(dt);
        rt.endFrame();
        if (played) result.playerSeconds += asked + dt;
        if (o.afterFrame) o.afterFrame(dt);
        ++result.frames;
        if (rec.finishedMoved) {
            fail("a finished piece moved: " + Recorder::describe(*rec.finishedMoved));
            break;
        }
        if (chaos && !ours()) continue;  // gone with its screen: nothing to check
        if (o.checkInvariants && rec.events != checkedAt) {
            checkedAt = rec.events;
            std::string broken = checkBoardInvariants(*gc);
            if (!broken.empty()) {
                fail(broken);
                break;
            }
        }
    }
    if (!ours()) rec.forgetPieces();  // gone with its screen
    result.event = rec.last();
    if (!result.ok) result.before = rec.before();
    result.eventNumber = rec.events;
    result.gameSeconds = rt.clock().time() - started;
    result.unscaledSeconds = rt.clock().unscaledTime() - startedUnscaled;
    if (o.reportSpeed) result.speed = int(GameController::matchTimeScale());
    if (chaos) result.chaosActions = chaos->actions() - actionsBefore;
    if (ours() && o.resumable) {
        // Counted from the match's start, before the run that resumed it too.
        const rules::MatchState st = gc->matchState();
        result.turns = st.turns;
        result.moves = st.moves;
        result.captures = st.captures;
    }
    if (ours()) {
        for (const auto& w : gc->winnerList) result.finishingOrder.push_back(w.Color);
        if (gc->isComputer && rec.over) result.finishingOrder = {gc->playColor[size_t(gc->currentTurn)]};
        if (!result.finishingOrder.empty())
            for (size_t t = 0; t < gc->playColor.size(); ++t)
                if (gc->playColor[t] == result.finishingOrder[0]) result.winnerTurn = int(t);
        gc->observer = nullptr;
    }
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

bool actForHumans(rt::Runtime& rt, rt::Random& choice, const std::vector<int>& levels) {
    GameController* gc = GameController::_instance;
    if (!gc || gc->gameOver()) return false;
    // Each match's controller is new: its computer seats learn their levels here.
    if (!levels.empty() && gc->seatLevels != levels) gc->seatLevels = levels;
    if (rt::Object* control = rollControlToTap(*gc)) {
        rt::Rect r = control->worldRect();
        const rt::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        // Under an open list or prompt the die cannot be reached: the player closes that first.
        if (!rt.tapReaches(*control, at)) return false;
        rt.input().queueTap(at);
        return true;
    }
    if (rt::Vec2 p; isHumanTurn(*gc) && !levels.empty() && levelPieceTap(rt, *gc, levels, p)) {
        rt.input().queueTap(p);
        return true;
    }
    if (rt::Vec2 p; isHumanTurn(*gc) && levels.empty() && markedPieceTap(rt, *gc, choice, p)) {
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
    if (animated) {
        j["frames"] = frames;
        j["game_seconds"] = std::round(gameSeconds * 1000) / 1000;
        if (speed) {
            j["speed"] = speed;
            j["unscaled_seconds"] = std::round(unscaledSeconds * 1000) / 1000;
            j["player_seconds"] = std::round(playerSeconds * 1000) / 1000;
        }
    }
    if (left) j["left"] = true;
    if (chaosActions) j["chaos_actions"] = chaosActions;
    if (resumedAtTurn >= 0) j["resumed_at_turn"] = resumedAtTurn;
    if (!ok) {
        j["error"] = error;
        j["event"] = event;
        j["event_number"] = eventNumber;
        j["before"] = before;
    }
    return j.dump();
}

bool run(rt::Runtime& rt, const Options& o, const std::function<void(const MatchResult&)>& report) {
    rt::Random choice(o.seed ^ 0x5eed);
    std::unique_ptr<Chaos> chaos = o.chaos ? std::make_unique<Chaos>(choice) : nullptr;
    for (int m = 0; m < o.matches; ++m) {
        Options mo = o;
        if (o.chaos && m > 0) {
            // Each new match with other settings, as a player changes them.
            mo.mode = choice.range(0, 2) ? "computer" : "local";
            mo.seats = choice.range(2, 5);
            const int c = choice.range(-1, 4);
            mo.colour = c < 0 ? "" : GameObj::COLORS[size_t(c)];
        }
        MatchResult r = playOne(rt, mo, choice, m == 0, chaos.get());
        report(r);
        if (!r.ok) return false;
    }
    return true;
}

}  // namespace autoplay
