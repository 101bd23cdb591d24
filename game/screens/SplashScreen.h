#pragma once
// The first screen of the app: its logo fades in, then the selection screen opens.
#include "scene/Component.h"

namespace rt {
class Image;
}

namespace Screens {

class SplashScreen : public rt::Component {
public:
    rt::Image* logo = nullptr;
    void start() override;
    void HandleOnAnimationComplete();
};

}  // namespace Screens
