// The board: the match screen's start, piece look-up and the draw order of
// pieces on vertically neighbouring squares.
#include "audio/AudioSources.h"
#include "core/Runtime.h"
#include "scene/Image.h"
#include "match/GameController.h"
#include "match/GenericAlgorithm.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Rules.h"
#include "services/ads/AdsController.h"

namespace {

// Each square is paired only with the next one in its row: {5, 69, 17} compares 5 with 69 and 69
// with 17. In these rows the earlier square's pieces go later in sibling order; in the downward
// rows it is the other way round. No square is in both tables, so the two rules do not meet on one
// pair.
const std::vector<std::vector<int>> kUpwardTiles = {
    {51, 0, 1, 2, 3, 4}, {50, 56, 57, 58, 59, 60, 88}, {5, 69, 17}, {6, 68, 16}, {7, 67, 15},
    {8, 66, 14},         {9, 65, 13},                  {10, 11, 12}, {18, 19, 20, 21, 22, 23},
};
// The column next to the right arm's end is listed twice (rows 6 and 8), so it
// is put in order twice in every pass, the second time after the outer end:
// the order the pieces have always been drawn in.
const std::vector<std::vector<int>> kDownwardTiles = {
    {24, 74, 75, 76, 77, 78, 90}, {25, 26, 27, 28, 29, 30}, {31, 87, 43}, {32, 86, 42}, {33, 85, 41},
    {34, 84, 40},                 {35, 83, 39},             {36, 37, 38}, {35, 83, 39}, {44, 45, 46, 47, 48, 49},
};

}  // namespace

GameController::GameController() = default;

void GameController::awake() {
    registerCall("initPlayers", [this] { initPlayers(); });
    registerCall("DiceAnimation", [this] { DiceAnimation(); });
    registerCall("setDice", [this] { setDice(); });
}

void GameController::start() {
    _instance = this;
    GameObj::screenName = "LudoScreen";
    // The music player survives screen changes, so its music would run on into the match if it
    // were not stopped here.
    if (AudioSources::_instance) AudioSources::_instance->StopMusic();
    genericAlgo = object().get<GenericAlgorithm>();
    if (genericAlgo) genericAlgo->setGameControllerReference(this);
    // Any of the four may be missing. The others start inactive and at zero scale, so showing one
    // takes both an active flag and a new scale.
    for (rt::Object* overlay : {pauseScreen, gameOverScreen, removePlayerScreen, removePlayerPopup}) {
        if (!overlay) continue;
        overlay->localScale = {0, 0, 0};
        overlay->setActive(false);
    }
    isClicked = false;
    currentTurn = 0;
    for (size_t r = 0; r < kUpwardTiles.size(); ++r) upwardTiles[r] = kUpwardTiles[r];
    for (size_t r = 0; r < kDownwardTiles.size(); ++r) downwardTiles[r] = kDownwardTiles[r];
    Services::AdsServices::Controllers::AdsController::Instance(runtime()).Show(Services::AdsServices::Enums::AdsType::BANNER);
}

void GameController::onDestroy() {
    if (_instance == this) _instance = nullptr;
    // However the match is left (a button, the back key, a new screen), its
    // speed and its pause stay behind with it.
    runtime().clock().setTimeScale(1);
}

// Gathers the components and positions the match reads often. The look-ups that need them call
// this while cached_ is false; tiles, piece lists or a parent changed later are not noticed as
// long as it stays true.
void GameController::cacheComponents() const {
    cached_ = true;
    tileCtl_.clear();
    tileAt_.clear();
    for (rt::Object* t : tiles) {
        tileCtl_.push_back(t->get<TileController>());
        tileAt_.push_back(t->position());
    }
    cornerGlow_.assign(4, nullptr);
    hubGlow_.assign(4, nullptr);
    for (int p = 1; p <= 4; ++p) {
        if (Layout)
            if (rt::Object* h = Layout->child("Highlighter" + std::to_string(p))) cornerGlow_[size_t(p - 1)] = h->get<rt::Image>();
        if (size_t(p - 1) < bgHubs.size())
            if (rt::Object* h = bgHubs[size_t(p - 1)]->child("Highlighter")) hubGlow_[size_t(p - 1)] = h->get<rt::Image>();
    }
    // The parent of seat 1's first piece stands for that of all pieces; placePiece checks each
    // piece against it before relying on it.
    pieceParent_ = Player1.empty() ? nullptr : Player1[0]->parent();
    if (pieceParent_) {
        pieceParentAt_ = pieceParent_->position();
        pieceParentScale_ = pieceParent_->worldScale();
    }
    const std::vector<rt::Object*>* lists[4] = {&Player1, &Player2, &Player3, &Player4};
    for (int s = 0; s < 4; ++s) {
        pieceCtl_[s].clear();
        for (rt::Object* p : *lists[s]) pieceCtl_[s].push_back(p->get<PlayerController>());
    }
}

