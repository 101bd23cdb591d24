#pragma once
// Spins its object steadily about the vertical axis, 100 degrees a second.
#include "core/Math.h"
#include "scene/Component.h"

class Rotate : public rt::Component {
public:
    static constexpr float kDegreesPerSecond = 100;
    void start() override;
    void update() override;

private:
    rt::Vec3 angle;
};
