// ludo: the game in a window, or headless for screenshots and autoplay.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "OnlinePlay.h"
#include "Options.h"
#include "Providers.h"
#include "Simulate.h"
#include "headless/HeadlessBackend.h"
#include "data/Lessons.h"
#include "headless/HeadlessPlatform.h"
#include "platform/MainLoop.h"
#include "scenes/GameStart.h"
#include "scenes/LessonBoard.h"
#include "scenes/Screens.h"
#include "rules/WinShare.h"
#include "session/GameObj.h"
#if LUDO_WITH_SDL
#include "sdl/SdlBackend.h"
#endif
#if LUDO_WITH_WEB
#include "web/WebBackend.h"
#endif

namespace {

// Closes a windowed run after a while (for unattended runs under a virtual display).
class QuitTimer : public rt::Component {
public:
    explicit QuitTimer(double seconds) : seconds_(seconds) {}
    void start() override { startRoutine(run()); }

private:
    rt::Routine run() {
        co_await rt::realSeconds(seconds_);
        runtime().platform().quit();
    }
    double seconds_;
};

void addQuitTimer(rt::Runtime& runtime, double seconds) {
    rt::Object& timer = runtime.root().createChild("QuitTimer");
    timer.setSurvivesScreenChange(true);
    timer.add<QuitTimer>(seconds);
}

// The screen a run opens on: the splash, unless the line names a screen or
// asks for a match (for testing).
std::string firstScreen(const AppOptions& o) {
    if (!o.screen.empty()) return o.screen;
    return o.matchAsked ? "LudoBoard" : scenes::kFirstScreen;
}

// A match opened directly: the saved data has been read by then, so the line
// only changes what it names.
void prepareMatch(const AppOptions& o, const std::string& screen) {
    if (screen == "LudoBoard") autoplay::prepareSession(o.mode, o.seats, o.colour);
}

// Names given on the line stand in for the saved ones (read by then).
void nameLocalPlayers(const AppOptions& o) {
    GameObj::setPlayerData();
    for (size_t k = 0; k < o.names.size() && k < GameObj::playerData.size(); ++k) GameObj::playerData[k].Name = o.names[k];
}

// A speed on the line stands in for the saved one (read by then).
void chooseSpeed(const AppOptions& o) {
    GameObj::runSpeed = o.speed;  // for this run only: the saved speed stays as it is
}

#if LUDO_WITH_SDL || LUDO_WITH_WEB
// Pictures are taken by the window back end, and the page opens a screen as they show it.
// Runs whole frames of game time, as the headless pictures do.
void runFrames(rt::Runtime& runtime, double seconds) {
    for (int i = 0, n = int(std::ceil(seconds / rt::Clock::kStep - 1e-6)); i < n; ++i) {
        runtime.frame(rt::Clock::kStep);
        runtime.endFrame();
    }
}

// Opens `screen` for a picture as a player finds it: every run starts on the
// splash, which leads to the selection screen, and that one asks for the
// banner, which then stays. So a later screen is reached through those two
// (until the banner shows, or a few seconds when no ad loads), and then loaded.
bool openAsAPlayerFindsIt(rt::Runtime& runtime, const AppOptions& o, const std::string& screen) {
    if (!runtime.screens().find(screen)) return runtime.loadScreenNow(screen);  // says what is wrong
    if (screen != scenes::kFirstScreen) {
        runtime.loadScreenNow(scenes::kFirstScreen);
        for (double t = 0; t < 5 && runtime.ads().shownBanners().empty(); t += rt::Clock::kStep) runFrames(runtime, rt::Clock::kStep);
    }
    prepareMatch(o, screen);
    return runtime.loadScreenNow(screen);
}

// Taps the middle of the object at `path` as a player would, then lets a second
// of game time run so that what the tap opens has popped in.
bool tapObject(rt::Runtime& runtime, const std::string& path) {
    rt::Object* target = runtime.root().find(path);
    if (!target || !target->activeInHierarchy()) {
        runtime.log().error("--tap " + path + ": no such object showing on this screen");
        return false;
    }
    rt::Rect r = target->worldRect();
    runtime.input().queueTap({r.x + r.w / 2, r.y + r.h / 2});
    runFrames(runtime, 1.0);
    return true;
}

// Presses each key (named as --keys names them) for a frame, then lets a
// second of game time run, as after a tap.
void pressKeys(rt::Runtime& runtime, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        rt::Key key;
        if (!rt::keyNamed(name, key)) continue;  // the options have refused such a name already
        runtime.input().queueKey(key, true);
        runFrames(runtime, rt::Clock::kStep);
        runtime.input().queueKey(key, false);
        runFrames(runtime, 1.0);
    }
}
#endif

