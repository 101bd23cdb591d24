/*
 * Turns the command line into an AppOptions, or into a one-line reason for refusing it, and builds
 * the help text. parseOptions works in two stages: a loop that reads the arguments from left to
 * right and checks each value by itself through the small converters above it, then a row of
 * checks on combinations, which have to wait because options may come in any order. The first
 * failure ends the parse, so `error` holds a single reason. The screen names in the help, in the
 * check of --screen and in its refusal all come from the screen registry, so a newly registered
 * screen needs no change here.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "input/Input.h"
#include "scenes/Screens.h"
#include "session/GameObj.h"
#include "session/PlayerName.h"


namespace {

// A whole number in [lo, hi], in decimal digits only (no sign, no spaces).
bool toInt(const std::string& s, long lo, long hi, long& out) {
    // The length limit keeps strtol within a 64-bit long; where long has 32 bits, a larger number
    // comes back as LONG_MAX, which is above every `hi` used here and so is refused too. Leading
    // zeros count towards the twelve characters. `out` is written only on success.
    if (s.empty() || s.size() > 12) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Takes the whole range of uint64_t, which toInt's long cannot hold. The digits-only test matters
// beyond tidiness: strtoull accepts a minus sign and wraps the value round, so "-1" would
// otherwise become the largest seed.
bool toSeed(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good seed. The returned value alone cannot tell, because the largest seed,
    // 18446744073709551615, is also what overflow returns.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = v;
    return true;
}

// Finite seconds in [lo, hi]; `lo` itself only when `loIncluded`.
bool toSeconds(const char* s, double lo, bool loIncluded, double hi, double& out) {
    // `end` shows how far strtod read: still at `s` means there was no number, and anything left
    // at `*end` means trailing text, as in "5s". strtod also reads "inf" and "nan", and NaN passes
    // every range comparison, hence the isfinite test. Unlike toInt, this accepts fractions and
    // exponents, such as 0.5 or 1e3.
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s || *end || !std::isfinite(v) || v > hi || v < lo || (!loIncluded && v == lo)) return false;
    out = v;
    return true;
}

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for a negative value other than EOF, and a
    // plain char holding a byte of a non-ASCII letter can be negative.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The items of a comma-separated list, empty ones kept (a list that names nothing names one empty item).
std::vector<std::string> commaItems(const std::string& list) {
    std::vector<std::string> items;
    for (size_t start = 0;;) {
        const size_t end = list.find(',', start);
        // With "a,,b" the commas are found at 1 and 2, giving "a", "" and "b"; a trailing comma
        // likewise adds an empty last item. Callers rely on seeing the empty items, so that they
        // can refuse them.
        items.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return items;
        start = end + 1;
    }
}

// The names --screen takes: the screens the game registers, whatever they are today.
std::vector<std::string> screenNames() {
    rt::ScreenRegistry registry;
    scenes::registerAll(registry);
    return registry.names();
}

// "A, B or C"; the first screen marked as the default when asked.
std::string screenList(bool markDefault) {
    const std::vector<std::string> names = screenNames();
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes in front of each name but the first, and " or " only in front of the
        // last: of three names, the second gets ", " because 2 < 3, the third gets " or ".
        if (i > 0) out += i + 1 < names.size() ? ", " : " or ";
        out += names[i];
        if (markDefault && names[i] == scenes::kFirstScreen) out += " (the default)";
    }
    return out;
}

}  // namespace

const std::string& usageText() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Two parts are computed rather than typed, the name length and the list of
    // screens; the explicit std::string is what lets them be joined to the literals with +.
    static const std::string text = std::string(
           "usage: ludo [options]\n"
           "Ludo for one device: against the computer, or passed around between two to four players.\n"
           "\n"
           "  --mode computer|local   open a match directly (without it the game opens on its splash screen):\n"
           "                          against the computer (default) or pass-and-play\n"
           "  --seats 2-4             seats at the board (default 4)\n"
           "  --colour C              your colour against the computer: blue, red, green or yellow\n"
           "                          (default: the one you chose last; also --color)\n"
           "  --name NAME             the next local player's name (once for each, in order; default: the\n"
           "                          names last typed); blanks at either end are dropped and it is cut\n"
           "                          after " + std::to_string(PlayerName::kMaxLength) + " characters, as the name fields do\n"
           "  --size WxH              window or picture size in pixels (default: fits the display); a window\n"
           "                          is at least 270x480 and shrinks, keeping its shape, to fit the display\n"
           "  --overlay               show frame times, frames per second and memory from the start (F3)\n"
           "  --quit-after SECONDS    close the window after this many seconds\n"
           "  --headless              run without a window or sound\n"
           "  --screen NAME           the screen to open:\n"
           "                          ") + screenList(true) + "\n" +
           "  --step SECONDS          game time to run before the screenshot or report (default 0)\n"
           "  --realtime              with --headless (no --screenshot): run --step seconds at the wall\n"
           "                          clock's pace, talking to the web server and probing the network\n"
           "  --screenshot FILE.png   write a PNG picture of the screen (with --headless: after --step; a screen\n"
           "                          but the splash is first reached as a player reaches it, through the\n"
           "                          splash and the selection screen, so it shows the banner ad)\n"
           "  --texts FILE.json       with --headless --screenshot: also write what the picture holds: every\n"
           "                          text (its size in pixels, box, ink, colour, whether it was cut), every\n"
           "                          picture and shape, the buttons and the banner (for tools/text_check.py\n"
           "                          and tools/layout_check.py)\n"
           "  --tap PATH              with --headless --screenshot: after --step, tap the object at PATH\n"
           "                          (e.g. PauseButton, or Panel/Yes) and run one more second; repeatable\n"
           "  --keys K,K,...          with --headless --screenshot: after --step and the taps, press these keys\n"
           "                          in order, each followed by one more second: Tab, Shift+Tab, Enter, Space,\n"
           "                          Up, Down, Left, Right, 1 to 4, P, Escape or Backspace (e.g. Tab,Tab,Enter)\n"
           "  --lesson NAME           with --headless --screenshot: the board position of the tutorial's lesson\n"
           "                          NAME (data/lessons.json): its part of the match screen, at the size of\n"
           "                          its picture (or --size)\n"
           "  --autoplay              with --headless: play whole matches and print one JSON line each;\n"
           "                          with --screenshot: the human seats play themselves during --step\n"
           "  --session               with --autoplay: start on the splash screen and set every match up\n"
           "                          through the selection screen's buttons\n"
           "  --chaos                 with --autoplay: a session (as --session) in which an impatient player\n"
           "                          also taps anywhere, presses back, Home and Menu, sends the app to the\n"
           "                          background, pauses mid-walk, removes seats, restarts and leaves; each\n"
           "                          match after the first has random settings\n"
           "  --simulate              play whole matches on the rules alone, without screens or animation,\n"
           "                          and print one JSON line each: for the same --seed, --mode, --seats,\n"
           "                          --colour and --name the matches --autoplay plays, in its lines\n"
           "                          without frames and game_seconds (which only animation has)\n"
           "  --resume                with --autoplay: go on from the match a run left in play, if one is\n"
           "                          kept; the people's picks then follow the seed and the turn, so a\n"
           "                          match stopped and resumed ends as it would have (for tests)\n"
           "  --pace F                with --autoplay: play at most F times as fast as the game's own time\n"
           "                          (for tests that stop a run part-way); with --online: the game's clock\n"
           "                          runs F times as fast as the wall clock (default 1)\n"
           "  --online ROOM           with --headless: play one online match on the game server, tapping as\n"
           "                          a player would: ROOM is create (a private room of --seats, whose code\n"
           "                          is printed), quick (a public room of --seats) or a room's code; prints\n"
           "                          one JSON line at the end, and exits 0 when the dice verified; with\n"
           "                          --screenshot and --step, a picture after --step game seconds or at the end\n"
           "  --speed 1|2|4           how many times as fast as usual a match runs: its walks, rolls and the\n"
           "                          waits between turns, for this run (the saved one stays; default: the\n"
           "                          one chosen last in the settings);\n"
           "                          with --autoplay each line also gives speed and unscaled_seconds, the\n"
           "                          match's length at that speed\n"
           "  --levels L1,L2,...      with --simulate or --autoplay (not --chaos): the level that plays each\n"
           "                          seat, normal or expert, one per seat in turn order, the player's seat\n"
           "                          first (in a local match every seat); without it the player's seats\n"
           "                          tap a marked piece and the computer plays at the saved level\n"
           "  --matches M             matches to autoplay or simulate (default 1)\n"
           "  --seed S                a whole number that fixes the dice and the choices (default: the clock;\n"
           "                          1 for autoplay)\n"
           "  --data-folder DIR       keep the settings and the match in play in DIR (default: the user's\n"
           "                          data folder; runs without a window keep them in memory)\n"
           "  --version               print the version and exit\n"
           "  --help, -h              print this help and exit\n"
           "\n"
           "Settings, from the environment first, then the settings file in the user's data folder:\n"
           "  LUDO_SERVER_URL, LUDO_PING_ADDRESS, LUDO_STORE_URL   where the online services go (127.0.0.1)\n"
           "  LUDO_GAME_SERVER        the game server of online rooms (ws://127.0.0.1:8080; wss:// for TLS)\n"
           "  LUDO_WINDOW_SIZE=WxH, LUDO_FULLSCREEN=1|0           the window; otherwise as it last closed\n";
    return text;
}

// `error` must come in empty, since a refusal inside the loop keeps text that is already there.
// When an option is repeated the last value wins, except that --tap, --keys and --name add to
// their lists. --help and --version only set a flag: the rest of the line is still parsed, and a
// mistake in it still fails the whole parse.
std::optional<AppOptions> parseOptions(int argc, char** argv, std::string& error) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the value, so the loop does not read it again as an option. Whatever
        // follows is taken as the value, even if it starts with dashes: after --name, "--overlay"
        // is a name. The pointer goes straight into argv, so nothing has to be freed.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        auto refuse = [&](const std::string& why) -> std::optional<AppOptions> {
            // Lets a branch test for a missing and a bad value in one condition. With --seats as
            // the last argument, value() has already set "--seats needs a count", and that more
            // exact reason is kept over "--seats takes 2, 3 or 4".
            if (error.empty()) error = why;
            return std::nullopt;
        };
        long n = 0;
        // --chaos switches `session` on as well, so the checks on sessions further down hold for
        // it without naming it.
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--simulate") o.simulate = true;
        else if (a == "--session") o.session = true;
        else if (a == "--chaos") o.chaos = o.session = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--overlay") o.overlay = true;
        else if (a == "--realtime") o.realtime = true;
        else if (a == "--mode") {
            const char* v = value("computer or local");
            if (!v) return std::nullopt;
            o.mode = lower(v);
            // Has to be recorded apart from the value: "computer" and 4 seats are also the
            // defaults, so the fields alone cannot show whether a match was asked for.
            o.matchAsked = true;
            if (o.mode != "computer" && o.mode != "local") return refuse("--mode takes computer or local");
        } else if (a == "--seats") {
            const char* v = value("a count");
            if (!v || !toInt(v, 2, 4, n)) return refuse("--seats takes 2, 3 or 4");
            o.seats = int(n);
            o.matchAsked = true;
        } else if (a == "--colour" || a == "--color") {
            const char* v = value("a colour");
            if (!v) return std::nullopt;
            o.colour = upper(v);
            o.matchAsked = true;
            // The colour is put in capitals first, the form in which GameObj's colour names are
            // set elsewhere, such as "BLUE". The message starts with `a`, so it repeats the
            // spelling the user typed, --colour or --color.
            if (GameObj::GetColorIndex(o.colour) < 0) return refuse(a + " takes blue, red, green or yellow");
        } else if (a == "--matches") {
            const char* v = value("a count");
            if (!v || !toInt(v, 1, 100000000, n)) return refuse("--matches takes a positive count");
            o.matches = int(n);
        } else if (a == "--speed") {
            const char* v = value("1, 2 or 4");
            // The range alone would let 3 through, so isGameSpeed has the last word. Since 0 is
            // out of range, a nonzero `speed` later means that the option was given.
            if (!v || !toInt(v, 1, 4, n) || !GameObj::isGameSpeed(int32_t(n))) return refuse("--speed takes 1, 2 or 4");
            o.speed = int(n);
        } else if (a == "--levels") {
            const char* v = value("a level for each seat, e.g. expert,normal");
            if (!v) return std::nullopt;
            // A second --levels replaces the first instead of adding seats to it. "Expert,normal"
            // becomes 1, 0; an empty item, as from a trailing comma, matches neither word and is
            // refused. Whether the count fits the seats is checked only after the loop.
            o.levels.clear();
            for (const std::string& word : commaItems(lower(v))) {
                if (word == "normal") o.levels.push_back(0);
                else if (word == "expert") o.levels.push_back(1);
                else
                    return refuse("--levels takes normal or expert for each seat, separated by commas; not '" + word + "'");
            }
        } else if (a == "--seed") {
            const char* v = value("a number");
            uint64_t s = 0;
            if (!v || !toSeed(v, s)) return refuse("--seed takes a whole number from 0 to 18446744073709551615");
            // Stored in an optional, so that a seed of 0 differs from no seed at all.
            o.seed = s;
        } else if (a == "--screen") {
            const char* v = value("a screen name");
            if (!v) return std::nullopt;
            o.screen = v;
            const std::vector<std::string> names = screenNames();
            // The name must match exactly, capitals included, unlike modes, colours and levels,
            // which are converted first.
            if (std::find(names.begin(), names.end(), o.screen) == names.end())
                return refuse("no screen named '" + o.screen + "'; --screen takes " + screenList(false));
        } else if (a == "--step") {
            const char* v = value("seconds");
            if (!v || !toSeconds(v, 0, true, 36000, o.step)) return refuse("--step takes seconds from 0 to 36000");
        } else if (a == "--data-folder") {
            const char* v = value("a folder");
            if (!v) return std::nullopt;
            if (!*v) return refuse("--data-folder takes a folder");
            o.dataFolder = v;
        } else if (a == "--online") {
            const char* v = value("create, quick or a room code");
            if (!v) return std::nullopt;
            o.online = lower(v);
            // The code stays text here, so leading zeros count towards its five digits.
            // online_play::run turns any room but the two words into a number without checking it
            // again, and depends on this test.
            const bool code = o.online.size() == 5 && o.online.find_first_not_of("0123456789") == std::string::npos;
            if (o.online != "create" && o.online != "quick" && !code)
                return refuse("--online takes create, quick or a room's five digits");
        } else if (a == "--resume") {
            o.resume = true;
        } else if (a == "--pace") {
            const char* v = value("a factor");
            if (!v || !toSeconds(v, 1, false, 1e9, o.pace)) return refuse("--pace takes a factor of at least 1");
        } else if (a == "--quit-after") {
            const char* v = value("seconds");
            // Zero is refused because 0 in `quitAfter` stands for no limit.
            if (!v || !toSeconds(v, 0, false, 1e9, o.quitAfter)) return refuse("--quit-after takes a positive number of seconds");
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.screenshot = v;
            // The ending is compared in lower case, so "Board.PNG" passes and the name is kept as
            // typed. The length test catches a bare ".png", which has the right ending but nothing
            // in front of it.
            if (o.screenshot.empty()) return refuse("--screenshot takes a file name");
            // The picture is always a PNG: another ending would name it wrongly.
            if (!lower(o.screenshot).ends_with(".png") || o.screenshot.size() <= 4)
                return refuse("--screenshot writes PNG only: give a file name ending in .png");
        } else if (a == "--texts") {
            const char* v = value("a file name");
            if (!v) return std::nullopt;
            o.texts = v;
            if (o.texts.empty()) return refuse("--texts takes a file name");
        } else if (a == "--tap") {
            const char* v = value("an object path");
            if (!v) return std::nullopt;
            if (!*v) return refuse("--tap takes an object path, e.g. PauseButton");
            o.taps.emplace_back(v);
        } else if (a == "--keys") {
            const char* v = value("keys");
            if (!v) return std::nullopt;
            // Each name is looked up now, so a misspelt one is refused before anything runs, but
            // it is the name that is kept; `key` serves only the check. For an empty item the
            // message leaves out the "; not" part, which would have nothing to show.
            for (const std::string& name : commaItems(v)) {
                rt::Key key;
                if (!rt::keyNamed(name, key))
                    return refuse("--keys takes keys separated by commas: Tab, Shift+Tab, Enter, Space, Up, Down, Left, Right, "
                                  "1 to 4, P, Escape or Backspace" + std::string(name.empty() ? "" : "; not " + name));
                o.keys.push_back(name);
            }
        } else if (a == "--lesson") {
            const char* v = value("a lesson's name");
            if (!v) return std::nullopt;
            if (!*v) return refuse("--lesson takes a lesson's name, e.g. capture");
            o.lesson = v;
        } else if (a == "--name") {
            const char* v = value("a name");
            if (!v) return std::nullopt;
            // Tested before the name is added, so the number passed to cleaned() runs from 1 to 4:
            // with two names already kept, the next one is number 3.
            if (o.names.size() == 4) return refuse("--name is given at most four times, once for each local player");
            o.names.push_back(PlayerName::cleaned(v, int(o.names.size()) + 1));
        } else if (a == "--size") {
            const char* v = value("WxH");
            if (!v) return std::nullopt;
            // Splits at the first small x: "1080x1920" gives "1080" and "1920". A second x stays
            // in the height and fails its digit test. Both numbers must pass before either is
            // stored, and neither can be 0, so a nonzero `width` later means that a size was
            // given.
            const char* x = std::strchr(v, 'x');
            long w = 0, h = 0;
            if (!x || !toInt(std::string(v, x), 16, 8192, w) || !toInt(x + 1, 16, 8192, h))
                return refuse("--size takes WxH, e.g. 1080x1920");
            o.width = int(w);
            o.height = int(h);
        } else {
            return refuse("unknown option " + a);
        }
    }
    if (!o.texts.empty() && (!o.headless || o.screenshot.empty())) {
        error = "--texts goes with --headless --screenshot";
        return std::nullopt;
    }
    // The lesson supplies its own board position, so every option that would open another screen,
    // start a match or act on one is refused beside it.
    if (!o.lesson.empty() && (!o.headless || o.screenshot.empty() || o.autoplay || o.matchAsked || !o.screen.empty() ||
                              !o.taps.empty() || !o.keys.empty())) {
        error = "--lesson goes with --headless --screenshot, without a screen, a match, taps, keys or --autoplay";
        return std::nullopt;
    }
    // Comes before the check on sessions: --chaos sets `session` too, and in the other order the
    // message would name --session, which the user may never have typed.
    if (o.chaos && (!o.autoplay || !o.screenshot.empty())) {
        error = "--chaos goes with --headless --autoplay";
        return std::nullopt;
    }
    if (o.session && (!o.autoplay || !o.screenshot.empty())) {
        error = "--session goes with --headless --autoplay";
        return std::nullopt;
    }
    // A chaotic session changes the seat count from match to match: no list fits them all.
    if (!o.levels.empty() && (!(o.simulate || o.autoplay) || o.chaos)) {
        error = "--levels goes with --simulate or --autoplay, without --chaos";
        return std::nullopt;
    }
    // Waits until the loop is over because --seats may come after --levels. With the default of 4
    // seats, "--levels expert,normal" is refused with 2 given.
    if (!o.levels.empty() && int(o.levels.size()) != o.seats) {
        error = "--levels takes one level for each of the " + std::to_string(o.seats) + " seats; " +
                std::to_string(o.levels.size()) + " given";
        return std::nullopt;
    }
    // These options all concern a screen, a window or the pace of play, none of which a match on
    // the rules alone has; even --headless is refused. Each number is tested against the default
    // that means it was not given.
    if (o.simulate && (o.headless || o.autoplay || !o.screenshot.empty() || !o.screen.empty() || o.step > 0 || !o.taps.empty() ||
                       o.width || o.overlay || o.quitAfter > 0 || o.realtime || o.speed)) {
        error = "--simulate takes only --mode, --seats, --colour, --name, --levels, --matches and --seed";
        return std::nullopt;
    }
    if (!o.online.empty() && o.speed) {
        error = "--speed does not go with --online: the server paces an online match for every player alike";
        return std::nullopt;
    }
    // A screenshot needs a positive --step here, as online_play::run calls its `picture` only when
    // `stopAfter` is above zero.
    if (!o.online.empty() && (!o.headless || o.autoplay || o.simulate || (!o.screenshot.empty() && o.step <= 0))) {
        error = "--online goes with --headless, without --autoplay; with --screenshot it needs --step";
        return std::nullopt;
    }
    // --pace is let through with --online, where it sets the speed of the game's clock, but
    // --resume is not: it needs --autoplay, which the check before this one refuses beside
    // --online. Testing `session` covers --chaos as well.
    if ((o.resume || (o.pace > 0 && o.online.empty())) && (!o.autoplay || !o.screenshot.empty() || o.session || o.matches != 1)) {
        error = "--resume and --pace go with --headless --autoplay of one match, without --session or --chaos";
        return std::nullopt;
    }
    if (o.realtime && (!o.headless || !o.screenshot.empty() || o.autoplay)) {
        error = "--realtime goes with --headless, without --screenshot or --autoplay";
        return std::nullopt;
    }
    return o;
}
