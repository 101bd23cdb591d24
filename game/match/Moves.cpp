// Carrying out a move: finding movable pieces, entering, walking, captures,
// laying out shared squares, and closing the move.
#include <algorithm>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Rules.h"
#include "scene/Image.h"

namespace {
AudioController* audio() { return AudioController::_instance; }
}  // namespace

void GameController::movePlayerViaPlayer() {
    const std::vector<PlayerController*>& pieces = seatPieces(playerColor[size_t(currentTurn)]);
    const rules::Candidates candidates = rules::movablePieces(matchState(), currentTurn, diceNum);
    std::vector<PlayerController*> movable;
    for (int i = 0; i < candidates.count; ++i) movable.push_back(pieces[size_t(candidates.piece[size_t(i)])]);
    if (GameObj::isOnline) {
        // The server moves every piece: here the player's choice is only
        // offered, where the rules leave one, and its tap asks the server.
        if (GameObj::isLocal && movable.size() >= 2 && rules::automaticPiece(matchState(), currentTurn, candidates) < 0)
            showActivePlayers(movable);
        return;
    }
    if (movable.empty()) {
        playerAnimationCompleted(nullptr);
    } else if (movable.size() == 1) {
        moveOriginalPlayer(movable[0]);
    } else if (!checkAutomaticMove(movable)) {
        showActivePlayers(movable);
    }
}

bool GameController::checkAutomaticMove(const std::vector<PlayerController*>& movable) {
    if (movable.empty()) return false;
    rules::Candidates candidates;
    for (PlayerController* p : movable)
        if (candidates.count < rules::kPiecesPerSeat) candidates.piece[size_t(candidates.count++)] = int8_t(p->pieceNumber);
    const int piece = rules::automaticPiece(matchState(), currentTurn, candidates);
    if (piece < 0) return false;
    moveOriginalPlayer(seatPieces(playerColor[size_t(currentTurn)])[size_t(piece)]);
    return true;
}

void GameController::showActivePlayers(const std::vector<PlayerController*>& movable) {
    awaitingTap_ = true;
    for (PlayerController* p : movable) {
        // The draw order of neighbouring squares can bury a piece of a shared
        // square under the two beside it. A marked piece must show a part of
        // itself to the finger: its square's pieces go back to the order they
        // were laid out in, each later arrival over the one before.
        const auto& list = tile(p->boardPoint).listOfPlayer;
        for (size_t k = 1; k < list.size(); ++k) {
            rt::Object& o = list[k]->object();
            rt::Object& before = list[k - 1]->object();
            if (o.siblingIndex() < before.siblingIndex()) o.setSiblingIndex(before.siblingIndex() + 1);
        }
        p->setEnabled(!GameObj::isOnline || GameObj::isLocal);
        rt::Object* ind = p->object().child("Indicator");
        if (!ind) continue;
        ind->setActive(true);
        if (auto* img = ind->get<rt::Image>()) runtime().tweens().fade(*img, kMarkerFaintest, 0.2).loops(-1, rt::LoopType::Yoyo);
    }
}

void GameController::onPlayerClicked(rt::Object* player) {
    if (!player) return;
    if (auto* pc = player->get<PlayerController>()) moveOriginalPlayer(pc);
}

void GameController::moveOriginalPlayer(PlayerController* player) {
    deactiveAllPlayers();
    ++movesStarted_;
    if (observer) observer->onMoveStarted(*player);
    if (player->activated) calculatePlayerScore(player, 1);
    else setPlayerToOrigin(player);
}

void GameController::stopBoardTweens() {
    runtime().tweens().killAllOutside({pauseScreen, removePlayerScreen, removePlayerPopup, gameOverScreen});
}

void GameController::deactiveAllPlayers() {
    awaitingTap_ = false;
    stopBoardTweens();
    for (const std::string& colour : GameObj::COLORS) {
        for (PlayerController* pc : seatPieces(colour)) {
            rt::Object* piece = &pc->object();
            pc->setEnabled(false);
            if (rt::Object* ind = piece->child("Indicator")) {
                if (auto* img = ind->get<rt::Image>()) img->color.a = 1;
                ind->setActive(false);
            }
        }
    }
}

void GameController::setPlayerToOrigin(PlayerController* player) {
    moving_ = true;
    player->activated = true;
    PlayerController* entry = playerToRemoveFromTile(player);
    player->boardPoint = rules::startSquare(player->playerNumber);
    if (entry) piecesToChangeOn(player->startAt).push_back(entry);
    if (audio()) audio()->PlayActiveSound();
    playAnimationToOrigin(player);
}

void GameController::playAnimationToOrigin(PlayerController* player) {
    runtime()
        .tweens()
        .move(player->object(), squareAt(player->boardPoint), 0.3)
        .onComplete([this, player] { playerAnimationCompleted(player); });
}

