#pragma once
// A short line across the foot of the screen after a share: a desktop has no
// share sheet, so it says where the invitation and the picture went.
#include "scene/Component.h"
#include "share/Share.h"

namespace rt {
class Runtime;
}

namespace Common::Services {

class ShareNotice : public rt::Component {
public:
    static constexpr double kSeconds = 4.0;
    // Shows (or refreshes) the notice for what the share step did.
    static void show(rt::Runtime& rt, const rt::ShareOutcome& outcome);
    // The words for what the share step did.
    static const char* message(const rt::ShareOutcome& outcome);
    bool wantsStart() const override { return false; }

private:
    rt::Routine hideLater(int generation);
    int generation_ = 0;
};

}  // namespace Common::Services
