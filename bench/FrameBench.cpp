// Drawing cost with the software renderer at the reference resolution, and
// the time from start to the first frame on screen.
#include <benchmark/benchmark.h>

#include "Spread.h"

#if LUDO_WITH_SDL
#include <random>

#include "Autoplay.h"
#include "core/Runtime.h"
#include "scenes/GameStart.h"
#include "sdl/SdlBackend.h"
#include "session/GameObj.h"

namespace {

// A four-seat match against the computer, on its first frame.
void openMatch(rt::Runtime& runtime) {
    runtime.log().setQuiet(true);
    scenes::startGame(runtime);
    autoplay::prepareSession("computer", 4, "BLUE");
    runtime.loadScreenNow("LudoBoard");
}

// An offscreen window at the reference size, drawn by the software renderer.
std::unique_ptr<rt::sdl::SdlBackend> openOffscreen(benchmark::State& state) {
    rt::sdl::BackendOptions bo;
    bo.offscreen = true;
    auto backend = rt::sdl::createBackend(bo);
    if (!backend) state.SkipWithError("no SDL video");
    return backend;
}

// One frame (update and draw) of a match in full swing: four seats, pieces
// moving, the seat marks pulsing.
void BM_BusyFrameSoftware(benchmark::State& state) {
    auto backend = openOffscreen(state);
    if (!backend) return;
    rt::Runtime runtime(backend->services(), 7);
    openMatch(runtime);
    rt::Random choice(3);
    // Play a while so pieces are spread over the board.
    for (int i = 0; i < 60 * 90; ++i) {
        autoplay::actForHumans(runtime, choice);
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
    backend->present(runtime);  // warm the picture cache
    for (auto _ : state) {
        autoplay::actForHumans(runtime, choice);
        runtime.frame(rt::Clock::kStep);
        backend->present(runtime);
        runtime.endFrame();
    }
    state.SetLabel(backend->rendererName());
}

// One frame while the player thinks over a roll: only the seat marks pulse,
// so only they are drawn again. This is what the idle CPU figure is made of.
// With the argument 1 the keyboard is in use (Tab has put the ring on the
// pause button), so each frame also looks for the keys' targets.
void BM_PulseFrameSoftware(benchmark::State& state) {
    auto backend = openOffscreen(state);
    if (!backend) return;
    rt::Runtime runtime(backend->services(), 7);
    openMatch(runtime);
    for (int i = 0; i < 60 * 3; ++i) {  // the curtain lifts and the first roll waits
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
    if (state.range(0)) {
        runtime.input().queueKey(rt::Key::Tab, true);
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
        runtime.input().queueKey(rt::Key::Tab, false);
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
        if (!runtime.keyFocus().shown()) state.SkipWithError("the ring did not show");
    }
    if (!runtime.tweens().onlyEndless()) state.SkipWithError("more than the pulse moves");
    backend->present(runtime);
    for (auto _ : state) {
        runtime.frame(rt::Clock::kStep);
        backend->present(runtime);
        runtime.endFrame();
    }
    state.SetLabel(backend->rendererName());
}

// From nothing to the first presented frame of the match: window, renderer,
// audio, content, pictures rasterised.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto backend = openOffscreen(state);
        if (!backend) return;
        rt::Runtime runtime(backend->services(), 7);
        openMatch(runtime);
        runtime.frame(rt::Clock::kStep);
        backend->present(runtime);
        runtime.endFrame();
    }
}

}  // namespace

BENCHMARK(BM_BusyFrameSoftware)->Unit(benchmark::kMillisecond)->Apply(bench::minAndMax);
BENCHMARK(BM_PulseFrameSoftware)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Apply(bench::minAndMax);
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(bench::minAndMax);
#endif