// With --levels, the summary's tail: each seat's level, its wins (first home)
// and its share of the matches with a 95% interval (Wilson's), by turn index.
std::string winsByLevel(const std::vector<int>& levels, const std::vector<int>& wins, int matches) {
    if (levels.empty() || matches <= 0) return {};
    std::string names, counts, shares;
    for (size_t t = 0; t < levels.size() && t < wins.size(); ++t) {
        const char* sep = t ? "," : "";
        names += sep;
        names += levels[t] ? "\"expert\"" : "\"normal\"";
        counts += sep;
        counts += std::to_string(wins[t]);
        const rules::WinShare w = rules::winShare(wins[t], matches);
        char share[96];
        std::snprintf(share, sizeof share, "%s{\"share\":%.4f,\"ci95\":[%.4f,%.4f]}", sep, w.share, w.low, w.high);
        shares += share;
    }
    return ",\"levels\":[" + names + "],\"wins\":[" + counts + "],\"win_shares\":[" + shares + "]";
}

uint64_t seedOf(const AppOptions& o) {
    if (o.seed) return *o.seed;
    // Real play wants a different match each time; this is the one place that asks the clock.
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

int runAutoplay(const AppOptions& o) {
    rt::HeadlessBackend backend(o.pace > 0, o.dataFolder);
    uint64_t seed = o.seed.value_or(1);
    rt::Runtime runtime(backend.services(), seed);
    runtime.log().setQuiet(true);  // the game's own lines would bury the report
    rt::Log failures;
    scenes::startGame(runtime);
    nameLocalPlayers(o);
    chooseSpeed(o);
    autoplay::Options ao;
    ao.reportSpeed = o.speed != 0;
    ao.mode = o.mode;
    ao.seats = o.seats;
    ao.colour = o.colour;
    ao.matches = o.matches;
    ao.fromSplash = o.session;
    ao.chaos = o.chaos;
    ao.seed = seed;
    ao.resumable = o.resume;
    ao.levels = o.levels;
    if (o.pace > 0) ao.afterFrame = [&backend, pace = o.pace](double dt) { backend.waitForEvents(dt / pace); };
    int played = 0, failed = 0;
    long turns = 0;
    double gameSeconds = 0;
    std::vector<int> wins(size_t(o.seats));
    auto t0 = std::chrono::steady_clock::now();
    bool ok = autoplay::run(runtime, ao, [&](const autoplay::MatchResult& r) {
        ++played;
        if (r.winnerTurn >= 0 && size_t(r.winnerTurn) < wins.size()) ++wins[size_t(r.winnerTurn)];
        turns += r.turns;
        gameSeconds += r.gameSeconds;
        if (!r.ok) {
            ++failed;
            failures.error("broken invariant with --seed " + std::to_string(seed) + (o.chaos ? " --chaos" : "") + " in match " +
                           std::to_string(played) + " at event " + std::to_string(r.eventNumber) + ", after " + r.event + ": " +
                           r.error);
        }
        std::printf("%s\n", r.toJson().c_str());
    });
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("{\"summary\":{\"matches\":%d,\"failed\":%d,\"turns\":%ld,\"game_seconds\":%.1f,\"wall_seconds\":%.3f,"
                "\"matches_per_second\":%.1f,\"speed_up\":%.0f%s}}\n",
                played, failed, turns, gameSeconds, wall, wall > 0 ? played / wall : 0.0, wall > 0 ? gameSeconds / wall : 0.0,
                winsByLevel(o.levels, wins, played).c_str());
    return ok ? 0 : 1;
}

int runOnline(const AppOptions& o) {
    std::unique_ptr<rt::Backend> backend;
#if LUDO_WITH_SDL
    rt::sdl::SdlBackend* window = nullptr;
    if (!o.screenshot.empty()) {
        rt::sdl::BackendOptions bo;
        bo.offscreen = true;
        bo.width = o.width;
        bo.height = o.height;
        auto sdl = rt::sdl::createBackend(bo);
        if (!sdl) return 1;
        window = sdl.get();
        backend = std::move(sdl);
    }
#endif
    if (!backend) {
        if (!o.screenshot.empty()) {
            std::fprintf(stderr, "ludo: this build has no window back end to take a picture with\n");
            return 1;
        }
        backend = std::make_unique<rt::HeadlessBackend>(true, o.dataFolder);
    }
    rt::Log providerLog;
    Providers providers(providerLog, true);
    rt::Runtime runtime(providers.with(backend->services()), seedOf(o));
    runtime.log().setQuiet(true);
    providers.attach(runtime);
    scenes::startGame(runtime);
    online_play::Options po;
#if LUDO_WITH_SDL
    if (window) {
        po.stopAfter = o.step;
        po.picture = [&runtime, window, &o] { return window->screenshot(runtime, o.screenshot); };
    }
#endif
    po.room = o.online;
    po.seats = o.seats;
    if (!o.colour.empty()) po.colour = o.colour;
    if (!o.names.empty()) po.name = o.names[0];
    po.pace = o.pace > 0 ? o.pace : 1;
    po.seed = seedOf(o);
    return online_play::run(runtime, *backend, po);
}

int runSimulation(const AppOptions& o) {
    simulate::Options so;
    so.mode = o.mode;
    so.seats = o.seats;
    so.colour = o.colour;
    so.names = o.names;
    so.matches = o.matches;
    so.seed = o.seed.value_or(1);
    so.levels = o.levels;
    int played = 0, failed = 0;
    long turns = 0;
    std::vector<int> wins(size_t(o.seats));
    auto t0 = std::chrono::steady_clock::now();
    bool ok = simulate::run(so, [&](const autoplay::MatchResult& r) {
        ++played;
        if (r.winnerTurn >= 0 && size_t(r.winnerTurn) < wins.size()) ++wins[size_t(r.winnerTurn)];
        turns += r.turns;
        if (!r.ok) {
            ++failed;
            std::fprintf(stderr, "ludo: broken rule with --seed %llu in match %d after turn %d: %s\n",
                         static_cast<unsigned long long>(so.seed), played, r.turns, r.error.c_str());
        }
        std::printf("%s\n", r.toJson().c_str());
    });
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("{\"summary\":{\"matches\":%d,\"failed\":%d,\"turns\":%ld,\"wall_seconds\":%.3f,\"matches_per_second\":%.1f%s}}\n",
                played, failed, turns, wall, wall > 0 ? played / wall : 0.0, winsByLevel(o.levels, wins, played).c_str());
    return ok ? 0 : 1;
}

#if LUDO_WITH_SDL
// A picture of a tutorial lesson's board position: the match screen stood
// still in it, its part of the screen filling the picture. Nothing but the
// screen: no banner, no network.
int renderLesson(const AppOptions& o) {
    const std::filesystem::path file = rt::HeadlessPlatform().readOnlyFolder() / "data" / "lessons.json";
    const lessons::Lessons all = lessons::load(file);
    const lessons::Lesson* lesson = nullptr;
    for (const lessons::Lesson& l : all.all)
        if (l.name == o.lesson) lesson = &l;
    if (!lesson) {
        for (const std::string& problem : all.problems) std::fprintf(stderr, "ludo: %s\n", problem.c_str());
        std::fprintf(stderr, "ludo: --lesson %s: no such lesson in %s\n", o.lesson.c_str(), file.string().c_str());
        return 2;
    }
    rt::sdl::BackendOptions bo;
    bo.offscreen = true;
    bo.width = o.width ? o.width : int(lesson->size.x);
    bo.height = o.height ? o.height : int(lesson->size.y);
    bo.view = lesson->view;
    auto backend = rt::sdl::createBackend(bo);
    if (!backend) return 1;
    rt::Runtime runtime(backend->services(), seedOf(o));
    scenes::startGame(runtime);
    if (!scenes::showLesson(runtime, *lesson)) {
        std::fprintf(stderr, "ludo: --lesson %s: the match screen could not be laid out\n", o.lesson.c_str());
        return 1;
    }
    return backend->screenshot(runtime, o.screenshot) ? 0 : 1;
}
#endif

#if LUDO_WITH_WEB
// The game in a browser page. What it makes lives as long as the page: the
// browser goes on calling each frame after main() has left.
int runPage(const AppOptions& o, const std::string& screen) {
    static std::unique_ptr<rt::web::WebBackend> backend = rt::web::createBackend();
    if (!backend) return 1;
    // The web client, the probe and the device id are the browser's, and come
    // with the back end; the providers add the house ads.
    static Providers providers(backend->log(), false);
    static rt::Runtime runtime(providers.with(backend->services()), seedOf(o));
    providers.attach(runtime);
    scenes::startGame(runtime);
    nameLocalPlayers(o);
    chooseSpeed(o);
    // With --step or --tap the screen is opened as a picture of it shows
    // it (the same game time, the same taps), and then played on from there.
    if (o.step > 0 || !o.taps.empty() || !o.keys.empty()) {
        if (!openAsAPlayerFindsIt(runtime, o, screen)) return 2;
        runFrames(runtime, o.step);
        for (const std::string& path : o.taps)
            if (!tapObject(runtime, path)) return 2;
        pressKeys(runtime, o.keys);
    } else {
        prepareMatch(o, screen);
        if (!runtime.loadScreenNow(screen)) return 2;
    }
    rt::web::run(runtime, *backend);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "ludo: %s (ludo --help lists the options)\n", error.c_str());
        return 2;
    }
    const AppOptions& o = *parsed;
    if (o.help) {
        std::printf("%s", usageText().c_str());
        return 0;
    }
    if (o.version) {
        std::printf("ludo %s\n", rt::Platform().versionText().c_str());
        return 0;
    }
    if (o.simulate) return runSimulation(o);
    if (o.autoplay && o.screenshot.empty()) return runAutoplay(o);
    if (!o.online.empty()) return runOnline(o);

    const std::string screen = firstScreen(o);
    rt::Log providerLog;
    if (o.headless && o.screenshot.empty()) {
        // Headless without a picture: run the screen for the given time and report.
        rt::HeadlessBackend backend(o.realtime, o.dataFolder);
        Providers providers(providerLog, o.realtime);
        rt::Runtime runtime(providers.with(backend.services()), seedOf(o));
        providers.attach(runtime);
        scenes::startGame(runtime);
        nameLocalPlayers(o);
        chooseSpeed(o);
        prepareMatch(o, screen);
        if (!runtime.loadScreenNow(screen)) return 2;
        if (o.realtime) {
            // Answers from the network arrive while the clock runs.
            addQuitTimer(runtime, o.step);
            rt::runMainLoop(runtime, backend);
        } else {
            for (int i = 0, n = int(std::ceil(o.step / rt::Clock::kStep)); i < n; ++i) rt::HeadlessBackend::step(runtime);
        }
        std::printf("ran %s for %.2f s of game time\n", screen.c_str(), runtime.clock().time());
        return 0;
    }
