/*
 * Turns what an online session reports into calls on the match screen's GameController, and turns
 * the player's taps into session requests. Each update polls the session, starts the board once
 * the seats are known, applies a waiting snapshot, and then plays events until one of them starts
 * an animation. Wait and busy() hold later events in the session until the controller reports that
 * animation done. The sent flags and GameObj::isLocal decide which taps go out. Turn rings and
 * emote bubbles run on unscaled clock deadlines, which nextEventIn also uses to say when a frame
 * is next needed.
 */
#include "match/OnlineMatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "online/Overloaded.h"
#include "rules/Rules.h"
#include "scene/Image.h"

using content_edits::setText;

namespace {

OnlineSession& session() { return OnlineSession::get(); }

}  // namespace

void OnlineMatch::awake() {
    _instance = this;
    requestUpdates();
}

void OnlineMatch::onDestroy() {
    // Another instance may have awoken before this one is destroyed; its pointer must stay.
    if (_instance == this) _instance = nullptr;
    // Leaving the match screen gives the seat up: the others play on against the computer.
    if (GameObj::isOnline) session().leave();
    GameObj::isLocal = false;
}

// Seconds until update has something to do by the clock: the nearest of the reconnect, emote and
// ring deadlines, or infinity when none is running. A deadline already past gives 0, not a
// negative wait.
double OnlineMatch::nextEventIn() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (!GameObj::isOnline) return kNever;
    double next = kNever;
    if (session().reconnecting()) next = 0.5;  // knocking again needs frames while no connection is open
    if (emoteUntil_ >= 0) next = std::min(next, std::max(0.0, emoteUntil_ - runtime().clock().unscaledTime()));
    if (timerSeat_ >= 0 && timerLength_ > 0) {
        const double step = timerLength_ / kTimerSteps;
        // The moment the ring's next picture is due. With a 12000 ms turn a step lasts 1 s, so
        // while step 3 is shown the next is due 4 s after timerFrom_.
        const double due = timerFrom_ + step * (timerStep_ + 1) - runtime().clock().unscaledTime();
        next = std::min(next, std::max(0.0, due));
    }
    return next;
}

void OnlineMatch::update() {
    if (!GameObj::isOnline || !gameController) return;
    OnlineSession& online = session();
    online.poll(runtime());
    if (online.takeChange()) refreshPanel();
    if (!started_ && (online.stage() == OnlineSession::Stage::Playing || online.stage() == OnlineSession::Stage::Over) &&
        online.started().seats > 0)
        begin();
    // A snapshot is applied before queued events and without asking busy(), since it replaces the
    // board whatever is being animated. It can arrive before the stage check above has started the
    // match, so the start is tried again here; the board must exist first.
    if (auto snap = online.takeSnapshot()) {
        if (!started_ && online.started().seats > 0) begin();
        if (started_) applySnapshot(*snap);
    }
    if (started_) {
        // busy() is tested before nextEvent, so an event is not taken out of the session until it
        // can be played. apply sets wait_ for a roll or a move, which ends the loop for this
        // frame.
        online::ServerEvent e;
        while (!busy() && !gameController->gameOver() && online.nextEvent(e)) apply(e);
    }
    showTimer();
    if (emoteUntil_ >= 0 && runtime().clock().unscaledTime() >= emoteUntil_) hideEmotes();
}

// Seats come from the server as turn indexes; seatOfTurn maps them to the board's seats, which
// count from 1, hence the board - 1 when indexing bgHubs. An unknown name shows nothing.
void OnlineMatch::showEmote(int seat, const std::string& name) {
    const int board = rules::seatOfTurn(gameController->numOfPlayer, seat);
    if (board < 1 || size_t(board) > gameController->bgHubs.size()) return;
    for (const Emote& e : kEmotes) {
        if (name != e.name) continue;
        rt::Object* bubble = gameController->bgHubs[size_t(board - 1)]->child("Emote");
        if (!bubble) return;
        setText(bubble, "Text", e.said);
        bubble->setActive(true);
        // All bubbles share one deadline, so a second emote keeps an earlier one on show until its
        // own time is up.
        emoteUntil_ = runtime().clock().unscaledTime() + kEmoteSeconds;
    }
}

void OnlineMatch::hideEmotes() {
    emoteUntil_ = -1;
    for (rt::Object* hub : gameController->bgHubs)
        if (rt::Object* bubble = hub->child("Emote")) bubble->setActive(false);
}

void OnlineMatch::emoteTapped(const std::string& buttonName) {
    const double now = runtime().clock().unscaledTime();
    // "Emote_gg" sends "gg": the prefix is six characters long. saidAt_ starts far in the past, so
    // the first tap is not held back.
    if (buttonName.rfind("Emote_", 0) != 0 || now - saidAt_ < kEmoteSeconds) return;
    saidAt_ = now;
    session().emote(buttonName.substr(6));
}

