/*
 * Steps an image through a clip's pictures by elapsed game time, then reports the end once.
 */
#include "scene/FrameAnimator.h"

#include <limits>

#include "core/Runtime.h"
#include "scene/Image.h"

namespace rt {

void FrameAnimator::awake() { requestUpdates(); }

void FrameAnimator::play(const std::string& name) {
    auto it = clips.find(name);
    // A clip without frames leaves the current one playing; update() relies on this when it takes
    // the last frame.
    if (it == clips.end() || it->second.frames.empty()) return;
    playing_ = name;
    time_ = runtime().clock().lateBy();  // started by a late event: as far on as if on time
    startFrame_ = runtime().clock().frameCount();  // the first frame counts from the next one
    if (target) target->picture = it->second.frames.front();
}

void FrameAnimator::update() {
    if (playing_.empty() || runtime().clock().frameCount() == startFrame_) return;
    const Clip& clip = clips.at(playing_);
    time_ += runtime().clock().deltaTime();
    // The small addition keeps a product such as 0.25 * 12 from rounding to just under 3 and
    // showing frame 2.
    size_t frame = size_t(time_ * clip.framesPerSecond + 1e-9);
    if (frame >= clip.frames.size()) {
        if (target) target->picture = clip.frames.back();
        // Emptied before onFinished runs, so the callback can start another clip. A 0.5 second
        // clip noticed at 0.52 passes on 0.02 as its lateness.
        std::string finished = std::exchange(playing_, {});
        Clock& clock = runtime().clock();
        const double before = clock.beginEvent(time_ - clip.length());
        if (onFinished) onFinished(finished);
        clock.endEvent(before);
        return;
    }
    if (target) target->picture = clip.frames[frame];
}

double FrameAnimator::nextEventIn() const {
    if (playing_.empty() || !isActiveAndEnabled()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, clips.at(playing_).length() - time_);
}

}  // namespace rt
