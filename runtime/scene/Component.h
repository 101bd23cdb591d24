#pragma once
// Behaviour attached to an object. Every hook does nothing by default; a
// component overrides only the moments it cares about.
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

#include "core/Routine.h"

namespace rt {

class Object;
class Runtime;
class Painter;
struct Tap;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    // Turns per-frame updates and taps on or off, with onEnable/onDisable.
    void setEnabled(bool on);
    // Enabled and on an object that is shown with all its parents.
    inline bool isActiveAndEnabled() const;  // defined beside Object, which it reads

    // Lifecycle, in the order the runtime calls them.
    virtual void awake() {}           // once, after the screen's objects exist
    virtual void onEnable() {}
    virtual void onScreenLoaded() {}  // once a screen has finished loading
    virtual void start() {}           // before the first update while shown and enabled
    virtual void update() {}          // each frame, only after requestUpdates()
    virtual void draw(Painter&) {}    // drawing pass, in tree order
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    // A tap that reached this object (or a child without a taker); true takes it.
    virtual bool onTap(const Tap&) { return false; }
    // Seconds of scaled time until this component's next timed event, for
    // runs that skip idle frames; infinity when it has none.
    virtual double nextEventIn() const { return std::numeric_limits<double>::infinity(); }

    // Calls the operation registered as `name` after `delay` seconds of game time.
    void invoke(const std::string& name, double delay);
    // Drops every pending call of `name`.
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;
    // Runs `routine` from the next routine phase until it ends or the object goes.
    void startRoutine(Routine routine);

    bool started() const { return started_; }
    // False for components with no start() of their own, so the runtime need
    // not keep them waiting until their object is first shown.
    virtual bool wantsStart() const { return true; }

protected:
    // Makes `name` callable through invoke().
    void registerCall(const std::string& name, std::function<void()> fn) { calls_[name] = std::move(fn); }
    // Asks for update() every frame.
    void requestUpdates();

private:
    friend class Object;
    friend class Runtime;
    friend class Scheduler;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool updating_ = false;
    bool destroyed_ = false;
    std::unordered_map<std::string, std::function<void()>> calls_;
};

}  // namespace rt
