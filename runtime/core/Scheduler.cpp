/*
 * Keeps two lists, calls to make by name and routines to resume, and works through them when told
 * to. Nothing is taken out of a list while it is being walked: cancelling, forgetting or finishing
 * only sets a flag, and runDueCalls and resumeMatching erase the flagged entries at their end.
 * Both wrap the work in beginEvent and endEvent, passing how late scaled-time work runs, and new
 * scaled due times count from the clock's eventTime().
 */
#include "core/Scheduler.h"

#include <algorithm>
#include <limits>

#include "core/Clock.h"
#include "core/Log.h"
#include "scene/Component.h"

namespace rt {

namespace {
constexpr double kEpsilon = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

void Scheduler::invoke(Component* owner, const std::string& name, double delay) {
    // A negative delay counts as 0. The order number settles ties between equal due times and lets
    // runDueCalls tell new calls from old ones.
    calls_.push_back({owner, name, clock_.eventTime() + std::max(0.0, delay), order_++});
}

// Marks every matching call, duplicates included. The entries still count in pendingCount() until
// runDueCalls sweeps them.
void Scheduler::cancelInvoke(const Component* owner, const std::string& name) {
    for (auto& c : calls_)
        if (c.owner == owner && c.name == name) c.cancelled = true;
}

bool Scheduler::isInvoking(const Component* owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return !c.cancelled && c.owner == owner && c.name == name; });
}

void Scheduler::forget(const Component* owner) {
    for (auto& c : calls_)
        if (c.owner == owner) c.cancelled = true;
    for (auto& r : routines_)
        if (r.owner == owner) r.dead = true;
}

void Scheduler::runDueCalls() {
    // One call at a time, earliest first, so a call can cancel a later one;
    // calls scheduled from here wait for the next frame.
    const double now = clock_.time();
    // Calls made during this run get this number or a higher one. With order_ at 7 on entry only
    // calls 0 to 6 can run, so an operation that invokes itself without delay cannot keep the loop
    // going.
    const uint64_t limit = order_;
    for (;;) {
        // The search starts afresh each time, because the last call may have cancelled others or
        // grown calls_ and so moved its elements.
        Call* next = nullptr;
        for (auto& c : calls_)
            if (!c.cancelled && c.order < limit && c.due <= now + kEpsilon &&
                (!next || c.due < next->due || (c.due == next->due && c.order < next->order)))
                next = &c;
        if (!next) break;
        // Marked before it runs, so the search cannot pick it again even when it is skipped below,
        // and isInvoking no longer counts it.
        next->cancelled = true;
        Component* owner = next->owner;
        std::string name = next->name;
        const double due = next->due;
        if (owner->destroyed_) continue;
        auto it = owner->calls_.find(name);
        if (it == owner->calls_.end()) {
            log_.warning("invoke: no operation named '" + name + "'");
            continue;
        }
        auto fn = it->second;  // the call may re-register or destroy its owner
        // Due at 1.00 and run at 1.02, a call passes 0.02 here.
        const double before = clock_.beginEvent(now - due);
        fn();
        clock_.endEvent(before);
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

void Scheduler::startRoutine(Component* owner, Routine r) {
    Running run{owner, std::move(r)};
    run.routine.resume();  // runs to its first wait, as the caller expects
    // A routine that ends without waiting never enters the list.
    if (run.routine.done()) return;
    arm(run);
    routines_.push_back(std::move(run));
}

void Scheduler::arm(Running& r) {
    const WaitRequest& w = r.routine.wait();
    r.wakeScaled = (w.kind == WaitKind::ScaledSeconds ? clock_.eventTime() + w.seconds : clock_.time());
    r.wakeUnscaled = clock_.unscaledTime() + (w.kind == WaitKind::RealSeconds ? w.seconds : 0);
}

void Scheduler::resumeMatching(bool endOfFrame) {
    // Routines started during this pass land at n or beyond and are first looked at in a later
    // one.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead || routines_[i].owner->destroyed_) { routines_[i].dead = true; continue; }
        const WaitRequest& w = routines_[i].routine.wait();
        bool ready = false;
        switch (w.kind) {
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            case WaitKind::None:
            case WaitKind::NextFrame: ready = !endOfFrame; break;
            // The tolerance keeps a rounding error from costing the routine another frame.
            case WaitKind::ScaledSeconds: ready = !endOfFrame && clock_.time() + kEpsilon >= routines_[i].wakeScaled; break;
            case WaitKind::RealSeconds: ready = !endOfFrame && clock_.unscaledTime() + kEpsilon >= routines_[i].wakeUnscaled; break;
            case WaitKind::Operation: ready = !endOfFrame && w.operation->isDone(); break;
        }
        if (!ready) continue;
        // Resuming may start new routines and grow the vector: index, never hold a reference.
        const double before = clock_.beginEvent(w.kind == WaitKind::ScaledSeconds ? clock_.time() - routines_[i].wakeScaled : 0);
        routines_[i].routine.resume();
        if (routines_[i].routine.done()) routines_[i].dead = true;
        else arm(routines_[i]);
        clock_.endEvent(before);
    }
    std::erase_if(routines_, [](const Running& r) { return r.dead; });
}

void Scheduler::resumeRoutines() { resumeMatching(false); }
void Scheduler::resumeEndOfFrame() { resumeMatching(true); }

double Scheduler::nextEventIn() const {
    // Stays infinite when nothing is pending, or when everything pending waits on stopped scaled
    // time.
    double best = kInf;
    float scale = clock_.timeScale();
    for (auto& c : calls_) {
        if (c.cancelled) continue;
        // Dividing by the scale turns scaled time into real seconds: 2 seconds left at scale 0.5
        // take 4.
        best = std::min(best, scale > 0 ? std::max(0.0, c.due - clock_.time()) / scale : kInf);
    }
    for (auto& r : routines_) {
        if (r.dead) continue;
        const WaitRequest& w = r.routine.wait();
        switch (w.kind) {
            case WaitKind::ScaledSeconds:
                best = std::min(best, scale > 0 ? std::max(0.0, r.wakeScaled - clock_.time()) / scale : kInf);
                break;
            case WaitKind::RealSeconds: best = std::min(best, std::max(0.0, r.wakeUnscaled - clock_.unscaledTime())); break;
            default: best = 0; break;  // next frame, end of frame, or an operation to poll
        }
    }
    return best;
}

}  // namespace rt
