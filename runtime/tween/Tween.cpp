#include "tween/Tween.h"

#include <cmath>
#include <limits>

#include "core/Clock.h"
#include "scene/Image.h"
#include "scene/Object.h"

namespace rt {

namespace {
constexpr double kEpsilon = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

Tween& Tween::from() {
    // The value given as the target becomes the start; the current one the end.
    from_ = true;
    Values current = prop_.get();
    start_ = end_;
    end_ = current;
    prop_.set(start_);
    return *this;
}

double Tween::remaining() const {
    if (killed_) return kInf;
    if (loops_ < 0) return kInf;
    return std::max(0.0, delay_ + duration_ * loops_ - elapsed_);
}

void Tween::applyAt(float k, float rawK) {
    Values v{};
    for (int i = 0; i < prop_.count; ++i) v[i] = lerp(start_[i], end_[i], k);
    if (jumps_ > 0) {
        float u = rawK * jumps_;
        u -= std::floor(u);
        if (rawK >= 1) u = 0;
        v[1] -= jumpHeight_ * 4 * u * (1 - u);  // screen y grows downwards
    }
    prop_.set(v);
}

double Tween::step(double dt) {
    if (killed_) return -1;
    elapsed_ += dt;
    if (elapsed_ + kEpsilon < delay_) return -1;
    if (!started_) {
        started_ = true;
        if (!from_) start_ = prop_.get();
    }
    double t = std::max(0.0, elapsed_ - delay_);
    double total = duration_ * loops_;
    if (loops_ >= 0 && t + kEpsilon >= total) {
        bool backwards = loopType_ == LoopType::Yoyo && loops_ % 2 == 0;
        applyAt(backwards ? 0.f : 1.f, 1.f);
        killed_ = true;
        return std::max(0.0, t - total);
    }
    if (duration_ <= 0) return -1;
    double cycle = std::floor(t / duration_);
    float k = float((t - cycle * duration_) / duration_);
    bool backwards = loopType_ == LoopType::Yoyo && (int64_t(cycle) % 2 == 1);
    applyAt(applyEase(ease_, backwards ? 1 - k : k), k);
    return -1;
}

Tween& TweenManager::create(Object* target, double seconds, Tween::Property prop, Tween::Values to) {
    auto t = std::make_unique<Tween>();
    t->target_ = target;
    t->prop_ = std::move(prop);
    t->duration_ = seconds;
    t->end_ = to;
    t->bornFrame_ = clock_.frameCount();
    // Started by a late event, it is as far on as it would be had it started on time.
    t->elapsed_ = clock_.lateBy();
    t->bornLate_ = t->elapsed_ > 0;
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

static Tween::Property positionProperty(Object& o) {
    return {[&o] { Vec3 p = o.position(); return Tween::Values{p.x, p.y, p.z, 0}; },
            [&o](const Tween::Values& v) { o.setPosition({v[0], v[1], v[2]}); }, 3};
}

Tween& TweenManager::move(Object& o, Vec3 to, double s) {
    return create(&o, s, positionProperty(o), {to.x, to.y, to.z, 0});
}

Tween& TweenManager::moveLocalY(Object& o, float y, double s) {
    return create(&o, s, {[&o] { return Tween::Values{o.localPosition.y}; }, [&o](const Tween::Values& v) { o.localPosition.y = v[0]; }},
                  {y});
}

Tween& TweenManager::jump(Object& o, Vec3 to, float height, int jumps, double s) {
    Tween& t = move(o, to, s);
    t.jumpHeight_ = height;
    t.jumps_ = std::max(1, jumps);
    return t;
}

Tween& TweenManager::scale(Object& o, float to, double s) { return scale(o, Vec3{to, to, to}, s); }

Tween& TweenManager::scale(Object& o, Vec3 to, double s) {
    return create(&o, s,
                  {[&o] { return Tween::Values{o.localScale.x, o.localScale.y, o.localScale.z}; },
                   [&o](const Tween::Values& v) { o.localScale = {v[0], v[1], v[2]}; }, 3},
                  {to.x, to.y, to.z, 0});
}

Tween& TweenManager::rotate(Object& o, Vec3 to, double s) {
    return create(&o, s,
                  {[&o] { return Tween::Values{o.rotation.x, o.rotation.y, o.rotation.z}; },
                   [&o](const Tween::Values& v) { o.rotation = {v[0], v[1], v[2]}; }, 3},
                  {to.x, to.y, to.z, 0});
}

Tween& TweenManager::fade(Image& image, float alpha, double s) {
    return create(&image.object(), s,
                  {[&image] { return Tween::Values{image.color.a}; }, [&image](const Tween::Values& v) { image.color.a = v[0]; }},
                  {alpha});
}

Tween& TweenManager::value(Object* owner, float from, float to, double s, std::function<void(float)> set) {
    auto current = std::make_shared<float>(from);
    Tween& t = create(owner, s,
                      {[current] { return Tween::Values{*current}; },
                       [current, set = std::move(set)](const Tween::Values& v) { *current = v[0]; set(v[0]); }},
                      {to});
    return t;
}

void TweenManager::killAll() {
    for (auto& t : tweens_) t->killed_ = true;
}

void TweenManager::killAllOutside(std::initializer_list<const Object*> kept) {
    for (auto& t : tweens_) {
        bool keep = false;
        for (const Object* o = t->target_; o && !keep; o = o->parent())
            for (const Object* k : kept) keep = keep || (k && o == k);
        if (!keep) t->killed_ = true;
    }
}

void TweenManager::killTweensOf(const Object* o) {
    for (auto& t : tweens_)
        if (t->target_ == o) t->killed_ = true;
}

bool TweenManager::isTweening(const Object* o) const {
    for (auto& t : tweens_)
        if (!t->killed_ && t->target_ == o) return true;
    return false;
}

size_t TweenManager::activeCount() const {
    size_t n = 0;
    for (auto& t : tweens_) n += !t->killed_;
    return n;
}

void TweenManager::step(double scaledDt, double unscaledDt) {
    // A tween made during a frame (by a tap, an update or a completion call)
    // starts moving with the next one, so every tween runs its full length.
    // One that a late event made has been under way since that event fell
    // due: it moves in this frame already, and may end in it (at a high time
    // scale a frame holds several short steps of a walk, one after another).
    const int64_t frame = clock_.frameCount();
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween& t = *tweens_[i];
        double dt = t.unscaled_ ? unscaledDt : scaledDt;
        if (t.bornFrame_ == frame) {
            // Only a tween of some length: a chain of empty ones would never let the frame end.
            if (!t.bornLate_ || t.delay_ + t.duration_ < kEpsilon) continue;
            dt = 0;
        }
        const double past = t.step(dt);
        if (past < 0 || !t.complete_) continue;
        // Moved out first: the call may make tweens and grow the list. Only
        // scaled time has lateness; an unscaled tween's end starts things on time.
        std::function<void()> complete = std::move(t.complete_);
        const double before = clock_.beginEvent(t.unscaled_ ? 0 : past);
        complete();
        clock_.endEvent(before);
    }
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->killed_; });
}

bool TweenManager::onlyEndless() const {
    bool any = false;
    for (auto& t : tweens_) {
        if (t->killed_) continue;
        if (t->loops_ >= 0) return false;
        any = true;
    }
    return any;
}

double TweenManager::nextEventIn() const {
    double best = kInf;
    float scale = clock_.timeScale();
    for (auto& t : tweens_) {
        if (t->killed_ || t->cosmetic_) continue;
        double r = t->remaining();
        if (!t->unscaled_) r = scale > 0 ? r / scale : kInf;
        best = std::min(best, r);
    }
    return best;
}

}  // namespace rt
