// Keeping the match in play for a later run, and putting a kept match back on the board.
#include <algorithm>

#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Rules.h"
#include "scene/Button.h"
#include "session/SavedMatch.h"

void GameController::keepMatch(const rules::MatchState& atHandOver, bool newHandOver) {
    handOver_ = atHandOver;
    if (newHandOver) handOverTally_ = tally_;
    if (GameObj::isOnline || gameOver_) return;
    // The session (mode, colours, names) is written with the match's first
    // hand-over; it does not change during the match.
    if (!keptSession_ || !SavedMatch::kept(runtime().resumeStore()))
        SavedMatch::ofSession(atHandOver, handOverTally_).write(runtime().resumeStore());
    else SavedMatch::writeState(runtime().resumeStore(), atHandOver, handOverTally_);
    keptSession_ = true;
}

void GameController::forgetMatch() { SavedMatch::clear(runtime().resumeStore()); }

// The statistics. A match resumed after a run ended goes on with the tally
// kept at its hand-over, so that it counts once, as one match.

void GameController::tallyRoll(int turn, int value) {
    if (GameObj::isOnline) return;
    ++tally_.rolls;
    // Against the computer only the player's own sixes count; with friends every seat's.
    if (value == 6 && (!isComputer || turn == 0)) ++tally_.sixes;
}

void GameController::countFinished() {
    if (GameObj::isOnline || counted_) return;
    counted_ = true;
    const int place = isComputer ? Statistics::placeOf(matchState(), 0, currentTurn) : 0;
    Statistics::recordFinished(statsMode(), numOfPlayer, place, tally_);
}

void GameController::countLeft() {
    if (GameObj::isOnline || counted_ || gameOver_ || tally_.rolls == 0) return;
    counted_ = true;
    Statistics::recordLeft(statsMode(), numOfPlayer, tally_);
    // Saved now: the selection screen reads the store again as it starts.
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void GameController::countReplaced(const SavedMatch& kept) {
    if (kept.tally.rolls == 0) return;
    Statistics::recordLeft(kept.state.computerMatch ? Statistics::Mode::Computer : Statistics::Mode::Local, kept.state.seats,
                           kept.tally);
    SaveData::SaveLocalData(runtime().store(), runtime().log());
}

void GameController::resumeFrom(const rules::MatchState& s) {
    if (!cached_) cacheComponents();
    // Every piece leaves its yard; those on the board go back on their squares
    // in the order they arrived, which decides the first piece of a square.
    std::vector<std::pair<uint32_t, PlayerController*>> arrived;
    for (int seat : seatsInPlay(numOfPlayer)) {
        const rules::SeatState& st = s.seatOf(seat);
        for (size_t n = 0; n < pieceCtl_[seat - 1].size() && n < st.pieces.size(); ++n) {
            PlayerController* pc = pieceCtl_[seat - 1][n];
            const rules::PieceState& p = st.pieces[n];
            playerToRemoveFromTile(pc);
            pc->score = p.score;
            pc->activated = p.out;
            pc->isAtFinalPath = p.inColumn();
            pc->atFinalHome = p.home();
            pc->boardPoint = pc->expectedSquare();
            if (!st.removed) arrived.push_back({p.arrival, pc});
        }
        if (!pieceCtl_[seat - 1].empty()) pieceCtl_[seat - 1][0]->playerTotalMoves = st.rolls;
    }
    std::stable_sort(arrived.begin(), arrived.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [when, pc] : arrived) piecesToChangeOn(pc->boardPoint).push_back(pc);
    for (int seat : seatsInPlay(numOfPlayer)) {
        if (!s.seatOf(seat).removed) continue;
        takeSeatOff(seat, false);
        if (rt::Object* row = removePlayerScreen ? removePlayerScreen->child("RemovePlayer" + std::to_string(seat)) : nullptr)
            if (auto* b = row->get<rt::Button>()) b->interactable = false;
    }
    currentTurn = s.turn;
    diceNum = s.value;
    totalPlayers = s.playing;
    GameObj::setPlayerData();
    winnerList.clear();
    for (int r = 0; r < s.ranked; ++r) {
        const int t = s.ranking[size_t(r)];
        winnerList.push_back(seatRecords()[size_t(t)]);
        if (WinnerTrophy)
            if (rt::Object* badge = WinnerTrophy->child("Winner" + std::to_string(rules::seatOfTurn(numOfPlayer, t)))) {
                badge->setActive(true);
                content_edits::setPicture(badge, content_edits::pick(winTrophy, r));
            }
    }
    if (totalPlayers <= 2 && removePlayerBtn) removePlayerBtn->setActive(false);
    turnsPrepared_ = s.turns;
    movesStarted_ = s.moves;
    capturesMade_ = s.captures;
    runtime().random().setState(s.random.state());
    CheckTilesContainsMorePlayer();
    CheckUpwardDownwardTiles();
}