void GameController::calculatePlayerScore(PlayerController* player, int k) {
    moving_ = true;
    if (diceNum < k) {
        // The safe chime belongs to the track's safe squares: a walk that ends in
        // the home column is safe anyway, and taking its index modulo 52 would
        // chime for some seats' columns and not others.
        if (rules::isSafe(player->boardPoint) && audio()) audio()->PlaySafeSound();
        playerAnimationCompleted(player);
        return;
    }
    if (audio()) audio()->PlayJumpSound();
    player->score += 1;
    CheckTilesContainsMorePlayer();
    PlayerController* entry = playerToRemoveFromTile(player);
    int prev = player->boardPoint;
    if (player->score >= rules::kFirstColumnScore) player->isAtFinalPath = true;
    if (player->score == rules::kHomeScore) player->atFinalHome = true;
    player->boardPoint = player->squareAtScore(player->score);
    if (entry) piecesToChangeOn(player->boardPoint).push_back(entry);
    if (observer) observer->onStep(*player);
    playAnimationOfMove(player, player->boardPoint, k, prev);
}

void GameController::playAnimationOfMove(PlayerController* p, int currBoardPt, int currPt, int) {
    auto& tw = runtime().tweens();
    tw.jump(p->object(), squareAt(currBoardPt), 35 * boardUnit, 1, 0.3).onComplete([this, p, currPt] {
        // The swell ends in this frame too. Whichever of the two finishes
        // first, the swell must not write its old size back after the square
        // has been laid out, so it stops here.
        runtime().tweens().killTweensOf(&p->object());
        calculatePlayerScore(p, currPt + 1);
    });
    tw.scale(p->object(), 1.3f, 0.15).loops(2, rt::LoopType::Yoyo);
}

PlayerController* GameController::playerToRemoveFromTile(PlayerController* currPlayer) {
    auto& list = piecesToChangeOn(currPlayer->boardPoint);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->playerNumber == currPlayer->playerNumber && (*it)->pieceNumber == currPlayer->pieceNumber) {
            PlayerController* found = *it;
            list.erase(it);
            return found;
        }
    }
    return nullptr;
}

void GameController::CheckTilesContainsMorePlayer() {
    if (!cached_) cacheComponents();
    const float shift = 15 * boardUnit;
    laidOut_.resize(tiles.size());
    if (layOutAll_) {
        layOutAll_ = false;
        changedSquares_.resize(tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) changedSquares_[i] = i;
    }
    // Squares are laid out in board order, whatever order their lists changed in.
    std::sort(changedSquares_.begin(), changedSquares_.end());
    changedSquares_.erase(std::unique(changedSquares_.begin(), changedSquares_.end()), changedSquares_.end());
    bool stacksMoved = false;
    for (size_t i : changedSquares_) {
        auto& list = tileCtl_[i]->listOfPlayer;
        const size_t n = list.size();
        // A square whose pieces are the ones laid out last time stands as it was.
        auto& laid = laidOut_[i];
        if (n == laid.size() && (n == 0 || std::equal(list.begin(), list.end(), laid.begin()))) continue;
        stacksMoved = stacksMoved || n >= 3 || laid.size() >= 3;
        laid = list;
        if (n == 0) continue;
        const rt::Vec3 at = tileAt_[i];
        if (const TileController::Seating* seats = tileCtl_[i]->seatingFor(n)) {
            // Each piece in a place of its own, none hiding another.
            for (size_t k = 0; k < n; ++k) {
                rt::Object& o = list[k]->object();
                o.localScale = {seats->scale, seats->scale, o.localScale.z};
                placePiece(o, {at.x + seats->at[k].x * boardUnit, at.y + seats->at[k].y * boardUnit, 0});
            }
            continue;
        }
        if (n == 1) {
            placePiece(list[0]->object(), at);
            list[0]->object().localScale = {1, 1, 1};
            continue;
        }
        // The spacing is 15 / n in whole numbers (7, 5, 3, 3 for two to five
        // pieces): uneven, and how shared squares have always looked.
        const float a = float(15 / int(n)) * boardUnit;
        const float s = 1.f / float(n) + 0.3f;
        for (size_t k = 0; k < n; ++k) {
            rt::Object& o = list[k]->object();
            o.localScale = {s, s, o.localScale.z};
            placePiece(o, {at.x - a * float(2 * k + 2) + a, at.y, 0});
        }
        // Later arrivals stand further left and are drawn over the earlier ones.
        for (size_t k = 1; k < n; ++k) {
            rt::Object& o = list[k]->object();
            rt::Object& before = list[k - 1]->object();
            if (o.localPosition.x < before.localPosition.x) o.setSiblingIndex(before.siblingIndex() + 1);
        }
        for (size_t k = 0; k < n; ++k) placePiece(list[k]->object(), {at.x - a * float(2 * k + 2) + a + shift, at.y, 0});
    }
    changedSquares_.clear();
    if (stacksMoved) {
        stacks_.clear();
        // Pieces seated apart are counted at a glance: only stacks carry a count.
        for (size_t i = 0; i < laidOut_.size(); ++i)
            if (laidOut_[i].size() >= 3 && !tileCtl_[i]->seatingFor(laidOut_[i].size())) stacks_.push_back({i, laidOut_[i].size()});
    }
    showStackCounts();
}

