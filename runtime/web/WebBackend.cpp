#include "WebBackend.h"

#include <emscripten.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Net.h"
#include "WebDeviceId.h"
#include "WebHttp.h"
#include "WebPainter.h"
#include "WebReachability.h"
#include "WebShare.h"
#include "WebSocketClient.h"
#include "WebSound.h"
#include "draw/DrawList.h"
#include "platform/ContentFolder.h"
#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "scene/Button.h"
#include "scene/Image.h"
#include "scene/Object.h"
#include "store/FileStore.h"

namespace rt::web {

namespace {

constexpr float kRefW = kReferenceSize.x, kRefH = kReferenceSize.y;
constexpr Color kBars{8 / 255.f, 10 / 255.f, 22 / 255.f, 1};  // under everything drawn, where no backdrop reaches

// The content is preloaded into the page's file system at /content; the
// settings folder is the browser's storage for this site (canvas.js).
class WebPlatform : public Platform {
public:
    bool openUrl(const std::string& url) override { return ludo_web_open_url(url.c_str()) != 0; }
    std::filesystem::path readOnlyFolder() const override { return "/content"; }
    std::filesystem::path temporaryFolder() const override { return "/tmp"; }
    std::filesystem::path persistentFolder() const override { return "/ludo"; }
    std::string settingsProblem() const override {
        return kept_ ? std::string() : "this browser keeps no site data here (a private window?), so settings last until the page closes";
    }
    // The page's own server is the game's: a phone's loopback address is not.
    std::string origin() const override {
        char text[512];
        const int n = ludo_web_origin(text, sizeof text);
        return n > 0 ? std::string(text, size_t(n)) : std::string();
    }

private:
    bool kept_ = ludo_web_saves() != 0;
};

// A file written is copied to the browser's storage a moment later: it
// outlasts a reload, though not a crash of the browser in that moment.
bool persist(const std::filesystem::path&) {
    ludo_web_persist();
    return true;
}

class Backend final : public WebBackend {
public:
    Backend()
        : store_(platform_.persistentFolder() / "settings.json", log_, persist),
          resume_(platform_.persistentFolder() / "resume.json", log_, persist),
          painter_(pictureFolders(platform_.readOnlyFolder())),
          deviceId_(platform_.persistentFolder() / "device-id", [] { ludo_web_persist(); }),
          share_([this](Runtime& rt) { present(rt); }) {
        ludo_web_init();
        ludo_web_typing_init();
        int size[2];
        ludo_web_fit(size);
        width_ = size[0];
        height_ = size[1];
    }

    Services services() override {
        Services s{&sound_, &store_, &platform_};
        s.resumeStore = &resume_;
        s.http = &http_;
        s.socket = &socket_;
        s.reachability = &reachability_;
        s.deviceId = &deviceId_;
        s.share = &share_;
        return s;
    }
    // The page's clock: the wall clock, unless a test has sped it up or held it (canvas.js).
    double now() override { return ludo_web_now(); }
    Log& log() override { return log_; }
    bool wantsRedraw() override { return std::exchange(redraw_, false); }
    // The loop's wait is the page's to keep (pass()): below 0 when it asked for none.
    void waitForEvents(double seconds) override { wait_ = seconds; }
    double takeWait() { return std::exchange(wait_, -1.0); }

    void pollEvents(Runtime& rt) override {
        takeCanvasChanges();
        float xy[2];
        while (int kind = ludo_web_next_event(xy)) {
            switch (kind) {
                case 1: rt.input().queueTap(toReference(xy[0], xy[1])); break;
                case 2: rt.input().queueKey(Key::Back, true); break;
                case 3: rt.input().queueKey(Key::Back, false); break;
                case 4: setPaused(rt, true); break;
                case 5: setPaused(rt, false); break;
                case 6:
                case 7:
                    if (Key k; playKey(int(xy[0]), k)) rt.input().queueKey(k, kind == 6);
                    break;
                default: break;
            }
        }
        takeTyping(rt);
    }

    // A key of keyboard play by canvas.js's number for it.
    static bool playKey(int code, Key& out) {
        static const Key keys[] = {Key::Enter, Key::Space, Key::Tab,    Key::BackTab, Key::Up,     Key::Down, Key::Left,
                                   Key::Right, Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::P};
        if (code < 1 || code > int(std::size(keys))) return false;
        out = keys[code - 1];
        return true;
    }

    // Whether a tap at canvas pixel (x, y) lands on a field the game will
    // edit: the first text field up from what the tap hits, as a tap reaches it.
    bool fieldAt(Runtime& rt, float x, float y) {
        for (Object* o = rt.hitTest(toReference(x, y)); o; o = o->parent())
            if (auto* field = o->get<TextField>()) return field->isActiveAndEnabled() && field->interactable;
        return false;
    }

