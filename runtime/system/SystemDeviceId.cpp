#include "system/SystemDeviceId.h"

#include <systemd/sd-id128.h>

namespace rt::system {

namespace {
// The game's own key for deriving its id; any fixed value works, it only must never change.
constexpr sd_id128_t kAppKey = SD_ID128_MAKE(5c, 1d, 0e, 7a, 93, 42, 4b, 8f, a1, 36, 6e, d2, 0f, 84, c7, 19);
}  // namespace

std::string SystemDeviceId::deviceUniqueIdentifier() {
    sd_id128_t id;
    if (sd_id128_get_machine_app_specific(kAppKey, &id) < 0) return {};
    char text[SD_ID128_STRING_MAX];
    return sd_id128_to_string(id, text);
}

}  // namespace rt::system