// pieceNumber counts from 0. An unknown colour gives an empty list, so it ends in null just as a
// number out of range does.
PlayerController* GameController::getPlayer(int pieceNumber, const std::string& COLOR) const {
    const auto& list = seatPieces(COLOR);
    if (pieceNumber < 0 || size_t(pieceNumber) >= list.size()) return nullptr;
    return list[size_t(pieceNumber)];
}

// Works out the local position from the cached parent instead of asking the scene each time: with
// the parent at x 100 and scale 2, world x 140 becomes local 20. This holds only while the parent
// keeps its cached place and scale and is not rotated. Another parent, or a zero scale that would
// divide by zero, takes the general route.
void GameController::placePiece(rt::Object& piece, rt::Vec3 world) const {
    const rt::Vec3& s = pieceParentScale_;
    if (piece.parent() != pieceParent_ || s.x == 0 || s.y == 0 || s.z == 0) {
        piece.setPosition(world);
        return;
    }
    piece.localPosition = {(world.x - pieceParentAt_.x) / s.x, (world.y - pieceParentAt_.y) / s.y, (world.z - pieceParentAt_.z) / s.z};
}

// currentTurn picks both the colour and the piece: at turn 2, the piece at index 2 of colour 2
// answers. 0 means there is no such piece.
int GameController::GetCurrentPlayerNumber() const {
    PlayerController* p = getPlayer(currentTurn, playerColor[size_t(currentTurn)]);
    return p ? p->playerNumber : 0;
}

// Seats count from 1 and colour indexes from 0, so index 2 is seat 3.
int GameController::seatOfColour(const std::string& colour) { return GameObj::GetColorIndex(colour) + 1; }

std::vector<int> GameController::seatsInPlay(int numOfPlayer) {
    const rules::TurnOrder order = rules::turnOrder(numOfPlayer);
    return {order.seat.begin(), order.seat.begin() + order.count};
}

// Builds the rules' picture of the match from the live scene objects, so it is only as current as
// the pieces, tile lists and displays at the time of the call.
rules::MatchState GameController::matchState() const {
    if (!cached_) cacheComponents();
    rules::MatchState s;
    s.computerMatch = isComputer;
    s.seats = int8_t(numOfPlayer);
    s.turn = int8_t(currentTurn);
    s.value = int8_t(diceNum);
    s.playing = int8_t(totalPlayers);
    s.over = gameOver_;
    for (int seat = 1; seat <= rules::kSeats; ++seat) {
        rules::SeatState& st = s.seatOf(seat);
        const int t = rules::turnOfSeat(numOfPlayer, seat);
        // Against the computer, turn 0 is the person's and the later turns are the computer's. A
        // seat with no turn counts as Human.
        st.kind = isComputer && t > 0 ? rules::SeatKind::Computer : rules::SeatKind::Human;
        // A seat taken out of a local match has its display hidden.
        st.removed = t >= 0 && !isComputer && size_t(seat) <= bgHubs.size() && !bgHubs[size_t(seat - 1)]->activeSelf();
        const auto& pieces = pieceCtl_[seat - 1];
        for (size_t n = 0; n < pieces.size() && n < st.pieces.size(); ++n) {
            const PlayerController& p = *pieces[n];
            st.pieces[n].score = int8_t(p.score);
            st.pieces[n].out = p.activated;
            // Each square lists its pieces in the order they arrived: a piece's
            // place in its square's list orders it among the pieces there.
            if (p.boardPoint < 0 || size_t(p.boardPoint) >= tileCtl_.size()) continue;
            const auto& list = tileCtl_[size_t(p.boardPoint)]->listOfPlayer;
            // Each square gets its own block of kPieces numbers. If kPieces were 16, the third
            // piece on square 5 would get 1 + 80 + 2 = 83. The added 1 keeps the arrival of a
            // piece found on a square above 0.
            for (size_t k = 0; k < list.size(); ++k)
                if (list[k] == &p) st.pieces[n].arrival = uint32_t(1 + p.boardPoint * rules::kPieces + int(k));
        }
        // The seat's roll count is read from its first piece.
        if (!pieces.empty()) st.rolls = pieces[0]->playerTotalMoves;
    }
    // The highest number the formula above reaches: 1 + (kSquares - 1) * kPieces + (kPieces - 1).
    // Arrivals counted on from here come after those of the pieces already placed.
    s.arrivals = uint32_t(rules::kSquares * rules::kPieces);
    // Winners are known by colour, while the ranking holds turn indexes, so each is matched
    // through the seat records. The order of winnerList is the order of finish passed on.
    for (const GameObj::player& w : winnerList)
        for (int t = 0; t < numOfPlayer && size_t(t) < seatRecords().size(); ++t)
            if (seatRecords()[size_t(t)].Color == w.Color && s.ranked < rules::kSeats) s.ranking[size_t(s.ranked++)] = int8_t(t);
    s.random = rules::DiceRandom(runtime().random().state());
    s.turns = turnsPrepared_;
    s.moves = movesStarted_;
    s.captures = capturesMade_;
    return s;
}

