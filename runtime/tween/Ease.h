#pragma once
// Easing curves by name. The curves themselves come from tweeny.
#include <string_view>

namespace rt {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack, InBack, InBounce, OutBounce, OutCubic, InOutSine };

// Eased progress for t in [0, 1]; back curves overshoot with s = 1.70158.
float applyEase(Ease e, float t);
// The curve called `name` ("OutBack", "InBack", "InBounce", "OutQuad", "Linear", ...);
// OutQuad, the default curve, for unknown names.
Ease easeByName(std::string_view name);

}  // namespace rt