    void present(Runtime& rt) override {
        float scale, ox, oy;
        layout(scale, ox, oy);
        DrawList list;
        list.setVisibleArea({-ox / scale, -oy / scale, width_ / scale, height_ / scale});
        rt.draw(list);
        const Rect frame{std::floor(ox), std::floor(oy), std::ceil(kRefW * scale), std::ceil(kRefH * scale)};
        const Rect whole{0, 0, float(width_), float(height_)};
        // The browser composites every pixel the canvas is drawn on: a screen
        // where only a pulse moves is repainted where it moves, not all over
        // (a whole canvas 24 times a second costs most of a core in a
        // browser drawing in software). The pixels outside stay as they were.
        std::optional<std::vector<Rect>> changed;
        if (!repaintAll_) changed = shown_.changedAreas(list);
        repaintAll_ = false;
        if (changed && changed->empty()) return;  // nothing on screen moved
        std::vector<Rect> areas;
        if (changed) {
            const float pad = 3;  // pixels an edge's smoothing reaches past a command's bounds
            for (const Rect& r : *changed) {
                const float x0 = std::floor(r.x * scale + ox - pad), y0 = std::floor(r.y * scale + oy - pad);
                const float x1 = std::ceil((r.x + r.w) * scale + ox + pad), y1 = std::ceil((r.y + r.h) * scale + oy + pad);
                const Rect area = Rect{x0, y0, x1 - x0, y1 - y0}.intersect(whole);
                if (area.w > 0 && area.h > 0) areas.push_back(area);
            }
        } else {
            areas.push_back(whole);
        }
        for (const Rect& area : areas) {
            ludo_web_begin(kBars.r, kBars.g, kBars.b, area.x, area.y, area.w, area.h);
            painter_.setTransform(scale, ox, oy, frame, area);
            list.replay(painter_);
        }
        ludo_web_end(rt.screenName().c_str());
        shown_ = std::move(list);
    }

    // Where the object at `path` is drawn, in canvas pixels; false when it
    // is missing or hidden. `reachable`: a tap at its middle lands on it.
    bool locate(Runtime& rt, const std::string& path, Rect& out, bool& reachable) const {
        const Object* o = rt.find(path);
        if (!o || !o->activeInHierarchy()) return false;
        const Rect r = o->worldRect();
        float scale, ox, oy;
        layout(scale, ox, oy);
        out = {r.x * scale + ox, r.y * scale + oy, r.w * scale, r.h * scale};
        reachable = rt.tapReaches(*o, {r.x + r.w / 2, r.y + r.h / 2});
        return true;
    }

    // While a test holds the clock the game stands as it is, reading no
    // input; only a picture come in or a new canvas size is drawn.
    void presentHeld(Runtime& rt) {
        takeCanvasChanges();
        if (std::exchange(redraw_, false)) present(rt);
    }

private:
    // A new canvas size, or a picture come in since it was last drawn
    // without it: the same commands draw other pixels now, so the next
    // picture is drawn all over (no part of it shows as changed).
    void takeCanvasChanges() {
        int size[2];
        if (ludo_web_fit(size)) {
            width_ = size[0];
            height_ = size[1];
            redraw_ = repaintAll_ = true;
        }
        if (ludo_web_take_redraw()) redraw_ = repaintAll_ = true;
    }

    // The reference frame as large as the canvas holds it, centred.
    void layout(float& scale, float& ox, float& oy) const {
        scale = std::min(width_ / kRefW, height_ / kRefH);
        ox = (width_ - kRefW * scale) / 2;
        oy = (height_ - kRefH * scale) / 2;
    }

    Vec2 toReference(float px, float py) const {
        float scale, ox, oy;
        layout(scale, ox, oy);
        return {(px - ox) / scale, (py - oy) / scale};
    }

    // The page's hidden input is focused while the game edits a field; what
    // was typed into it arrives as text and editing keys.
    // Nothing is taken while the game has not yet applied what it was handed
    // (a pass of the browser may run no step of the game): two Backspaces
    // in one step count once, and text after a Backspace would come before
    // it. A tap not yet seen may be the one that starts an edit (the page
    // focused its input for it within the tap), so the focus waits for it too.
    void takeTyping(Runtime& rt) {
        if (rt.input().hasPending()) return;
        ludo_web_typing_want(rt.focusedField() != nullptr);
        char text[256];
        const int keys = ludo_web_typing_take(text, sizeof text);
        for (Key k : {Key::Backspace, Key::Enter}) {
            if (!(keys & (k == Key::Backspace ? 1 : 2))) continue;
            rt.input().queueKey(k, true);
            rt.input().queueKey(k, false);
        }
        rt.input().queueText(text);
    }

    void setPaused(Runtime& rt, bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        rt.sendAppPause(paused);
    }

