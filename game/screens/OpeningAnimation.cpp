#include "screens/OpeningAnimation.h"

#include "core/Runtime.h"
#include "screens/IntroController.h"
#include "session/GameObj.h"

void OpeningAnimation::start() {
    // Only the first screen of a run opens with the logo; a later arrival is already on the play menu.
    IntroController* intro = IntroController::_instance;
    if (!logo || !intro || (intro->PlayScreen && intro->PlayScreen->activeSelf())) return;
    logo->setActive(true);
    logo->localScale = {0, 0, 0};
    runtime().tweens().scale(*logo, 1.f, kPopSeconds).ease(rt::Ease::OutBack);
    startRoutine(handOver());
}

rt::Routine OpeningAnimation::handOver() {
    co_await rt::seconds(kPopSeconds + kHoldSeconds);
    if (IntroController::_instance) IntroController::_instance->ShowTapToContinue();
}
