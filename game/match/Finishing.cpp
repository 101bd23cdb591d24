// The end of a seat's race, the end of the match and the game-over screen.
#include <algorithm>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/ContentEdits.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "rules/Rules.h"
#include "scene/Image.h"
#include "services/ads/AdsController.h"

using content_edits::pick;
using content_edits::setPicture;
using content_edits::setText;

// Answers for a single piece, not for its seat: true once that piece is at its final home, with a
// sound and a flash to mark it. Whether the seat has finished or the match is over is settled in
// CheckForPlayerWin.
bool GameController::checkForWin(PlayerController* player) {
    if (!player->atFinalHome) return false;
    if (AudioController::_instance) AudioController::_instance->PlaySuccessSound();
    const int colour = GameObj::GetColorIndex(player->color);
    if (colour >= 0 && size_t(colour) < flash.size()) playEffect(flash[size_t(colour)], player->object().position(), {1, 1, 1, 1});
    return true;
}

// The rules rank the remaining seats on a copy of the match, and only the places they added are
// copied to winnerList. With 2 seats ranked before and 4 after, r takes 2 and 3, so earlier
// finishers are not listed twice.
void GameController::completeRanking() {
    GameObj::setPlayerData();
    rules::MatchState state = matchState();
    const int ranked = state.ranked;
    rules::completeRanking(state);
    for (int r = ranked; r < state.ranked; ++r) winnerList.push_back(seatRecords()[size_t(state.ranking[size_t(r)])]);
}

// Returns true when the match is over. The rules change only the local copy of the match, so a
// finish counts because it is carried back here into totalPlayers and winnerList. A rank count
// that has not grown means that the seat to move still has pieces to bring home.
bool GameController::CheckForPlayerWin(bool isCompPlayer) {
    GameObj::setPlayerData();
    rules::MatchState state = matchState();
    state.computerMatch = isCompPlayer;
    const int ranked = state.ranked;
    const bool over = rules::recordFinish(state);
    // Against the computer nothing is recorded: the first seat home ends the match.
    if (isCompPlayer) return over;
    if (state.ranked == ranked) return false;  // not finished
    totalPlayers = state.playing;
    winnerList.push_back(seatRecords()[size_t(currentTurn)]);
    // Badges go by seat, not by turn index. With two seats in play, 1 and 3, turn index 1 is seat
    // 3 and lights Winner3.
    int seat = seatOfColour(playerColor[size_t(currentTurn)]);
    if (WinnerTrophy)
        if (rt::Object* badge = WinnerTrophy->child("Winner" + std::to_string(seat))) {
            badge->setActive(true);
            // The finisher is already in the list, so the first one home takes entry 0.
            setPicture(badge, pick(winTrophy, int(winnerList.size()) - 1));
        }
    if (!over) return false;
    // Runs after the finisher has been listed, so the seats it appends come behind.
    completeRanking();
    return true;
}

// Who won a match against the computer: the seat whose turn brought its last piece home.
void GameController::showComputerResult(rt::Object* result) {
    if (!result || currentTurn < 0 || size_t(currentTurn) >= playColor.size()) return;
    const int colour = GameObj::GetColorIndex(playColor[size_t(currentTurn)]);
    setPicture(result->child("Player"), colour >= 0 ? pick(playersImage, colour) : rt::Picture{});
    std::string name;
    // Labels are named by seat while the winner is known by turn index, so the seat is searched
    // for. A seat out of play has turn index -1 and cannot match, as currentTurn is at least 0
    // here.
    for (int seat = 1; seat <= 4; ++seat)
        if (turnOfSeat(seat) == currentTurn)
            if (rt::Object* label = playerNames ? playerNames->child("Player" + std::to_string(seat) + "Text") : nullptr)
                if (auto* t = label->get<rt::Text>()) name = t->text;
    setText(result, "Text", currentTurn == 0 ? "You brought every piece home" : name + " won the race");
}

