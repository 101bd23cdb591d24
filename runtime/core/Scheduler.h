#pragma once
// Delayed calls by name and resumable routines, both owned by a component
// and dropped with it.
#include <string>
#include <vector>

#include "core/Routine.h"

namespace rt {

class Component;
class Clock;
class Log;

class Scheduler {
public:
    Scheduler(Clock& clock, Log& log) : clock_(clock), log_(log) {}

    void invoke(Component* owner, const std::string& name, double delay);
    void cancelInvoke(const Component* owner, const std::string& name);
    bool isInvoking(const Component* owner, const std::string& name) const;
    void startRoutine(Component* owner, Routine r);
    // Drops everything `owner` scheduled.
    void forget(const Component* owner);

    // Runtime side: runs the calls that have fallen due, in due order.
    void runDueCalls();
    // Resumes routines waiting for the next frame, time or an operation.
    void resumeRoutines();
    // Resumes routines waiting for the end of the frame.
    void resumeEndOfFrame();
    // Unscaled seconds to the next timed event; 0 when something runs next frame.
    double nextEventIn() const;
    size_t pendingCount() const { return calls_.size() + routines_.size(); }

private:
    struct Call {
        Component* owner;
        std::string name;
        double due;
        uint64_t order;
        bool cancelled = false;
    };
    struct Running {
        Component* owner;
        Routine routine;
        double wakeScaled = 0, wakeUnscaled = 0;
        bool dead = false;
    };
    void arm(Running& r);
    void resumeMatching(bool endOfFrame);

    Clock& clock_;
    Log& log_;
    std::vector<Call> calls_;
    std::vector<Running> routines_;
    uint64_t order_ = 0;
};

}  // namespace rt
