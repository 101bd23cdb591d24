#pragma once
// The analytics hook. This build sends nothing anywhere: the one operation
// does nothing, and nothing calls it.
#include <string>

#include "core/Runtime.h"
#include "scene/Component.h"

namespace Comman::Utils {

class GoogleAnalyticsTracker : public rt::Component {
public:
    static inline GoogleAnalyticsTracker* _instance = nullptr;
    void start() override {
        _instance = this;
        object().setSurvivesScreenChange(true);
    }
    void onDestroy() override {
        if (_instance == this) _instance = nullptr;
    }
    // Records a line for analytics; does nothing.
    void LogTracker(const std::string&) {}
};

}  // namespace Comman::Utils
