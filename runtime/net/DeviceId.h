#pragma once
// A stable identifier of this device for this app. The default has none.
#include <string>

namespace rt {

class DeviceId {
public:
    virtual ~DeviceId() = default;
    // The identifier, or empty when the device gives none.
    virtual std::string deviceUniqueIdentifier() { return {}; }
};

}  // namespace rt
