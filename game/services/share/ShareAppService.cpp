/*
 * Captures the screen as a PNG, or copies a shipped picture, and passes the file to the share
 * step. The three screenshot operations use one routine, screenshotTo, which reports the path
 * through a callback only once the file is written. TakeScreenShotAndShare also waits on a flag,
 * so it ends after the share is done or the screenshot has failed.
 */
#include "services/share/ShareAppService.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "core/Runtime.h"
#include "store/WholeFile.h"
#include "services/share/ShareNotice.h"

namespace Common::Services {

namespace {

// Something a routine can wait for that another routine finishes.
class Flag : public rt::AsyncOperation {
public:
    bool isDone() const override { return set; }
    bool set = false;
};

// Marks the flag when the routine holding it ends, however it ends.
struct SetOnExit {
    std::shared_ptr<Flag> flag;
    ~SetOnExit() {
        // The flag is null for TakeSSAndShare and SaveScreenshot, where nothing waits on it.
        if (flag) flag->set = true;
    }
};

// The screenshot steps shared by the temporary and persistent copies.
rt::Routine screenshotTo(rt::Component& host, std::filesystem::path folder, std::function<void(const std::string&)> done,
                         std::shared_ptr<Flag> finished = nullptr) {
    // Declared before the first wait so that the early co_return paths set the flag too, and set
    // it only after done has returned.
    SetOnExit mark{std::move(finished)};
    co_await rt::endOfFrame();  // the whole frame has been drawn
    rt::Runtime& rt = host.runtime();
    rt::RgbImage image;
    if (!rt.share().captureScreen(rt, image)) {
        rt.log().warning("screenshot: this screen cannot be read back");
        co_return;
    }
    std::vector<uint8_t> png = rt.share().encodePng(image);
    // Releases the pixels, no longer needed once encoded, before the file is written.
    image = {};
    const std::filesystem::path file = folder / ShareAppService::kScreenshotFile;
    if (png.empty() || !rt::writeWholeFile(file, {reinterpret_cast<const char*>(png.data()), png.size()})) {
        rt.log().warning("screenshot: cannot write " + file.string());
        co_return;
    }
    if (done) done(file.string());
}

// The notice is built from the actual outcome, so the share has to come first.
void shareAndTell(rt::Runtime& rt, const std::string& text, const std::filesystem::path& file) {
    rt::ShareOutcome outcome = rt.share().shareFile(text, file);
    ShareNotice::show(rt, outcome);
}

}  // namespace

rt::Routine ShareAppService::TakeScreenShotAndShare(rt::Component& host, std::string url) {
    // Shared ownership keeps the flag valid whichever of the two routines ends first.
    auto finished = std::make_shared<Flag>();
    rt::Runtime* rt = &host.runtime();
    host.startRoutine(screenshotTo(
        host, rt->platform().temporaryFolder(),
        [rt, url](const std::string& path) { shareAndTell(*rt, shareText(url), path); }, finished));
    co_await rt::until(*finished);
}

rt::Routine ShareAppService::TakeSSAndShare(rt::Component& host, std::function<void(const std::string&)> completionHandler) {
    // Returns the screenshot routine itself, so the caller starts that one directly.
    return screenshotTo(host, host.runtime().platform().temporaryFolder(), std::move(completionHandler));
}

rt::Routine ShareAppService::SaveScreenshot(rt::Component& host, std::function<void(const std::string&)> completionHandler) {
    return screenshotTo(host, host.runtime().platform().persistentFolder(), std::move(completionHandler));
}

rt::Routine ShareAppService::GetAndShareImage(rt::Component& host, std::string imageToShare, std::string url) {
    rt::Runtime& rt = host.runtime();
    const std::filesystem::path target = rt.platform().temporaryFolder() / kCachedPictureFile;
    std::error_code ec;
    // A copy already present is shared as it is, and imageToShare is not read.
    if (!std::filesystem::exists(target, ec)) {
        const std::filesystem::path source = rt.platform().readOnlyFolder() / (imageToShare + ".png");
        rt.log().info("File :: " + source.string());
        co_await rt::nextFrame();
        std::ifstream in(source, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that failed to open yields no bytes without setting bad(), so its existence is
        // checked as well.
        if (in.bad() || !std::filesystem::exists(source, ec)) {
            rt.log().warning("Error while getting image :: cannot read " + source.string());
        } else {
            rt.log().info("is file path writting????" + std::to_string(bytes.size()) + " bytes");
            rt::writeWholeFile(target, bytes);
        }
    }
    shareAndTell(rt, shareText(url), target);
}

}  // namespace Common::Services
