#pragma once
// The platform of runs without a window: the base folders, and the process
// environment for settings.
#include <cstdlib>

#include "platform/Platform.h"

namespace rt {

class HeadlessPlatform : public Platform {
public:
    std::string environment(const std::string& name) const override {
        const char* v = std::getenv(name.c_str());
        return v ? v : "";
    }
};

}  // namespace rt
