/*
 * Fades the logo and opens the selection screen from the fade's completion callback; with no logo
 * it goes there at once.
 */
#include "screens/SplashScreen.h"

#include "core/Runtime.h"
#include "scene/Image.h"

namespace Screens {

void SplashScreen::start() {
    if (!logo) {
        HandleOnAnimationComplete();
        return;
    }
    runtime().tweens().fade(*logo, 0.f, 1.0).from().ease(rt::Ease::InBounce).onComplete([this] { HandleOnAnimationComplete(); });
}

void SplashScreen::HandleOnAnimationComplete() { runtime().loadScreen("GameSelection"); }

}  // namespace Screens
