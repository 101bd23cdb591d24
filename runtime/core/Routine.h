#pragma once
// Resumable routines: a component starts one with startRoutine() and the
// runtime resumes it when what it waits for has happened.
//
//   rt::Routine Fade::run() {
//       co_await rt::seconds(0.5);   // scaled game time
//       co_await rt::nextFrame();
//       co_await rt::until(request); // an AsyncOperation
//   }
#include <exception>
#include <memory>

#include "core/Coroutine.h"

namespace rt {

// Something that finishes later (an HTTP request, a file read); polled once a frame.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
};

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Operation };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    const AsyncOperation* operation = nullptr;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return bool(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs the routine up to its next wait.
    void resume() { if (h_ && !h_.done()) h_.resume(); }
    const WaitRequest& wait() const { return h_.promise().wait; }

private:
    void reset() { if (h_) h_.destroy(); h_ = {}; }
    Handle h_;
};

struct WaitAwaitable {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
inline WaitAwaitable nextFrame() { return {{WaitKind::NextFrame}}; }
// Resumes after this frame has been drawn.
inline WaitAwaitable endOfFrame() { return {{WaitKind::EndOfFrame}}; }
// Resumes once `s` seconds of scaled game time have passed.
inline WaitAwaitable seconds(double s) { return {{WaitKind::ScaledSeconds, s}}; }
// Resumes once `s` seconds of unscaled time have passed.
inline WaitAwaitable realSeconds(double s) { return {{WaitKind::RealSeconds, s}}; }
// Resumes in the first frame in which the operation reports done.
inline WaitAwaitable until(const AsyncOperation& op) { return {{WaitKind::Operation, 0, &op}}; }

}  // namespace rt