void GameController::playEffect(const rt::Picture& picture, rt::Vec3 at, rt::Color tint) {
    if (!effects || effects->childCount() == 0 || !picture.valid()) return;
    // The least recently used picture of the pool: a fifth effect replaces the oldest.
    rt::Object& fx = effects->childAt(effectNext_++ % effects->childCount());
    auto& tw = runtime().tweens();
    tw.killTweensOf(&fx);
    auto* image = fx.get<rt::Image>();
    image->picture = picture;
    image->color = tint;
    fx.setPosition(at);
    fx.localScale = {0.4f, 0.4f, 1};
    fx.setActive(true);
    tw.scale(fx, 1.6f, 0.4).ease(rt::Ease::OutQuad).cosmetic();
    tw.fade(*image, 0.f, 0.28).delay(0.12).cosmetic().onComplete([&fx] { fx.setActive(false); });
}

// `stacks_` holds the stacks the last lay-out found.
void GameController::showStackCounts() {
    if (!stackBadges) return;
    if (stacks_ == stacksShown_) return;  // the same stacks as last time: the badges stand
    for (size_t b = 0; b < stackBadges->childCount(); ++b) {
        rt::Object& badge = stackBadges->childAt(b);
        if (b >= stacks_.size()) {
            if (badge.activeSelf()) badge.setActive(false);
            continue;
        }
        const rt::Vec3 at = tileAt_[stacks_[b].first];
        badge.setPosition({at.x + 18 * boardUnit, at.y - 22 * boardUnit, 0});
        content_edits::setText(&badge, "Count", std::to_string(stacks_[b].second));
        if (!badge.activeSelf()) badge.setActive(true);
    }
    stacksShown_ = stacks_;
}

void GameController::stepBack() {
    rules::MatchState state = turnState();
    rules::stepBack(state);
    currentTurn = state.turn;
}

void GameController::playerAnimationCompleted(PlayerController* player) {
    moving_ = false;
    if (player) {
        CheckTilesContainsMorePlayer();
        CheckUpwardDownwardTiles();
        // The rules decide how the move closes; the board shows it.
        const rules::Closing closing = rules::closingOf(matchState(), {int8_t(player->playerNumber), int8_t(player->pieceNumber)});
        if (closing.finished && checkForWin(player)) {
            // An online match ends when the server says so, with its ranking.
            if (CheckForPlayerWin(isComputer) && !GameObj::isOnline) {
                ShowGameOverScreen();
                return;
            }
            if (closing.again) stepBack();
        } else if (closing.captured.valid() && checkPlayerKillOtherPlayer(player)) {
            // The square lost its victim: the capturer stands alone in the middle,
            // or beside a piece that was not taken (a square of three pieces).
            CheckTilesContainsMorePlayer();
            stepBack();
            return;
        } else if (closing.again) {
            stepBack();
        }
    }
    isClicked = false;
    moveClosed_ = true;
    if (observer) observer->onMoveClosed();
    if (applyPendingRemovals()) return;
    // Online, the next turn is the server's event.
    if (!GameObj::isOnline) {
        changePlayer();
        keepMatch(matchState());
    }
}

bool GameController::checkPlayerKillOtherPlayer(PlayerController* p) {
    PlayerController* victim = pieceOf(rules::captureBy(matchState(), {int8_t(p->playerNumber), int8_t(p->pieceNumber)}));
    if (!victim) return false;
    std::vector<PlayerController*>& list = piecesToChangeOn(p->boardPoint);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it != victim) continue;
        list.erase(it);
        ++capturesMade_;
        if (!GameObj::isOnline) {
            // Against the computer the player's own seat is turn index 0's; with friends every capture is the device's.
            const int mine = rules::seatOfTurn(numOfPlayer, 0);
            if (!isComputer || p->playerNumber == mine) ++tally_.made;
            if (isComputer && victim->playerNumber == mine) ++tally_.suffered;
        }
        if (audio()) audio()->PlayKillSound();
        playEffect(burst, squareAt(p->boardPoint), {1, 1, 1, 1});
        walkingBack_.push_back(victim);
        if (observer) observer->onCapture(*victim);
        playAnimationBackToHome(victim);
        return true;
    }
    return false;
}

void GameController::playAnimationBackToHome(PlayerController* q) {
    auto& tw = runtime().tweens();
    if (q->score >= 1) {
        q->boardPoint = rules::trackBefore(q->boardPoint);
        q->score -= 1;
        tw.move(q->object(), squareAt(q->boardPoint), 0.05).onComplete([this, q] { playAnimationBackToHome(q); });
        return;
    }
    q->activated = false;
    q->boardPoint = q->homeAt;
    piecesToChangeOn(q->homeAt).push_back(q);
    std::erase(walkingBack_, q);
    q->score = 0;
    q->object().localScale = {1, 1, 1};
    tw.move(q->object(), squareAt(q->homeAt), 0.2).onComplete([this] { OnKillCompleted(); });
}

void GameController::OnKillCompleted() {
    if (audio()) audio()->StopKillSound();
    playerAnimationCompleted(nullptr);
}
