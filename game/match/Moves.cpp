// Carrying out a move: finding movable pieces, entering, walking, captures,
// laying out shared squares, and closing the move.
#include <algorithm>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "scene/Image.h"

namespace {
AudioController* audio() { return AudioController::_instance; }
}  // namespace

void GameController::movePlayerViaPlayer() {
    std::vector<PlayerController*> movable;
    for (PlayerController* p : seatPieces(playerColor[size_t(currentTurn)])) {
        bool candidate = diceNum == 6 ? (!p->activated || p->score + 6 <= 56) : (p->activated && p->score + diceNum <= 56);
        if (candidate) movable.push_back(p);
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
    for (PlayerController* p : movable)
        if (p->boardPoint != movable[0]->boardPoint) return false;
    moveOriginalPlayer(movable[0]);
    return true;
}

void GameController::showActivePlayers(const std::vector<PlayerController*>& movable) {
    awaitingTap_ = true;
    for (PlayerController* p : movable) {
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
    player->boardPoint = player->startAt;
    if (entry) piecesToChangeOn(player->startAt).push_back(entry);
    if (audio()) audio()->PlayActiveSound();
    playAnimationToOrigin(player);
}

void GameController::playAnimationToOrigin(PlayerController* player) {
    runtime()
        .tweens()
        .move(player->object(), squareAt(player->startAt), 0.3)
        .onComplete([this, player] { playerAnimationCompleted(player); });
}

void GameController::calculatePlayerScore(PlayerController* player, int k) {
    moving_ = true;
    if (diceNum < k) {
        // The safe chime belongs to the track's safe squares: a walk that ends in
        // the home column is safe anyway, and taking its index modulo 52 would
        // chime for some seats' columns and not others.
        if (player->boardPoint < 52 && tile(player->boardPoint).isStop && audio()) audio()->PlaySafeSound();
        playerAnimationCompleted(player);
        return;
    }
    if (audio()) audio()->PlayJumpSound();
    player->score += 1;
    CheckTilesContainsMorePlayer();
    PlayerController* entry = playerToRemoveFromTile(player);
    int prev = player->boardPoint;
    if (player->score >= 51) player->isAtFinalPath = true;
    if (player->score == 56) player->atFinalHome = true;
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

void GameController::stepBack() { currentTurn = (currentTurn - 1) % numOfPlayer; }

void GameController::playerAnimationCompleted(PlayerController* player) {
    moving_ = false;
    if (player) {
        CheckTilesContainsMorePlayer();
        CheckUpwardDownwardTiles();
        if (checkForWin(player)) {
            if (CheckForPlayerWin(isComputer)) {
                ShowGameOverScreen();
                return;
            }
            bool stillOnTheWay = false;
            for (PlayerController* p : seatPieces(player->color)) stillOnTheWay = stillOnTheWay || !p->atFinalHome;
            if (stillOnTheWay) stepBack();
        } else if (checkPlayerKillOtherPlayer(player)) {
            // The square lost its victim: the capturer stands alone in the middle,
            // or beside a piece that was not taken (a square of three pieces).
            CheckTilesContainsMorePlayer();
            stepBack();
            return;
        } else if (diceNum == 6) {
            stepBack();
        }
    }
    isClicked = false;
    moveClosed_ = true;
    if (observer) observer->onMoveClosed();
    if (applyPendingRemovals()) return;
    if (!GameObj::isOnline) {
        changePlayer();
    } else if (!GameObj::isLocal) {
        if (currentTurn == numOfPlayer - 1) GameObj::isLocal = true;
        changePlayer();
    }
}

bool GameController::checkPlayerKillOtherPlayer(PlayerController* p) {
    TileController& square = tile(p->boardPoint);
    if (square.listOfPlayer.size() < 2 || square.isStop) return false;
    for (auto it = square.listOfPlayer.begin(); it != square.listOfPlayer.end(); ++it) {
        PlayerController* victim = *it;
        if (victim->playerNumber == p->playerNumber) continue;
        piecesToChangeOn(p->boardPoint).erase(it);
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
        q->boardPoint = q->boardPoint - 1 < 0 ? 51 : q->boardPoint - 1;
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
