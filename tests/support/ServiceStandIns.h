/*
 * Replaces the game's outside services with objects that do no real work: calls are written to
 * public fields, and answers come from public fields the test sets. Nothing completes by itself,
 * so a request, ping or ad stays as it was made until the test acts on it. Objects handed to the
 * game are also kept here, by shared pointer for requests and pings and by plain pointer for
 * banners and interstitials, which decides how long a test may use them. The records only grow, so
 * a test that wants a fresh count must clear them itself.
 */
#pragma once
// Stand-ins for the outside world, for tests through ludo::testing: a web
// client that records requests and answers when told, a network probe whose
// state and answers the test sets, an ad network whose events the test
// raises, and a share step that records what it was handed.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdNetwork.h"
#include "net/DeviceId.h"
#include "net/Http.h"
#include "net/Reachability.h"
#include "share/Share.h"

namespace ludo::testing {

class RecordingHttp : public rt::Http {
public:
    struct Sent {
        rt::HttpMethod method;
        std::string url;
        std::vector<rt::HttpHeader> headers;
        std::string body;
        std::shared_ptr<rt::HttpRequest> request;
    };
    std::shared_ptr<rt::HttpRequest> send(rt::HttpMethod method, const std::string& url, std::vector<rt::HttpHeader> headers,
                                          std::string body) override {
        auto r = std::make_shared<rt::HttpRequest>();
        // The list and the caller share one request object, so what the test does to it reaches
        // the game, and it lives on here even if the game drops it.
        sent.push_back({method, url, std::move(headers), std::move(body), r});
        return r;
    }
    // The request to this URL, or null.
    const Sent* find(const std::string& url) const {
        // The oldest match wins when a URL was asked twice. The pointer leads into the vector, so
        // a later send may invalidate it.
        for (auto& s : sent)
            if (s.url == url) return &s;
        return nullptr;
    }
    std::vector<Sent> sent;
};

class ScriptedReachability : public rt::Reachability {
public:
    rt::NetworkReachability internetReachability() override { return state; }
    std::shared_ptr<rt::Ping> ping(const std::string& address) override {
        // Each call makes a new ping and replaces the last one; a test that needs an earlier ping
        // must keep its own pointer before the next call.
        last = std::make_shared<rt::Ping>(address);
        ++pings;
        return last;
    }
    // Tests begin with a network present and set another state to go offline.
    rt::NetworkReachability state = rt::NetworkReachability::ReachableViaLocalAreaNetwork;
    std::shared_ptr<rt::Ping> last;
    int pings = 0;
};

class FixedDeviceId : public rt::DeviceId {
public:
    explicit FixedDeviceId(std::string id) : id_(std::move(id)) {}
    std::string deviceUniqueIdentifier() override { return id_; }

private:
    std::string id_;
};

// Ads that load only when the test says so; each object records its requests and showings.
class ScriptedAdNetwork : public rt::ads::AdNetwork {
public:
    // Loading and showing are independent here: Show sets the flag even when no ad was requested.
    struct Banner : rt::ads::BannerView {
        void LoadAd(const rt::ads::AdRequest& r) override { requests.push_back(r); }
        void Show() override { shown = true; }
        void Hide() override { shown = false; }
        std::string unitId;
        rt::ads::AdSize size;
        rt::ads::AdPosition position = rt::ads::AdPosition::Top;
        std::vector<rt::ads::AdRequest> requests;
        bool shown = false;
    };
    // Show only counts. It neither checks nor clears loaded, so a test that models a used-up ad
    // has to set loaded to false itself.
    struct Interstitial : rt::ads::InterstitialAd {
        void LoadAd(const rt::ads::AdRequest& r) override { requests.push_back(r); }
        bool IsLoaded() const override { return loaded; }
        void Show() override { ++showings; }
        std::string unitId;
        std::vector<rt::ads::AdRequest> requests;
        bool loaded = false;
        int showings = 0;
    };
    struct Video : rt::ads::RewardBasedVideoAd {
        void LoadAd(const rt::ads::AdRequest& r, const std::string& unit) override {
            // Both lists grow together, so requests[i] and unitIds[i] belong to the same call.
            requests.push_back(r);
            unitIds.push_back(unit);
        }
        bool IsLoaded() const override { return loaded; }
        void Show() override { ++showings; }
        std::vector<rt::ads::AdRequest> requests;
        std::vector<std::string> unitIds;
        bool loaded = false;
        int showings = 0;
    };

    void Initialize(const std::string& appId) override { initializedWith.push_back(appId); }
    std::unique_ptr<rt::ads::BannerView> CreateBanner(const std::string& unit, rt::ads::AdSize size,
                                                      rt::ads::AdPosition position) override {
        auto b = std::make_unique<Banner>();
        b->unitId = unit;
        b->size = size;
        b->position = position;
        // The plain pointer is noted before ownership passes to the caller. It is good only while
        // that owner keeps the banner, so a test must not follow it after the banner is destroyed.
        banners.push_back(b.get());
        return b;
    }
    std::unique_ptr<rt::ads::InterstitialAd> CreateInterstitial(const std::string& unit) override {
        auto i = std::make_unique<Interstitial>();
        i->unitId = unit;
        // Held without ownership, as banners are: the entry stays in the list even after the
        // caller destroys the ad.
        interstitials.push_back(i.get());
        return i;
    }
    rt::ads::RewardBasedVideoAd& RewardBasedVideo() override {
        // Every call returns the same member object, so its records run on across calls; the flag
        // tells a test whether the video was asked for at all.
        videoTaken = true;
        return video;
    }

    std::vector<std::string> initializedWith;
    std::vector<Banner*> banners;              // in creation order; owned by the services
    std::vector<Interstitial*> interstitials;
    Video video;
    bool videoTaken = false;
};

class RecordingShare : public rt::Share {
public:
    bool captureScreen(rt::Runtime&, rt::RgbImage& out) override {
        // A refused capture leaves both the image and the count untouched.
        if (!canCapture) return false;
        out.width = 4;
        out.height = 2;
        // Three bytes for each of 4 x 2 pixels, 24 in all, so the buffer agrees with the width and
        // height.
        out.pixels.assign(4 * 2 * 3, 200);
        ++captures;
        return true;
    }
    // Not a real PNG: the test reads these bytes back from the file.
    std::vector<uint8_t> encodePng(const rt::RgbImage& image) override {
        // After the first capture this gives "png 4x2 #1". The number is the count at encoding
        // time, so it names the latest capture, whichever image is passed.
        std::string tag = "png " + std::to_string(image.width) + "x" + std::to_string(image.height) + " #" + std::to_string(captures);
        return {tag.begin(), tag.end()};
    }
    rt::ShareOutcome shareFile(const std::string& text, const std::filesystem::path& file) override {
        // Only the path is kept; the file is not opened or copied, so a test reading it needs it
        // still on disk.
        shared.push_back({text, file});
        return outcome;
    }
    struct Shared {
        std::string text;
        std::filesystem::path file;
    };
    std::vector<Shared> shared;
    rt::ShareOutcome outcome{true, true};
    bool canCapture = true;
    int captures = 0;
};

}  // namespace ludo::testing
