#pragma once
// The title's opening: the logo pops in, holds a moment, then hands over to
// the tap prompt (IntroController::ShowTapToContinue).
#include "scene/Component.h"

class OpeningAnimation : public rt::Component {
public:
    static constexpr double kPopSeconds = 0.6, kHoldSeconds = 0.8;
    rt::Object* logo = nullptr;
    void start() override;

private:
    rt::Routine handOver();
};
