#pragma once
// Plays one of several named frame animations on an image, on scaled time,
// and reports the end of each.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "draw/Picture.h"
#include "scene/Component.h"

namespace rt {

class Image;

class FrameAnimator : public Component {
public:
    struct Clip {
        std::vector<Picture> frames;
        double framesPerSecond = 12;
        double length() const { return frames.size() / framesPerSecond; }
    };

    Image* target = nullptr;
    std::map<std::string, Clip> clips;
    // Called with the clip's name when it has shown its last frame.
    std::function<void(const std::string&)> onFinished;

    // Switches on the clip called `name` from its first frame; unknown names do nothing.
    void play(const std::string& name);
    void stop() { playing_.clear(); }
    bool isPlaying() const { return !playing_.empty(); }
    const std::string& current() const { return playing_; }

    void awake() override;
    void update() override;
    double nextEventIn() const override;

private:
    std::string playing_;
    double time_ = 0;
    int64_t startFrame_ = -1;
};

}  // namespace rt
