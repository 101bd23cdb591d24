#pragma once
// A seat's display beside the board. Hidden until the set-up shows the
// displays of the seats in play.
#include <vector>

#include "draw/Picture.h"
#include "scene/Component.h"
#include "scene/Image.h"

class BGHudController : public rt::Component {
public:
    std::vector<rt::Picture> hudSprites;  // one per colour index
    rt::Image* hud = nullptr;

    void start() override { object().setActive(false); }
    // Shows picture `index` of hudSprites, when there is one.
    void SetHudImage(int index) {
        if (hudSprites.empty() || !hud) return;
        if (index < 0 || size_t(index) >= hudSprites.size()) return;
        hud->picture = hudSprites[size_t(index)];
    }
};
