// Whole simulated matches on the headless runtime, through the real screen
// and input path, skipping frames in which nothing is due.
#include <benchmark/benchmark.h>

#include "Spread.h"

#include "Autoplay.h"
#include "core/Runtime.h"
#include "headless/HeadlessBackend.h"
#include "scenes/GameStart.h"

namespace {

// Each benchmark gives fullMatches a mode and says whether invariants are checked; the number of
// seats comes from the benchmark's argument. The backend and the runtime are built once, before
// the timed loop, and serve every iteration, so an iteration is one autoplay::run and start-up
// stays out of the figures. The callback sums the game seconds of the results it is handed, and
// the two totals become rates at the end.
void fullMatches(benchmark::State& state, const char* mode, bool checks) {
    rt::HeadlessBackend backend;
    rt::Runtime runtime(backend.services(), 42);
    runtime.log().setQuiet(true);
    scenes::startGame(runtime);
    autoplay::Options o;
    o.mode = mode;
    o.seats = int(state.range(0));
    o.checkInvariants = checks;
    double gameSeconds = 0;
    int64_t matches = 0;
    for (auto _ : state) {
        bool ok = autoplay::run(runtime, o, [&](const autoplay::MatchResult& r) { gameSeconds += r.gameSeconds; });
        if (!ok) state.SkipWithError("a match broke an invariant");
        ++matches;
    }
    // kIsRate divides a total by the measured time: 50 game seconds in 0.1 s read as 500.
    state.counters["matches_per_s"] = benchmark::Counter(double(matches), benchmark::Counter::kIsRate);
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

void BM_ComputerMatch(benchmark::State& s) { fullMatches(s, "computer", false); }
void BM_LocalMatch(benchmark::State& s) { fullMatches(s, "local", false); }
void BM_ComputerMatchWithChecks(benchmark::State& s) { fullMatches(s, "computer", true); }

}  // namespace

BENCHMARK(BM_ComputerMatch)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
BENCHMARK(BM_LocalMatch)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
BENCHMARK(BM_ComputerMatchWithChecks)->Arg(4)->Unit(benchmark::kMicrosecond)->Apply(bench::minAndMax);
