// Whole matches on the rules alone, as --simulate plays them: no screens, no
// tweens. Beside it, a bare race (a die, the first piece that can move, no
// captures, no computer) for scale.
#include <benchmark/benchmark.h>

#include "Spread.h"

#include "rules/Rules.h"

namespace {

// Matches are played by calling rules::playTurn until the state says it is over, with FirstPiece
// answering for the people by taking the first candidate. The dice state is carried from one match
// into the next, so iterations play different matches while a whole run starts from the same fixed
// state. BM_BareRace keeps its own small arrays instead and shares only the dice.
class FirstPiece : public rules::Chooser {
public:
    int choose(const rules::MatchState&, const rules::Candidates& c) override { return c.piece[0]; }
};

void matchesOnTheRules(benchmark::State& state, bool computer) {
    FirstPiece people;
    rules::DiceRandom dice(rules::DiceRandom::State{1, 2, 3, 4});
    int64_t matches = 0, turns = 0;
    for (auto _ : state) {
        rules::MatchState s = rules::newMatch(computer, int(state.range(0)), dice);
        rules::Occupancy occupancy(s);
        while (!s.over)
            if (!rules::playTurn(s, people, nullptr, &occupancy)) state.SkipWithError("no seat could take a turn");
        dice = s.random;  // the next match with other dice
        turns += s.turns;
        ++matches;
        benchmark::DoNotOptimize(s);
    }
    state.counters["matches_per_s"] = benchmark::Counter(double(matches), benchmark::Counter::kIsRate);
    state.counters["turns_per_s"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
}

void BM_RulesComputerMatch(benchmark::State& s) { matchesOnTheRules(s, true); }
void BM_RulesLocalMatch(benchmark::State& s) { matchesOnTheRules(s, false); }

// A piece leaves on a 6 and is home at exactly 56: from 53 a 3 brings it home, while a 4 would
// make 57 and the next piece is tried.
void BM_BareRace(benchmark::State& state) {
    rules::DiceRandom dice(rules::DiceRandom::State{1, 2, 3, 4});
    int64_t matches = 0;
    for (auto _ : state) {
        int score[4][4] = {}, home[4] = {};
        bool out[4][4] = {};
        int turn = 0;
        bool over = false;
        while (!over) {
            const int v = dice.range(1, 7);
            int moved = -1;
            for (int k = 0; k < 4 && moved < 0; ++k) {
                if (!out[turn][k] && v == 6) {
                    out[turn][k] = true;
                    moved = k;
                } else if (out[turn][k] && score[turn][k] + v <= 56 && score[turn][k] < 56) {
                    score[turn][k] += v;
                    moved = k;
                    // The count rises only on the move that lands on 56, and a piece at 56 moves
                    // no more, so each piece counts once.
                    over = score[turn][k] == 56 && ++home[turn] == 4;
                }
            }
            // A 6 that moved a piece keeps the turn; a 6 that moved nothing passes it on.
            if (v != 6 || moved < 0) turn = (turn + 1) % 4;
        }
        benchmark::DoNotOptimize(score);
        ++matches;
    }
    state.counters["matches_per_s"] = benchmark::Counter(double(matches), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RulesComputerMatch)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
BENCHMARK(BM_RulesLocalMatch)->Arg(4)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
BENCHMARK(BM_BareRace)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
