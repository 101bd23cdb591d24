// Turning the session state into a laid-out board for the chosen mode.
#include <algorithm>
#include <optional>
#include <utility>

#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/BGHudController.h"
#include "match/ContentEdits.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Rules.h"
#include "session/SavedMatch.h"
#include "scene/Image.h"

using content_edits::makeTransparent;
using content_edits::pick;
using content_edits::setPicture;

namespace {

void setLabel(rt::Object* names, int seat, const std::string& text) {
    content_edits::setText(names, "Player" + std::to_string(seat) + "Text", text);
}

}  // namespace

int GameController::turnOfSeat(int seat) const { return rules::turnOfSeat(numOfPlayer, seat); }

void GameController::colourSeat(int s, int colour) {
    setPicture(Layout->child("layout" + std::to_string(s + 1)), pick(layout, colour));
    makeTransparent(Layout->child("Highlighter" + std::to_string(s + 1)));
    rt::Object* hub = bgHubs[size_t(s)];
    makeTransparent(hub->child("Highlighter"));
    setPicture(hub->child("player"), pick(playersImage, colour));
    if (colour >= 0 && size_t(colour) < nameInk.size() && playerNames)
        if (rt::Object* name = playerNames->child("Player" + std::to_string(s + 1) + "Text"))
            if (auto* text = name->get<rt::Text>()) text->style.color = nameInk[size_t(colour)];
}

void GameController::colourPieces(int s, int colour) {
    for (rt::Object* piece : piecesOfSeat(s + 1)) {
        setPicture(piece->child("Player"), pick(playersImage, colour));
        setPicture(piece->child("Indicator"), pick(indicator, colour));
    }
}

void GameController::onScreenLoaded() {
    if (AudioController::_instance) AudioController::_instance->PlayIntroSound();
    if (GameObj::isOnline) {
        // The room's panel stands over the board until the server starts the
        // match; the pause button then offers only leaving, and no seat can be
        // taken out of a match that others play.
        if (pauseBtn) {
            pauseBtn->setActive(true);
            setPicture(pauseBtn, {"ui/exit"});  // it leaves: a match others play does not pause
        }
        if (removePlayerBtn) removePlayerBtn->setActive(false);
        // The board is coloured once the server says who sits where; the
        // curtain hides it until then.
        if (onlineNotice) onlineNotice->setActive(true);
        return;
    }
    isComputer = GameObj::isComputerMode;
    numOfPlayer = GameObj::numOfPlayers;
    // Everything of the match runs at the chosen speed from its first wait;
    // the overlays over it keep their own, unscaled, pace.
    runtime().clock().setTimeScale(matchTimeScale());
    showSpeed();
    if (pauseBtn) pauseBtn->setActive(true);
    // A seat can be taken out of a local match of three or four only.
    if (removePlayerBtn) removePlayerBtn->setActive(!isComputer && numOfPlayer >= 3 && numOfPlayer <= 4);
    totalPlayers = numOfPlayer;
    invoke("initPlayers", 0.1);
}

void GameController::initPlayers() {
    if (!rules::validSeatCount(numOfPlayer)) {
        // The lay-outs' tables have rows for two to four seats only: with any
        // other count the board stays empty and no turn order exists.
        runtime().log().warning("match: cannot lay out " + std::to_string(numOfPlayer) + " seats; no turn can begin");
        return;
    }
    playerColor.assign(size_t(numOfPlayer), std::string());
    std::vector<int> seats = seatsInPlay(numOfPlayer);
    for (size_t i = 0; i < Player1.size(); ++i) {
        for (int seat : seats) {
            rt::Object* piece = piecesOfSeat(seat)[i];
            piece->setActive(true);
            if (rt::Object* ind = piece->child("Indicator")) ind->setActive(false);
            auto* pc = piece->get<PlayerController>();
            piecesToChangeOn(pc->boardPoint).push_back(pc);
            pc->setGameController(this);
        }
        if (i < dices.size()) dices[i]->get<DiceController>()->gameController = this;
    }
    for (size_t t = 0; t < seats.size(); ++t) playerColor[t] = GameObj::COLORS[size_t(seats[t] - 1)];
    for (int seat : seats) bgHubs[size_t(seat - 1)]->setActive(true);
    if (!GameObj::isOnline) {
        if (GameObj::modeSelected == "ComputerMode") setLudoBoardForCompMode();
        else if (GameObj::modeSelected == "LocalMode") setLudoBoardForLocalMode();
    }
    if (std::exchange(GameObj::isResuming, false)) {
        const std::optional<SavedMatch> kept = SavedMatch::read(runtime().resumeStore(), runtime().log());
        if (kept && kept->state.seats == numOfPlayer && kept->state.computerMatch == isComputer) {
            resumeFrom(kept->state);
            tally_ = kept->tally;
        } else {
            runtime().log().warning("saved match: it is not the match the session asks for; a new match begins");
            if (kept) countReplaced(*kept);
        }
    } else if (!GameObj::isOnline && SavedMatch::kept(runtime().resumeStore())) {
        // A match a run left in play that the player did not take up again: they left it for this one.
        if (const std::optional<SavedMatch> kept = SavedMatch::read(runtime().resumeStore(), runtime().log())) countReplaced(*kept);
    }
    keepMatch(matchState());
    // An online match's turns are the server's: the first comes as its event.
    if (!GameObj::isOnline) setDice();
    if (curtain) curtain->setActive(false);
}

