#pragma once
// This app's id for this machine: derived from the machine id with an
// app-specific key (never the machine id itself), so it cannot be matched
// with what other programs see.
#include "net/DeviceId.h"

namespace rt::system {

class SystemDeviceId : public DeviceId {
public:
    std::string deviceUniqueIdentifier() override;
};

}  // namespace rt::system
