#pragma once
// This browser's id for the game: 128 random bits (crypto.getRandomValues),
// made at the first run and kept as a small file of its own in the settings
// folder, so that it lasts as the settings do (the site's storage) and a
// reset of the settings file leaves it alone. A browser gives a page nothing
// stable of the device's, and should not: clearing the site's data is the
// player's way to a new id.
#include <filesystem>
#include <functional>
#include <string>

#include "net/DeviceId.h"

namespace rt::web {

class WebDeviceId : public DeviceId {
public:
    // Copies a written file to the browser's storage.
    using Persist = std::function<void()>;
    WebDeviceId(std::filesystem::path file, Persist persist) : file_(std::move(file)), persist_(std::move(persist)) {}

    // The kept id (32 lower-case hex digits), made and kept first if there is none; empty without randomness.
    std::string deviceUniqueIdentifier() override;

private:
    std::filesystem::path file_;
    Persist persist_;
    std::string id_;
};

}  // namespace rt::web