    Log log_;
    WebPlatform platform_;
    WebSound sound_{platform_.readOnlyFolder() / "sounds", log_};
    FileStore store_, resume_;
    WebPainter painter_;
    WebHttp http_;
    WebSocketClient socket_;
    WebReachability reachability_;
    WebDeviceId deviceId_;
    WebShare share_;
    int width_ = 1, height_ = 1;
    bool redraw_ = true, paused_ = false;
    bool repaintAll_ = true;  // the canvas holds nothing of `shown_` that can be kept
    double wait_ = -1;        // seconds of the game's clock the last pass could sleep
    DrawList shown_;          // what the canvas shows
};

struct Running {
    Runtime& rt;
    Backend& backend;
    MainLoop loop;
    bool done = false;
    bool asleep = false;  // no frames asked for: a timer or the page's events call the next pass
};

// The page's one game, once it runs: the page's event handlers (typing.js)
// and a test's questions (locate) reach it between frames.
Running* running = nullptr;

// Waits shorter than this (wall clock) are left to the browser's frames:
// a timer for less than a frame and a half would only fall between them.
constexpr double kSleepAfter = 0.025;

void frames(Running& r) {
    if (!r.asleep) return;
    r.asleep = false;
    ludo_web_sleep(-1);
    emscripten_resume_main_loop();
}

// Every frame the browser shows costs it work, even with nothing new on the
// canvas (most of a still screen's CPU): while the game has nothing due for
// a while it asks for no frames, and a timer wakes it when something is,
// as the window sleeps between events.
void sleep(Running& r, double seconds) {
    if (!r.asleep) {
        r.asleep = true;
        emscripten_pause_main_loop();
    }
    ludo_web_sleep(seconds);
}

void pass(void* arg) {
    auto* r = static_cast<Running*>(arg);
    if (r->done) return;
    if (ludo_web_held()) {
        // Frames as before: a held page waits for pictures and sizes only.
        frames(*r);
        r->backend.presentHeld(r->rt);
        return;
    }
    r->backend.takeWait();
    bool alive = r->loop.step();
    // A pass that ran steps says nothing of what comes next; one more pass
    // with nothing due yet does, and costs no step.
    double wait = r->backend.takeWait();
    if (alive && wait < 0) {
        alive = r->loop.step();
        wait = r->backend.takeWait();
    }
    if (!alive) {
        r->done = true;
        frames(*r);
        emscripten_cancel_main_loop();
        ludo_web_closed();
        return;
    }
    const double pace = ludo_web_pace();
    const double wall = pace > 0 && wait > 0 ? wait / pace : 0;
    if (wall >= kSleepAfter) sleep(*r, wall);
    else frames(*r);
}

}  // namespace

// Called by the page (canvas.js).
extern "C" {

// A pass now, outside the browser's frames: a page going out of sight gets
// no more frames, and the game must hear that it is paused before then.
EMSCRIPTEN_KEEPALIVE void ludo_web_pass_now() {
    if (running) pass(running);
}

// The page heard something while the game slept (canvas.js): frames again from the next one.
EMSCRIPTEN_KEEPALIVE void ludo_web_wake() {
    if (running && !running->done) frames(*running);
}

// The object at `path` (as content/scenes names it, "ModeButtons/ResumeButton"):
// 0 when it is missing or hidden, else its rectangle in canvas pixels in
// `rect`, and 2 when a tap at its middle reaches it (1 when something is over it).
EMSCRIPTEN_KEEPALIVE int ludo_web_locate(const char* path, float* rect) {
    if (!running || running->done) return 0;
    Rect r;
    bool reachable = false;
    if (!running->backend.locate(running->rt, path, r, reachable)) return 0;
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.w;
    rect[3] = r.h;
    return reachable ? 2 : 1;
}

// What the object at `path` reads (a text field's text, or a label's), so
// that a test checks what a player typed or sees; null when it shows none.
EMSCRIPTEN_KEEPALIVE const char* ludo_web_text_of(const char* path) {
    static std::string shown;  // until the next question
    const Object* o = running && !running->done ? running->rt.find(path) : nullptr;
    if (!o) return nullptr;
    if (const auto* field = o->get<TextField>()) shown = field->text();
    else if (const auto* text = o->get<Text>()) shown = text->text;
    else return nullptr;
    return shown.c_str();
}

}

std::unique_ptr<WebBackend> createBackend() { return std::make_unique<Backend>(); }

void run(Runtime& rt, WebBackend& backend) {
    // Lives as long as the page: the browser calls it for every frame from here on.
    running = new Running{rt, static_cast<Backend&>(backend), MainLoop(rt, backend)};
    // 0 frames a second: at the browser's own frame rate. The last argument
    // leaves main() here instead of returning, so that what it made stays.
    emscripten_set_main_loop_arg(pass, running, 0, 1);
    __builtin_unreachable();
}

}  // namespace rt::web

// For typing.js: 1 when a tap at canvas pixel (x, y) starts an edit.
extern "C" EMSCRIPTEN_KEEPALIVE int ludo_web_field_at(float x, float y) {
    using rt::web::running;
    return running && running->backend.fieldAt(running->rt, x, y) ? 1 : 0;
}
