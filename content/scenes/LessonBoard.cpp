#include "scenes/LessonBoard.h"

#include <algorithm>

#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Board.h"
#include "session/GameObj.h"

namespace scenes {

namespace {

void runFor(rt::Runtime& runtime, double seconds) {
    for (double t = 0; t < seconds - 1e-6; t += rt::Clock::kStep) {
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
}

// Moves a piece to a score (kYard: its own yard square), keeping every
// square's list of pieces right; the next lay-out puts it there.
void place(GameController& gc, PlayerController& p, int score) {
    std::erase(gc.piecesToChangeOn(p.boardPoint), &p);
    p.activated = score != lessons::kYard;
    p.score = std::max(0, score);
    p.isAtFinalPath = score >= rules::kFirstColumnScore;
    p.atFinalHome = score == rules::kHomeScore;
    p.boardPoint = p.expectedSquare();
    gc.piecesToChangeOn(p.boardPoint).push_back(&p);
}

PlayerController& pieceOf(GameController& gc, int seat, int piece) {
    return *gc.piecesOfSeat(seat)[size_t(piece)]->get<PlayerController>();
}

}  // namespace

bool showLesson(rt::Runtime& runtime, const lessons::Lesson& lesson) {
    // The session a match of this mode starts from, with the board unturned
    // (seat k in its own colour) and the players' names.
    GameObj::isOnline = false;
    GameObj::numOfPlayers = lesson.seats;
    GameObj::numOfComPlayers = lesson.seats - 1;
    GameObj::isComputerMode = lesson.computer;
    GameObj::modeSelected = lesson.computer ? "ComputerMode" : "LocalMode";
    GameObj::SelectedColor = GameObj::COLORS[0];
    GameObj::playerData.clear();
    GameObj::setPlayerData();
    for (size_t t = 0; t < lesson.names.size() && t < GameObj::playerData.size(); ++t) GameObj::playerData[t].Name = lesson.names[t];
    if (!runtime.loadScreenNow("LudoBoard")) return false;
    // The seats are laid out a moment after the screen loads.
    for (int i = 0; i < 60 && !(GameController::_instance && !GameController::_instance->playerColor.empty()); ++i) runFor(runtime, rt::Clock::kStep);
    GameController* gc = GameController::_instance;
    if (!gc || gc->playerColor.empty()) return false;

    gc->deactiveAllPlayers();
    for (int seat : GameController::seatsInPlay(lesson.seats))
        for (int n = 0; n < 4; ++n) place(*gc, pieceOf(*gc, seat, n), lesson.scores[size_t(seat - 1)][size_t(n)]);
    gc->CheckTilesContainsMorePlayer();
    gc->CheckUpwardDownwardTiles();
    for (size_t rank = 0; rank < lesson.finished.size(); ++rank)
        if (rt::Object* badge = gc->WinnerTrophy ? gc->WinnerTrophy->child("Winner" + std::to_string(lesson.finished[rank])) : nullptr) {
            badge->setActive(true);
            content_edits::setPicture(badge, content_edits::pick(gc->winTrophy, int(rank)));
        }

    // The marked seat's turn, its die showing the lesson's value; the glow
    // pulses up to its brightest, and the match waits for the player.
    for (size_t t = 0; t < gc->playerColor.size(); ++t)
        if (GameController::seatOfColour(gc->playerColor[t]) == lesson.marked) gc->currentTurn = int(t);
    gc->isTestMode = true;
    gc->diceNum = lesson.die;
    gc->setDice();
    runFor(runtime, 0.24);
    if (lesson.captured) {
        const int square = pieceOf(*gc, lesson.captured->seat, lesson.captured->piece).boardPoint;
        gc->playEffect(gc->burst, gc->tiles[size_t(square)]->position(), {1, 1, 1, 1});
    }
    // The burst grown wide and fading, the pieces seen through it; the glow at its brightest.
    runFor(runtime, 0.26);
    std::vector<PlayerController*> ringed;
    for (int n : lesson.movable) ringed.push_back(&pieceOf(*gc, lesson.marked, n));
    if (!ringed.empty()) gc->showActivePlayers(ringed);
    return true;
}

}  // namespace scenes
