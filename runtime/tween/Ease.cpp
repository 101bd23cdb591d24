/*
 * Turns linear progress into eased progress with tweeny's curves, each run from 0 to 1 so that the
 * caller can interpolate its own values with the result. Tween::step passes in the fraction of the
 * current cycle, already mirrored when a Yoyo cycle runs backwards. A curve added to the enum
 * needs a line in both functions.
 */
#include "tween/Ease.h"

#include <cstdint>  // tweeny needs it before its own headers
#include <tweeny/easing.h>

namespace rt {

float applyEase(Ease e, float t) {
    using namespace tweeny;
    // Both ends are exact whatever the curve, and t outside the range is clamped: -0.2 gives 0,
    // 1.3 gives 1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return easing::linear.run(t, 0.f, 1.f);
        case Ease::OutQuad: return easing::quadraticOut.run(t, 0.f, 1.f);
        case Ease::InQuad: return easing::quadraticIn.run(t, 0.f, 1.f);
        case Ease::InOutQuad: return easing::quadraticInOut.run(t, 0.f, 1.f);
        case Ease::OutBack: return easing::backOut.run(t, 0.f, 1.f);
        case Ease::InBack: return easing::backIn.run(t, 0.f, 1.f);
        case Ease::InBounce: return easing::bounceIn.run(t, 0.f, 1.f);
        case Ease::OutBounce: return easing::bounceOut.run(t, 0.f, 1.f);
        case Ease::OutCubic: return easing::cubicOut.run(t, 0.f, 1.f);
        case Ease::InOutSine: return easing::sinusoidalInOut.run(t, 0.f, 1.f);
    }
    return t;
}

Ease easeByName(std::string_view n) {
    if (n == "Linear") return Ease::Linear;
    if (n == "InQuad") return Ease::InQuad;
    if (n == "InOutQuad") return Ease::InOutQuad;
    if (n == "OutBack") return Ease::OutBack;
    if (n == "InBack") return Ease::InBack;
    if (n == "InBounce") return Ease::InBounce;
    if (n == "OutBounce") return Ease::OutBounce;
    if (n == "OutCubic") return Ease::OutCubic;
    if (n == "InOutSine") return Ease::InOutSine;
    // "OutQuad" itself ends here too, as does "linear": the match is case-sensitive.
    return Ease::OutQuad;
}

}  // namespace rt