// Closes the match's records, then fills the screen for one of three cases: against the computer,
// online or local. It must run once per match, because the win and lose counts go up in here and a
// second call would count the result again.
void GameController::ShowGameOverScreen() {
    countFinished();
    gameOver_ = true;
    forgetMatch();
    // The removal prompt stands over everything: a seat cannot be taken out of a match that is over.
    closeRemovalOverlays();
    GameObj::screenName = "GameoverScreen";
    auto* sounds = AudioController::_instance;
    popIn(*gameOverScreen, 0.5);
    rt::Object* compWin = gameOverScreen->child("CompWin");
    rt::Object* compLose = gameOverScreen->child("CompLose");
    rt::Object* list = gameOverScreen->child("WinnerList");
    rt::Object* ribbon = gameOverScreen->child("Ribbin");
    auto showCounters = [&] {
        setText(compWin, "WinCount", std::to_string(GameObj::winCount));
        setText(compLose, "LoseCount", std::to_string(GameObj::loseCount));
    };
    rt::Object* result = gameOverScreen->child("CompResult");
    if (result) result->setActive(isComputer);
    // What a win counts: computer players beaten, so only against the computer.
    if (rt::Object* note = gameOverScreen->child("CountNote")) note->setActive(isComputer);
    if (isComputer) {
        compWin->setActive(true);
        compLose->setActive(true);
        list->setActive(false);
        showComputerResult(result);
        // The turn still stands at the seat that came home first, and turn index 0 is the player's
        // own seat.
        if (currentTurn != 0) {
            if (sounds) sounds->PlayGameOverSound();
            GameObj::loseCount += 1;
            setText(ribbon, "Text", "Lose");
        } else {
            if (sounds) sounds->PlayWinSound();
            // Beating three computer players adds 3, while a loss adds 1 however many there were.
            GameObj::winCount += GameObj::numOfComPlayers;
            setText(ribbon, "Text", "Winner");
        }
        // Called after the counts have changed, so the labels show the new totals.
        showCounters();
    } else {
        compWin->setActive(false);
        compLose->setActive(false);
        list->setActive(true);
        setText(ribbon, "Text", "Congratulations!");
        if (GameObj::isOnline) {
            // Online the ranking is the server's, and the player's own place
            // decides the banner and which counter goes up.
            const bool won = !winnerList.empty() && !onlineSeats_.empty() && winnerList[0] == onlineSeats_[size_t(
                std::clamp(onlineSeat_, 0, int(onlineSeats_.size()) - 1))];
            // An empty ranking or seat list counts as a loss, since a win needs the player's own
            // record in first place.
            setText(ribbon, "Text", won ? "Winner" : "Loss");
            (won ? GameObj::winCount : GameObj::loseCount) += 1;
            if (sounds) won ? sounds->PlayWinSound() : sounds->PlayGameOverSound();
        } else if (sounds) {
            // In a local match the win sound plays whoever came first, and neither count moves.
            sounds->PlayWinSound();
        }
        if (diceCheck) diceCheck->setActive(GameObj::isOnline);
        // An online match is not played again alone: Menu stands in the middle.
        if (rt::Object* replay = gameOverScreen->child("Replay")) replay->setActive(!GameObj::isOnline);
        if (rt::Object* home = gameOverScreen->child("Home"); home && GameObj::isOnline) home->localPosition.x = 0;
        const size_t ranked = winnerList.size();
        for (size_t k = 0; k < 4; ++k) {
            rt::Object* row = list->child("Player" + std::to_string(k + 1));
            if (!row) continue;
            if (k + 1 > ranked) {
                row->setActive(false);
                continue;
            }
            row->setActive(true);
            // The last ranked row takes entry 3 whatever its place, and the rows above take their
            // own index: three ranked seats use 0, 1 and 3, two use 0 and 3.
            setPicture(row->child("Trophy"), pick(trophy, k + 1 < ranked ? int(k) : 3));
            int colour = GameObj::GetColorIndex(winnerList[k].Color);
            setPicture(row->child("PlayerImage"), colour >= 0 ? pick(playersImage, colour) : rt::Picture{});
            setText(row, "WinnerName", winnerList[k].Name);
        }
    }
    // Saving waits until the counts above have gone up, so that it does not store them without
    // this match.
    SaveData::SaveLocalData(runtime().store(), runtime().log());
    Services::AdsServices::Controllers::AdsController::Instance(runtime()).Show(Services::AdsServices::Enums::AdsType::INTERSTITIAL);
    if (observer) observer->onGameOver();
}
