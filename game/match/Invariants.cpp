#include "match/Invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "match/TileController.h"
#include "rules/Board.h"

namespace {

std::string describe(const PlayerController& p) {
    return p.color + " piece " + std::to_string(p.pieceNumber) + " (score " + std::to_string(p.score) + ", square " +
           std::to_string(p.boardPoint) + ")";
}

// Every piece on a square of n pieces is drawn at 1/n + 0.3 of its size, a lone
// one at 1; on a square that seats its pieces apart, at the seating's scale.
std::string checkSizes(const TileController& square) {
    const std::vector<PlayerController*>& list = square.listOfPlayer;
    const TileController::Seating* seats = square.seatingFor(list.size());
    const float expected = seats ? seats->scale : list.size() == 1 ? 1.f : 1.f / float(list.size()) + 0.3f;
    for (const PlayerController* p : list) {
        const rt::Vec3 s = p->object().localScale;
        if (std::abs(s.x - expected) > 1e-3f || std::abs(s.y - expected) > 1e-3f) {
            char size[64];
            std::snprintf(size, sizeof size, "%.3f x %.3f, not %.3f", s.x, s.y, expected);
            return describe(*p) + " is drawn at " + size + " on a square of " + std::to_string(list.size()) + " pieces";
        }
    }
    return {};
}

}  // namespace

std::string checkBoardInvariants(GameController& gc) {
    // One pass over the squares: where each of the sixteen pieces is listed, and how often.
    // Colours are looked up once per seat, not once per piece: this runs after every event.
    PlayerController* pieces[16] = {};
    bool inPlay[4] = {};
    for (int seat = 0; seat < 4; ++seat) {
        const std::string& colour = GameObj::COLORS[size_t(seat)];
        const auto& seatPieces = gc.seatPieces(colour);
        for (size_t n = 0; n < 4 && n < seatPieces.size(); ++n) pieces[seat * 4 + int(n)] = seatPieces[n];
        inPlay[seat] = std::find(gc.playerColor.begin(), gc.playerColor.end(), colour) != gc.playerColor.end();
    }
    int count[16] = {}, square[16] = {};
    // A walk lays squares out as it goes; sizes hold once no piece is on its way.
    // They are looked at in the same pass, and reported after everything else.
    const bool sizesHold = !gc.moveInProgress();
    std::string wrongSize;
    for (size_t i = 0; i < gc.tiles.size(); ++i) {
        const auto& list = gc.tile(int(i)).listOfPlayer;
        if (list.empty()) continue;
        for (const PlayerController* p : list) {
            PlayerController* const* at = std::find(std::begin(pieces), std::end(pieces), p);
            if (at == std::end(pieces)) return "square " + std::to_string(i) + " lists something that is not a piece";
            size_t k = size_t(at - std::begin(pieces));
            ++count[k];
            square[k] = int(i);
        }
        if (sizesHold && wrongSize.empty()) wrongSize = checkSizes(gc.tile(int(i)));
    }
    for (int seat = 1; seat <= 4; ++seat) {
        // A seat taken out of the match (its display hidden) has its pieces off the board.
        const bool removed = inPlay[seat - 1] && !gc.isComputer && size_t(seat - 1) < gc.bgHubs.size() &&
                             !gc.bgHubs[size_t(seat - 1)]->activeSelf();
        for (int n = 0; n < 4; ++n) {
            PlayerController* found = pieces[(seat - 1) * 4 + n];
            if (!found) continue;
            PlayerController& p = *found;
            const int listed = count[(seat - 1) * 4 + n];
            const int listedOn = listed ? square[(seat - 1) * 4 + n] : -1;
            if (!inPlay[seat - 1] || removed) {
                if (listed) return describe(p) + " is on the board but its seat is not in play";
                continue;
            }
            if (p.score < 0 || p.score > rules::kHomeScore) return describe(p) + " has a score out of range";
            if (!p.activated && p.score != 0) return describe(p) + " is in its yard with a score";
            if (p.atFinalHome != (p.score == rules::kHomeScore)) return describe(p) + " disagrees with its final-home flag";
            if (p.isAtFinalPath != (p.score >= rules::kFirstColumnScore)) return describe(p) + " disagrees with its home-column flag";
            if (p.boardPoint != p.expectedSquare()) return describe(p) + " stands where its score does not lead";
            bool walking = std::find(gc.walkingBack().begin(), gc.walkingBack().end(), &p) != gc.walkingBack().end();
            if (walking) {
                if (listed) return describe(p) + " is walking back but listed on square " + std::to_string(listedOn);
                continue;
            }
            if (listed != 1) return describe(p) + " is listed " + std::to_string(listed) + " times";
            if (listedOn != p.boardPoint) return describe(p) + " is listed on square " + std::to_string(listedOn);
        }
    }
    return wrongSize;
}
