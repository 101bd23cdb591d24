// Turning the session state into a laid-out board for the chosen mode.
#include "audio/AudioController.h"
#include "core/Runtime.h"
#include "match/BGHudController.h"
#include "match/DiceController.h"
#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "scene/Image.h"

namespace {

// Seats in play for each seat count, in turn order.
std::vector<int> seatsInPlay(int numOfPlayer) {
    if (numOfPlayer == 2) return {1, 3};
    if (numOfPlayer == 3) return {1, 2, 3};
    return {1, 2, 3, 4};
}

void setPicture(rt::Object* o, const rt::Picture& p) {
    if (!o) return;
    if (auto* img = o->get<rt::Image>()) img->picture = p;
}

void makeTransparent(rt::Object* o) {
    if (!o) return;
    if (auto* img = o->get<rt::Image>()) img->color.a = 0;
}

void setLabel(rt::Object* names, int seat, const std::string& text) {
    if (!names) return;
    if (rt::Object* label = names->child("Player" + std::to_string(seat) + "Text"))
        if (auto* t = label->get<rt::Text>()) t->text = text;
}

const rt::Picture& pick(const std::vector<rt::Picture>& list, int index) {
    static const rt::Picture none;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : none;
}

}  // namespace

void GameController::onScreenLoaded() {
    if (AudioController::_instance) AudioController::_instance->PlayIntroSound();
    if (GameObj::isOnline) {
        if (pauseBtn) pauseBtn->setActive(false);
        return;
    }
    isComputer = GameObj::isComputerMode;
    numOfPlayer = GameObj::numOfPlayers;
    if (pauseBtn) pauseBtn->setActive(true);
    totalPlayers = numOfPlayer;
    invoke("initPlayers", 0.1);
}

void GameController::initPlayers() {
    if (numOfPlayer >= 2 && numOfPlayer <= 4) {
        playerColor.assign(size_t(numOfPlayer), std::string());
        std::vector<int> seats = seatsInPlay(numOfPlayer);
        for (size_t i = 0; i < Player1.size(); ++i) {
            for (int seat : seats) {
                rt::Object* piece = piecesOfSeat(seat)[i];
                piece->setActive(true);
                if (rt::Object* ind = piece->child("Indicator")) ind->setActive(false);
                auto* pc = piece->get<PlayerController>();
                tile(pc->boardPoint).listOfPlayer.push_back(pc);
                pc->setGameController(this);
            }
            if (i < dices.size()) dices[i]->get<DiceController>()->gameController = this;
        }
        for (size_t t = 0; t < seats.size(); ++t) playerColor[t] = GameObj::COLORS[size_t(seats[t] - 1)];
        for (int seat : seats) bgHubs[size_t(seat - 1)]->setActive(true);
    } else {
        runtime().log().warning("match: cannot lay out " + std::to_string(numOfPlayer) + " seats");
    }
    if (!GameObj::isOnline) {
        if (GameObj::modeSelected == "ComputerMode") setLudoBoardForCompMode();
        else if (GameObj::modeSelected == "LocalMode") setLudoBoardForLocalMode();
    }
    if (playerColor.empty()) return;  // no turn order exists, so no turn can begin
    setDice();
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
    std::vector<int> seats = seatsInPlay(numOfPlayer);
    for (int s = 0; s < 4; ++s) {
        int shown = (c + s) % 4;
        setPicture(Layout->child("layout" + std::to_string(s + 1)), pick(layout, shown));
        makeTransparent(Layout->child("Highlighter" + std::to_string(s + 1)));
        rt::Object* hub = bgHubs[size_t(s)];
        hub->get<BGHudController>()->SetHudImage(shown);
        makeTransparent(hub->child("Highlighter"));
        setPicture(hub->child("player"), pick(playersImage, shown));
        auto at = std::find(seats.begin(), seats.end(), s + 1);
        if (at == seats.end()) continue;
        size_t t = size_t(at - seats.begin());
        setLabel(playerNames, s + 1, kNames[numOfPlayer - 2][s]);
        for (rt::Object* piece : piecesOfSeat(s + 1)) {
            setPicture(piece->child("Player"), pick(playersImage, shown));
            setPicture(piece->child("Indicator"), pick(indicator, shown));
        }
        playColor[t] = GameObj::COLORS[size_t(shown)];
    }
}

void GameController::setLudoBoardForLocalMode() {
    playColor.assign(size_t(numOfPlayer), std::string());
    GameObj::setPlayerData();
    auto& d = GameObj::playerData;
    std::vector<const GameObj::player*> R;
    if (numOfPlayer == 2) R = {&d[0], &d[2], &d[1], &d[3]};
    else R = {&d[0], &d[1], &d[2], &d[3]};
    std::vector<int> seats = seatsInPlay(numOfPlayer);
    for (int s = 0; s < 4; ++s) {
        int cs = GameObj::GetColorIndex(R[size_t(s)]->Color);
        if (cs < 0) cs = s;  // an unknown colour shows the seat's own
        setPicture(Layout->child("layout" + std::to_string(s + 1)), pick(layout, cs));
        makeTransparent(Layout->child("Highlighter" + std::to_string(s + 1)));
        rt::Object* hub = bgHubs[size_t(s)];
        if (numOfPlayer >= 3) hub->get<BGHudController>()->SetHudImage(cs);
        makeTransparent(hub->child("Highlighter"));
        setPicture(hub->child("player"), pick(playersImage, cs));
        auto at = std::find(seats.begin(), seats.end(), s + 1);
        if (at == seats.end()) continue;
        size_t t = size_t(at - seats.begin());
        if (numOfPlayer == 2) hub->get<BGHudController>()->SetHudImage(cs);
        setLabel(playerNames, s + 1, d[t].Name);
        for (rt::Object* piece : piecesOfSeat(s + 1)) {
            setPicture(piece->child("Player"), pick(playersImage, cs));
            setPicture(piece->child("Indicator"), pick(indicator, cs));
        }
        playColor[t] = GameObj::COLORS[size_t(cs)];
    }
}

void GameController::setOnlinePlayers() {
    numOfPlayer = totalPlayers = GameObj::numOfPlayers;
    playColor.assign(size_t(std::max(0, numOfPlayer)), std::string());
    int c = std::max(0, GameObj::GetColorIndex(GameObj::SelectedColor));
    std::vector<int> seats = seatsInPlay(numOfPlayer);
    for (int s = 0; s < 4; ++s) {
        int shown = (s + c) % 4;
        setPicture(Layout->child("layout" + std::to_string(s + 1)), pick(layout, shown));
        makeTransparent(Layout->child("Highlighter" + std::to_string(s + 1)));
        rt::Object* hub = bgHubs[size_t(s)];
        makeTransparent(hub->child("Highlighter"));
        setPicture(hub->child("player"), pick(playersImage, shown));
        auto at = std::find(seats.begin(), seats.end(), s + 1);
        if (at == seats.end() || size_t(at - seats.begin()) >= playColor.size()) continue;
        for (rt::Object* piece : piecesOfSeat(s + 1)) {
            setPicture(piece->child("Player"), pick(playersImage, shown));
            setPicture(piece->child("Indicator"), pick(indicator, shown));
        }
        playColor[size_t(at - seats.begin())] = GameObj::COLORS[size_t(shown)];
    }
    invoke("initPlayers", 0.1);
}