void OnlineMatch::begin() {
    const OnlineSession::Start& s = session().started();
    started_ = true;
    // Sized by turn index before anything relabels a seat, as relabel reads status_ without
    // checking its length.
    status_.assign(size_t(s.seats), std::string());
    gameController->startOnline(s.seats, s.colours, s.names, session().seat());
    if (emotes) emotes->setActive(true);
    refreshPanel();
}

// wait_ is not cleared when the animation ends; it stays until the next event or snapshot.
// rollTapped relies on this to refuse taps between a finished roll and the next event.
bool OnlineMatch::busy() const {
    switch (wait_) {
        case Wait::Roll: return !gameController->turnHandedOver();
        case Wait::Move: return !gameController->moveClosed();
        case Wait::Nothing: return false;
    }
    return false;
}

void OnlineMatch::apply(const online::ServerEvent& event) {
    namespace ev = online::ev;
    GameController& gc = *gameController;
    wait_ = Wait::Nothing;
    std::visit(online::Overloaded{
                   [&](const ev::Turn& e) {
                       gc.currentTurn = e.seat;
                       // Taps count only on the player's own turn, and not once the computer has
                       // taken the seat over.
                       GameObj::isLocal = e.seat == session().seat() && !mineComputer_;
                       rollSent_ = moveSent_ = false;
                       gc.setDice();
                       startTimer(e.seat, e.ms);
                   },
                   [&](const ev::Rolled& e) {
                       gc.currentTurn = e.seat;
                       gc.diceNum = e.value;
                       // The roll shows as any other: the value is the server's, the tumble ours.
                       gc.playDiceAnim(false);
                       wait_ = Wait::Roll;
                       startTimer(e.seat, e.ms);
                   },
                   [&](const ev::Moved& e) {
                       startTimer(-1, 0);
                       gc.deactiveAllPlayers();
                       // A negative piece means that nothing moves. The move is closed directly
                       // and wait_ stays Nothing, so the next event can follow in the same frame.
                       if (e.piece < 0) {
                           gc.playerAnimationCompleted(nullptr);
                           return;
                       }
                       PlayerController* pc = gc.seatPieces(gc.playerColor[size_t(e.seat)])[size_t(e.piece)];
                       if (pc->boardPoint != e.from) {
                           // The board here has gone another way than the server's: take the server's.
                           runtime().log().warning("online: the board differs from the server's; asking for the room as it stands");
                           session().resync();
                       }
                       wait_ = Wait::Move;
                       gc.moveOriginalPlayer(pc);
                   },
                   [&](const ev::Away& e) {
                       // A negative seat becomes a huge size_t and fails this test too.
                       if (size_t(e.seat) < status_.size()) status_[size_t(e.seat)] = e.forGood ? "computer" : "away";
                       if (e.seat == session().seat() && e.forGood) {
                           mineComputer_ = true;
                           GameObj::isLocal = false;
                           gc.deactiveAllPlayers();
                       }
                       relabel(e.seat);
                   },
                   [&](const ev::Back& e) {
                       if (size_t(e.seat) < status_.size()) status_[size_t(e.seat)].clear();
                       relabel(e.seat);
                   },
                   [&](const ev::Emote& e) { showEmote(e.seat, std::string(online::nameOf(e.e))); },
                   [&](const ev::Over& e) { showOver(e); },
                   [](const auto&) {},  // the session keeps everything else
               },
               event);
}

// Builds the seat's label from its name and status, for example "YOU (away)"; an empty status adds
// nothing.
void OnlineMatch::relabel(int seat) {
    const OnlineSession::Start& s = session().started();
    if (seat < 0 || seat >= s.seats) return;
    std::string text = seat == session().seat() ? std::string("YOU") : s.names[size_t(seat)];
    const std::string& status = status_[size_t(seat)];
    if (!status.empty()) text += " (" + status + ")";
    gameController->labelSeat(seat, text);
}

// Sets board, labels, turn and timer from the server's state, dropping any wait for an animation.
// When the match is over it stops before preparing a turn; the final screen comes with the Over
// event.
void OnlineMatch::applySnapshot(const OnlineSession::Snapshot& s) {
    GameController& gc = *gameController;
    gc.deactiveAllPlayers();
    gc.showMatch(s.match);
    for (const online::Player& p : session().players())
        if (size_t(p.seat) < status_.size()) {
            status_[size_t(p.seat)] = p.computer ? "computer" : p.here ? "" : "away";
            if (p.seat == session().seat()) mineComputer_ = p.computer;
            relabel(p.seat);
        }
    wait_ = Wait::Nothing;
    if (s.match.over) return;
    gc.currentTurn = s.match.turn;
    gc.diceNum = s.match.value;
    GameObj::isLocal = gc.currentTurn == session().seat() && !mineComputer_;
    // Outside the Roll phase the value is already known, so a tap on the die must not ask for
    // another.
    rollSent_ = s.phase != online::Phase::Roll;
    moveSent_ = false;
    gc.setDice();
    startTimer(gc.currentTurn, s.ms);
    // The roll is already made, so play goes on from the value put in diceNum above.
    if (s.phase == online::Phase::Move) gc.movePlayerViaPlayer();
}

