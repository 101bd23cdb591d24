#include "Chaos.h"

#include "core/Runtime.h"
#include "input/Input.h"
#include "match/GameController.h"
#include "scene/Image.h"
#include "session/GameObj.h"

namespace autoplay {

namespace {

// Everything a finger could land on now, in drawing order.
void tappable(rt::Object& o, std::vector<rt::Object*>& out) {
    if (!o.activeSelf()) return;
    if (rt::Image* img = o.image(); img && img->enabled() && img->raycastTarget) out.push_back(&o);
    for (size_t i = 0; i < o.childCount(); ++i) tappable(o.childAt(i), out);
}

// Shown and not scaled away: overlays close by shrinking to nothing.
bool shown(const rt::Object& o) {
    if (!o.activeInHierarchy()) return false;
    const rt::Rect r = o.worldRect();
    const rt::Vec3 s = o.worldScale();
    return s.x != 0 && s.y != 0 && (r.w > 0 || o.size.x == 0);
}

rt::Vec2 middle(const rt::Object& o) {
    const rt::Rect r = o.worldRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace

bool Chaos::tapPath(rt::Runtime& rt, const std::string& path, std::string* covered) {
    rt::Object* o = rt.find(path);
    if (!o || !shown(*o)) return false;
    const rt::Vec2 at = middle(*o);
    if (covered && !rt.tapReaches(*o, at)) {  // a way out only counts when a finger can reach it
        rt::Object* top = rt.hitTest(at);
        *covered = path + " is covered by " + (top ? top->name() : std::string("nothing that takes taps"));
        return false;
    }
    rt.input().queueTap(at);
    return true;
}

std::string Chaos::plan(std::vector<std::string> paths) {
    std::string what;
    int at = 0;
    for (std::string& p : paths) {
        at += choice_.range(1, 40);  // a few loops apart: mid-walk, mid-roll, at once
        what += (what.empty() ? "" : ", then ") + p;
        planned_.push_back({std::move(p), at});
    }
    return what;
}

std::string Chaos::maybeAct(rt::Runtime& rt, int every) {
    for (int k : keysDown_) rt.input().queueKey(rt::Key(k), false);
    keysDown_.clear();
    // Planned taps first: the second half of a pause, a removal, a restart.
    for (size_t i = 0; i < planned_.size(); ++i) {
        if (--planned_[i].loopsLeft > 0) continue;
        const std::string path = planned_[i].path;
        planned_.erase(planned_.begin() + long(i));
        ++actions_;
        if (path == "resume-app") {
            appPaused_ = false;
            rt.sendAppPause(false);
            return "the app came back";
        }
        return tapPath(rt, path) ? "tap " + path : "";
    }
    if (choice_.range(0, every) != 0) return {};
    ++actions_;
    GameController* gc = GameController::_instance;
    switch (choice_.range(0, 10)) {
        case 0: {  // anywhere on the screen
            const rt::Vec2 p{float(choice_.range(0, int(rt::kReferenceSize.x))), float(choice_.range(0, int(rt::kReferenceSize.y)))};
            rt.input().queueTap(p);
            return "tap at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
        }
        case 1:
        case 2: {  // on anything that takes taps: unmarked pieces, other seats' dice, buttons
            std::vector<rt::Object*> all;
            tappable(rt.root(), all);
            if (all.empty()) return {};
            rt::Object* o = all[size_t(choice_.range(0, int(all.size())))];
            rt.input().queueTap(middle(*o));
            return "tap on " + o->name();
        }
        case 3: {
            const rt::Key keys[] = {rt::Key::Back, rt::Key::Home, rt::Key::Menu};
            const rt::Key k = keys[choice_.range(0, 3)];
            rt.input().queueKey(k, true);
            keysDown_.push_back(int(k));
            return k == rt::Key::Back ? "back key" : k == rt::Key::Home ? "Home key" : "Menu key";
        }
        case 4:
            if (appPaused_) return {};
            appPaused_ = true;
            rt.sendAppPause(true);
            planned_.push_back({"resume-app", choice_.range(1, 60)});
            return "the app went to the background";
        case 5:
        case 6:  // a pause, often while a piece walks, and the resume
            return "pause: " + plan({"PauseButton", "PauseScreen/Resume"});
        case 7:
            if (choice_.range(0, 5) != 0) return {};  // a restart ends the match too: now and then only
            return "restart: " + plan({"PauseButton", "PauseScreen/Restart"});
        case 8:
            if (choice_.range(0, 6) != 0) return {};  // and so does leaving
            return "leave: " + plan({"PauseButton", "PauseScreen/Menu"});
        default:
            if (!gc || gc->isComputer) return {};
            return "remove a seat: " + plan({"RemovePlayerButton", "RemovePlayerScreen/RemovePlayer" + std::to_string(choice_.range(1, 5)),
                                             "RemovePlayerPopup/" + std::string(choice_.range(0, 2) ? "YesButton" : "NoButton")});
    }
}

bool Chaos::unstick(rt::Runtime& rt, std::string& what) {
    planned_.clear();
    if (appPaused_) {
        appPaused_ = false;
        rt.sendAppPause(false);
        what = "the app came back";
        return true;
    }
    what.clear();
    for (const char* path : {"RemovePlayerPopup/NoButton", "PauseScreen/Resume"})
        if (tapPath(rt, path, &what)) {
            what = std::string("tap ") + path;
            return true;
        }
    if (rt::Object* list = rt.find("RemovePlayerScreen"); list && shown(*list)) {
        rt.input().queueKey(rt::Key::Back, true);
        keysDown_.push_back(int(rt::Key::Back));
        what = "back key to close the seat list";
        return true;
    }
    return false;  // `what` says what covers a way out, if one was seen
}

}  // namespace autoplay