PlayerController* GameController::pieceOf(rules::PieceId id) const {
    if (!id.valid()) return nullptr;
    if (!cached_) cacheComponents();
    const auto& pieces = pieceCtl_[id.seat - 1];
    return size_t(id.piece) < pieces.size() ? pieces[size_t(id.piece)] : nullptr;
}

// Notes the square as changed before handing out its live list. A list altered through tile()
// directly would miss that note; asking twice notes the square twice.
std::vector<PlayerController*>& GameController::piecesToChangeOn(int square) {
    changedSquares_.push_back(size_t(square));
    return tile(square).listOfPlayer;
}

// Expects 1 to 4; any other number also ends at Player4.
std::vector<rt::Object*>& GameController::piecesOfSeat(int seat) {
    switch (seat) {
        case 1: return Player1;
        case 2: return Player2;
        case 3: return Player3;
        default: return Player4;
    }
}

const std::vector<PlayerController*>& GameController::seatPieces(const std::string& colour) const {
    // The result is a reference, so the empty list for an unknown colour has to outlive the call.
    static const std::vector<PlayerController*> none;
    const int seat = GameObj::GetColorIndex(colour);
    if (seat < 0) return none;
    if (!cached_) cacheComponents();
    return pieceCtl_[seat];
}



// Reorders the pieces on paired squares by sibling index, which is comparable only among children
// of one parent. Pieces sharing a square are not compared with each other here.
void GameController::CheckUpwardDownwardTiles() {
    auto pass = [this](const std::vector<std::vector<int>>& rows, int aAfterB, int bBeforeA) {
        for (const auto& row : rows) {
            for (size_t j = 0; j + 1 < row.size(); ++j) {
                auto& A = tile(row[j]).listOfPlayer;
                auto& B = tile(row[j + 1]).listOfPlayer;
                if (A.empty() || B.empty()) continue;
                for (PlayerController* a : A) {
                    for (PlayerController* b : B) {
                        rt::Object& ao = a->object();
                        rt::Object& bo = b->object();
                        // Upward, with a at 2 and b at 5, a is sent to 6, past b; with a at 5 and
                        // b at 2, b is sent to 4, just before a. Indexes are read afresh for each
                        // pair because every move shifts other siblings.
                        if (ao.siblingIndex() < bo.siblingIndex()) ao.setSiblingIndex(bo.siblingIndex() + aAfterB);
                        else bo.setSiblingIndex(ao.siblingIndex() + bBeforeA);
                    }
                }
            }
        }
    };
    pass(upwardTiles, +1, -1);
    // The swapped signs turn the rule round: a goes just before b, or b just after a, so the later
    // square's pieces come later in the order.
    pass(downwardTiles, -1, +1);
}
