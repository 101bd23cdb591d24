#pragma once
// A bar drawn straight onto the screen that fills over twenty seconds of game time.
#include "core/Math.h"
#include "draw/Picture.h"
#include "scene/Component.h"

class ProgressBar : public rt::Component {
public:
    float barDisplay = 0;           // filled fraction; 1 is full
    rt::Vec2 pos{20, 40};           // top-left, in reference pixels
    rt::Vec2 size{60, 20};
    rt::Picture emptyTex, fullTex;

    void awake() override { requestUpdates(); }
    void update() override;
    void draw(rt::Painter& painter) override;
};
