#include "Simulate.h"

#include "core/Random.h"
#include "core/Runtime.h"
#include "headless/HeadlessBackend.h"
#include "rules/Expert.h"
#include "rules/Rules.h"
#include "scenes/GameStart.h"
#include "session/GameObj.h"

namespace simulate {

namespace {

// No match of the rules runs this long; one that does is stuck.
constexpr int kMaxTurns = 100000;

// A person's pick among marked pieces, as autoplay's finger makes it: one
// number from the same generator for each choice.
class LikeAutoplay : public rules::Chooser {
public:
    explicit LikeAutoplay(rt::Random& choice) : choice_(choice) {}
    int choose(const rules::MatchState&, const rules::Candidates& c) override { return c.piece[size_t(choice_.range(0, c.count))]; }

private:
    rt::Random& choice_;
};

// The colour each turn index shows, as the match screen lays the seats out.
std::vector<std::string> shownColours(const rules::MatchState& s) {
    std::vector<std::string> shown;
    const int chosen = std::max(0, GameObj::GetColorIndex(GameObj::SelectedColor));
    for (int t = 0; t < s.seats; ++t) {
        if (s.computerMatch) shown.push_back(GameObj::COLORS[size_t(rules::turnedColour(chosen, rules::seatOfTurn(s.seats, t) - 1))]);
        else shown.push_back(GameObj::playerData[size_t(t)].Color);
    }
    return shown;
}

// Each person's seat picks as its level would, when asked to pick at all.
class ByLevel : public rules::Chooser {
public:
    explicit ByLevel(const std::vector<int>& levels) : levels_(levels) {}
    int choose(const rules::MatchState& s, const rules::Candidates&) override {
        return rules::levelMove(s, rules::Level(levels_[size_t(s.turn)])).piece;
    }

private:
    const std::vector<int>& levels_;
};

}  // namespace

bool run(const Options& o, const std::function<void(const autoplay::MatchResult&)>& report) {
    // The session starts as the game's does, so that the dice go on from the
    // same numbers; only the generator is used after that.
    rt::HeadlessBackend backend;
    rt::Runtime runtime(backend.services(), o.seed);
    runtime.log().setQuiet(true);
    scenes::startGame(runtime);
    GameObj::setPlayerData();
    for (size_t k = 0; k < o.names.size() && k < GameObj::playerData.size(); ++k) GameObj::playerData[k].Name = o.names[k];
    autoplay::prepareSession(o.mode, o.seats, o.colour);
    rt::Random choice(o.seed ^ 0x5eed);
    LikeAutoplay people(choice);
    ByLevel byLevel(o.levels);
    const std::vector<std::string> noColours;
    for (int m = 0; m < o.matches; ++m) {
        rules::MatchState state = rules::newMatch(o.mode == "computer", o.seats, rules::DiceRandom(runtime.random().state()));
        autoplay::MatchResult r;
        r.animated = false;
        r.mode = o.mode;
        r.seats = o.seats;
        const std::vector<std::string> shown = shownColours(state);
        rules::Occupancy occupancy(state);
        while (!state.over && r.ok) {
            if (!rules::prepareTurn(state)) {
                r.ok = false;
                r.error = "no seat can take a turn";
                break;
            }
            const rules::MatchState before = state;
            // With levels a computer seat plays at its own; a person's seat still
            // moves by itself when the game does, and otherwise picks as its level.
            rules::Move move;
            if (o.levels.empty()) move = rules::chooseMove(state, people, &occupancy);
            else if (rules::computerToMove(state)) move = rules::levelMove(state, rules::Level(o.levels[size_t(state.turn)]), &occupancy);
            else move = rules::chooseMove(state, byLevel, &occupancy);
            const rules::Outcome outcome = rules::play(state, move, &occupancy);
            occupancy.apply(outcome);
            if (state.turns > kMaxTurns) {
                r.ok = false;
                r.error = "the match did not end within " + std::to_string(kMaxTurns) + " turns";
            } else if (o.checkRules) {
                std::string broken = rules::checkOutcome(before, outcome, state);
                if (broken.empty()) broken = rules::checkState(state);
                if (!broken.empty()) {
                    r.ok = false;
                    r.error = broken;
                }
            }
        }
        runtime.random().setState(state.random.state());
        r.turns = state.turns;
        r.moves = state.moves;
        r.captures = state.captures;
        r.eventNumber = state.turns;
        if (state.ranked > 0) r.winnerTurn = state.ranking[0];
        for (int k = 0; k < state.ranked; ++k) r.finishingOrder.push_back(shown[size_t(state.ranking[size_t(k)])]);
        report(r);
        if (!r.ok) return false;
    }
    return true;
}

}  // namespace simulate
