#pragma once
// Tweens: a property of an object driven from one value to another over
// time, on scaled game time unless told otherwise. A tween captures its start
// value when it starts (after its delay), so chained tweens pick up where
// the previous one left off.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "tween/Ease.h"

namespace rt {

class Object;
class Image;
class Clock;

enum class LoopType { Restart, Yoyo };

class Tween {
public:
    using Values = std::array<float, 4>;
    struct Property {
        std::function<Values()> get;
        std::function<void(const Values&)> set;
        int count = 1;  // how many of the four values are used
    };

    // Easing curve of each cycle; OutQuad unless set.
    Tween& ease(Ease e) { ease_ = e; return *this; }
    // Seconds to wait before starting.
    Tween& delay(double s) { delay_ = s; return *this; }
    // Plays `count` cycles (-1 without end); Yoyo runs every second cycle backwards.
    Tween& loops(int count, LoopType type = LoopType::Restart) { loops_ = count; loopType_ = type; return *this; }
    // Called once after the last cycle; never for endless or killed tweens.
    Tween& onComplete(std::function<void()> fn) { complete_ = std::move(fn); return *this; }
    // Starts at the given end value (set at once) and runs to the current value.
    Tween& from();
    // Runs on unscaled time (keeps moving while the game is paused). It
    // takes no head start from a late event: that lateness is scaled time.
    Tween& unscaled() {
        unscaled_ = true;
        elapsed_ = 0;
        bornLate_ = false;
        return *this;
    }
    // Only for the eye: nothing waits on its end, so its end is no event for
    // runs that skip idle time (the loop still draws while it runs).
    Tween& cosmetic() { cosmetic_ = true; return *this; }

    // Stops where it is; no completion call.
    void kill() { killed_ = true; }
    bool alive() const { return !killed_; }
    Object* target() const { return target_; }
    // Seconds until it completes (delay included); infinity for endless tweens.
    double remaining() const;
    bool isUnscaled() const { return unscaled_; }
    bool isCosmetic() const { return cosmetic_; }

private:
    friend class TweenManager;
    // Advances by `dt`; when the tween ends, returns by how much it ran past its end (else a negative number).
    double step(double dt);
    void applyAt(float easedK, float rawK);

    Object* target_ = nullptr;
    Property prop_;
    Values start_{}, end_{};
    double duration_ = 0, delay_ = 0, elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool from_ = false, started_ = false, killed_ = false, unscaled_ = false, cosmetic_ = false;
    bool bornLate_ = false;  // made by a late event, with a head start of its lateness
    int64_t bornFrame_ = 0;
    float jumpHeight_ = 0;
    int jumps_ = 0;
    std::function<void()> complete_;
};

class TweenManager {
public:
    explicit TweenManager(Clock& clock) : clock_(clock) {}

    // Moves to a screen position.
    Tween& move(Object& o, Vec3 to, double seconds);
    // Moves the local y coordinate only.
    Tween& moveLocalY(Object& o, float y, double seconds);
    // Moves to a screen position along `jumps` arcs `height` units high.
    Tween& jump(Object& o, Vec3 to, float height, int jumps, double seconds);
    // Uniform scale.
    Tween& scale(Object& o, float to, double seconds);
    // Per-axis scale.
    Tween& scale(Object& o, Vec3 to, double seconds);
    // Rotation angles in degrees about x, y and z.
    Tween& rotate(Object& o, Vec3 to, double seconds);
    // Opacity of an image.
    Tween& fade(Image& image, float alpha, double seconds);
    // Any float, through a setter.
    Tween& value(Object* owner, float from, float to, double seconds, std::function<void(float)> set);

    // Stops every running tween, leaving each value where it got to.
    void killAll();
    // Stops the tweens driving `o`.
    void killTweensOf(const Object* o);
    // Stops every tween but those driving an object in one of the `kept`
    // subtrees (null entries are skipped), leaving each value where it got to.
    void killAllOutside(std::initializer_list<const Object*> kept);
    bool isTweening(const Object* o) const;
    size_t activeCount() const;
    // True when tweens run and every one of them loops without end (a pulse, a blink).
    bool onlyEndless() const;

    // Runtime side: advances every tween by one frame.
    void step(double scaledDt, double unscaledDt);
    // Unscaled seconds until the next completion (scaled tweens divided by the time scale).
    double nextEventIn() const;

private:
    Tween& create(Object* target, double seconds, Tween::Property prop, Tween::Values to);
    Clock& clock_;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace rt