#if LUDO_WITH_WEB
    return runPage(o, screen);
#elif LUDO_WITH_SDL
    if (!o.lesson.empty()) return renderLesson(o);
    rt::sdl::BackendOptions bo;
    bo.settingsFolder = o.dataFolder;
    bo.offscreen = o.headless;
    bo.width = o.width;
    bo.height = o.height;
    bo.overlay = o.overlay;
    auto backend = rt::sdl::createBackend(bo);
    if (!backend) return 1;
    // Pictures of screens stay off the network; a window is a real run.
    Providers providers(backend->log(), !o.headless);
    rt::Runtime runtime(providers.with(backend->services()), seedOf(o));
    providers.attach(runtime);
    scenes::startGame(runtime);
    nameLocalPlayers(o);
    chooseSpeed(o);
    const bool picture = !o.screenshot.empty() && o.headless;
    if (picture) {
        if (!openAsAPlayerFindsIt(runtime, o, screen)) return 2;
    } else {
        prepareMatch(o, screen);
        if (!runtime.loadScreenNow(screen)) return 2;
    }
    if (picture) {
        // With --autoplay the human seats play themselves while the time runs.
        rt::Random choice(seedOf(o) ^ 0x5eed);
        for (int i = 0, n = int(std::ceil(o.step / rt::Clock::kStep - 1e-6)); i < n; ++i) {
            if (o.autoplay) autoplay::actForHumans(runtime, choice, o.levels);
            runtime.frame(rt::Clock::kStep);
            runtime.endFrame();
        }
        for (const std::string& path : o.taps)
            if (!tapObject(runtime, path)) return 2;
        pressKeys(runtime, o.keys);
        if (!o.texts.empty() && !backend->writeTexts(runtime, o.texts)) return 1;
        return backend->screenshot(runtime, o.screenshot) ? 0 : 1;
    }
    if (o.quitAfter > 0) addQuitTimer(runtime, o.quitAfter);
    rt::runMainLoop(runtime, *backend, backend->frameStats());
    // A windowed run can leave a picture of its last frame too.
    if (!o.screenshot.empty()) return backend->screenshot(runtime, o.screenshot) ? 0 : 1;
    return 0;
#else
    providerLog.error("this build has no window back end; use --headless");
    return 1;
#endif
}
