#pragma once
// Pictures of the screen, shared with an invitation to download the game.
// Every operation is a routine that the caller starts on one of its
// components and does not wait for.
#include <functional>
#include <string>

#include "core/Routine.h"

namespace rt {
class Component;
}

namespace Common::Services {

class ShareAppService {
public:
    static constexpr const char* kScreenshotFile = "myImage.png";
    static constexpr const char* kCachedPictureFile = "Crossroute.png";

    // A screenshot, then the share step with "Download > " + url and the picture.
    static rt::Routine TakeScreenShotAndShare(rt::Component& host, std::string url);
    // A screenshot into the temporary folder; then `completionHandler` with its full path.
    static rt::Routine TakeSSAndShare(rt::Component& host, std::function<void(const std::string&)> completionHandler);
    // The same screenshot into the persistent folder.
    static rt::Routine SaveScreenshot(rt::Component& host, std::function<void(const std::string&)> completionHandler);
    // Shares a picture that ships with the game (copied once into the temporary folder).
    static rt::Routine GetAndShareImage(rt::Component& host, std::string imageToShare, std::string url);

    // The invitation that goes with a shared picture.
    static std::string shareText(const std::string& url) { return "Download > " + url; }
};

}  // namespace Common::Services