const std::vector<GameObj::player>& GameController::seatRecords() const {
    if (GameObj::isOnline) return onlineSeats_;
    GameObj::setPlayerData();
    return GameObj::playerData;
}

void GameController::labelSeat(int t, const std::string& text) {
    const int seat = rules::seatOfTurn(numOfPlayer, t);
    if (seat > 0) setLabel(playerNames, seat, text);
}

void GameController::startOnline(int seats, const std::vector<std::string>& colours, const std::vector<std::string>& names,
                                 int mine) {
    numOfPlayer = totalPlayers = seats;
    isComputer = false;
    playColor.assign(size_t(seats), std::string());
    onlineSeats_.clear();
    onlineSeat_ = mine;
    for (int t = 0; t < seats; ++t) onlineSeats_.emplace_back(names[size_t(t)], colours[size_t(t)]);
    // The seats in play show what the server gave them; the seats out of play
    // the colours nobody plays, in order, so that no colour shows twice.
    std::vector<int> unused;
    for (int c = 0; c < 4; ++c)
        if (std::find(colours.begin(), colours.end(), GameObj::COLORS[size_t(c)]) == colours.end()) unused.push_back(c);
    size_t nextUnused = 0;
    for (int s = 0; s < 4; ++s) {
        const int t = turnOfSeat(s + 1);
        int shown = nextUnused < unused.size() ? unused[nextUnused] : s;
        if (t >= 0 && t < seats) shown = std::max(0, GameObj::GetColorIndex(colours[size_t(t)]));
        else ++nextUnused;
        colourSeat(s, shown);
        bgHubs[size_t(s)]->get<BGHudController>()->SetHudImage(shown);
        if (t < 0 || t >= seats) continue;
        setLabel(playerNames, s + 1, t == mine ? std::string("YOU") : names[size_t(t)]);
        colourPieces(s, shown);
        playColor[size_t(t)] = GameObj::COLORS[size_t(shown)];
    }
    initPlayers();
    if (onlineNotice) onlineNotice->setActive(false);
}

void GameController::setLudoBoardForCompMode() {
    static const char* const kNames[3][4] = {
        {"YOU", "", "COMPUTER", ""},
        {"YOU", "COMPUTER 1", "COMPUTER 2", ""},
        {"YOU", "COMPUTER 1", "COMPUTER 2", "COMPUTER 3"},
    };
    int c = GameObj::GetColorIndex(GameObj::SelectedColor);
    if (c < 0) c = 0;  // a colour the store should not hold: keep the board unturned
    playColor.assign(size_t(numOfPlayer), std::string());
    for (int s = 0; s < 4; ++s) {
        int shown = rules::turnedColour(c, s);
        colourSeat(s, shown);
        bgHubs[size_t(s)]->get<BGHudController>()->SetHudImage(shown);
        int t = turnOfSeat(s + 1);
        if (t < 0) continue;
        setLabel(playerNames, s + 1, kNames[numOfPlayer - 2][s]);
        colourPieces(s, shown);
        playColor[size_t(t)] = GameObj::COLORS[size_t(shown)];
    }
}

void GameController::setLudoBoardForLocalMode() {
    playColor.assign(size_t(numOfPlayer), std::string());
    GameObj::setPlayerData();
    auto& d = GameObj::playerData;
    std::vector<const GameObj::player*> R;
    if (numOfPlayer == 2) R = {&d[0], &d[2], &d[1], &d[3]};
    else R = {&d[0], &d[1], &d[2], &d[3]};
    for (int s = 0; s < 4; ++s) {
        int cs = GameObj::GetColorIndex(R[size_t(s)]->Color);
        if (cs < 0) cs = s;  // an unknown colour shows the seat's own
        colourSeat(s, cs);
        auto* hud = bgHubs[size_t(s)]->get<BGHudController>();
        if (numOfPlayer >= 3) hud->SetHudImage(cs);
        int t = turnOfSeat(s + 1);
        if (t < 0) continue;
        if (numOfPlayer == 2) hud->SetHudImage(cs);
        setLabel(playerNames, s + 1, d[size_t(t)].Name);
        colourPieces(s, cs);
        playColor[size_t(t)] = GameObj::COLORS[size_t(cs)];
    }
}

void GameController::setOnlinePlayers() {
    numOfPlayer = totalPlayers = GameObj::numOfPlayers;
    playColor.assign(size_t(std::max(0, numOfPlayer)), std::string());
    int c = std::max(0, GameObj::GetColorIndex(GameObj::SelectedColor));
    for (int s = 0; s < 4; ++s) {
        int shown = rules::turnedColour(c, s);
        colourSeat(s, shown);
        int t = turnOfSeat(s + 1);
        if (t < 0 || size_t(t) >= playColor.size()) continue;
        colourPieces(s, shown);
        playColor[size_t(t)] = GameObj::COLORS[size_t(shown)];
    }
    invoke("initPlayers", 0.1);
}