void OnlineMatch::showOver(const online::ev::Over& e) {
    GameController& gc = *gameController;
    startTimer(-1, 0);
    if (emotes) emotes->setActive(false);
    gc.winnerList.clear();
    const auto& seats = gc.seatRecords();
    // The ranking holds turn indexes in finishing order; winnerList takes the matching seat
    // records in that order and must be filled before the final screen is shown.
    for (int t : e.ranking)
        if (size_t(t) < seats.size()) gc.winnerList.push_back(seats[size_t(t)]);
    if (gc.diceCheck) setText(gc.diceCheck, "Text", session().diceCheck());
    gc.ShowGameOverScreen();
}

void OnlineMatch::rollTapped() {
    if (!GameObj::isLocal || rollSent_ || wait_ != Wait::Nothing) return;
    rollSent_ = true;
    session().roll();
}

void OnlineMatch::pieceTapped(PlayerController& piece) {
    // One request a turn: moveSent_ is cleared by the next Turn event or by a snapshot.
    if (!GameObj::isLocal || moveSent_) return;
    moveSent_ = true;
    // The marks go at once; the piece moves when the server says it has.
    gameController->deactiveAllPlayers();
    session().move(piece.pieceNumber);
}

void OnlineMatch::startTapped() { session().ready(); }

void OnlineMatch::refreshPanel() {
    if (!panel) return;
    const OnlineSession& online = session();
    using Stage = OnlineSession::Stage;
    std::string title = online.code().empty() ? std::string("Online match") : "Room " + online.code();
    std::string text;
    bool showPanel = true, showStart = false;
    switch (online.stage()) {
        case Stage::None:
        case Stage::Connecting:
            text = "Connecting to the game server...";
            break;
        case Stage::Failed:
            title = "Online match";
            text = online.problem();
            break;
        case Stage::Lobby: {
            const int seats = online.lobbySeats();
            text = "Waiting for players: " + std::to_string(online.players().size()) + " of " + std::to_string(seats);
            for (const online::Player& p : online.players()) text += "\n" + p.name + (p.ready ? " (ready)" : "");
            showStart = online.players().size() >= 2;
            break;
        }
        case Stage::Playing:
        case Stage::Over:
            // During play the panel stays hidden unless the connection is being restored; the text
            // is set either way.
            showPanel = online.reconnecting();
            text = "The connection dropped.\nReconnecting...";
            break;
    }
    setText(panel, "Title", title);
    setText(panel, "Text", text);
    if (rt::Object* start = panel->child("Start")) {
        start->setActive(showStart);
        setText(start, "Label", online.isCreator() ? "Start" : "Ready");
    }
    panel->setActive(showPanel);
}

// Replaces whatever ring was running. With ms at 0 the seat becomes -1, which keeps showTimer and
// nextEventIn from using the zero length. timerStep_ at -1 makes showTimer draw the first picture
// at once.
void OnlineMatch::startTimer(int seat, int ms) {
    timerSeat_ = ms > 0 ? seat : -1;
    timerFrom_ = runtime().clock().unscaledTime();
    timerLength_ = ms / 1000.0;
    timerStep_ = -1;
    for (size_t s = 0; s < gameController->bgHubs.size(); ++s)
        if (rt::Object* ring = gameController->bgHubs[s]->child("Timer")) ring->setActive(false);
    showTimer();
}

void OnlineMatch::showTimer() {
    if (timerSeat_ < 0 || !gameController) return;
    const double elapsed = runtime().clock().unscaledTime() - timerFrom_;
    // For a 30000 ms turn a step lasts 2.5 s: after 6 s the step is 2 and the picture is timer_10.
    // Past the end the step is held at 11, so the last picture is timer_1.
    const int step = std::min(kTimerSteps - 1, int(std::floor(elapsed / (timerLength_ / kTimerSteps))));
    if (step == timerStep_) return;
    timerStep_ = step;
    const int board = rules::seatOfTurn(gameController->numOfPlayer, timerSeat_);
    if (board < 1 || size_t(board) > gameController->bgHubs.size()) return;
    rt::Object* ring = gameController->bgHubs[size_t(board - 1)]->child("Timer");
    if (!ring) return;
    ring->setActive(true);
    // The ring shows what is left: whole at the start, one step less each kTimerSteps-th of the time.
    if (auto* img = ring->get<rt::Image>()) img->picture = {"hud/timer_" + std::to_string(kTimerSteps - step)};
}
