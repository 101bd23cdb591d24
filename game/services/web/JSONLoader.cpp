/*
 * Registers the device with the server and fetches the configuration that carries the offered
 * version. start fills in the addresses and the device id, then launches two independent routines
 * that read them. A failed request is logged and not repeated; a readable configuration updates
 * version and is passed to the title screen if there is one.
 */
#include "services/web/JSONLoader.h"

#include <nlohmann/json.hpp>

#include "core/Runtime.h"
#include "screens/IntroController.h"
#include "services/ServiceSettings.h"
#include "services/net/InternetChecker.h"

void JSONLoader::start() {
    _instance = this;
    URL_BASE = ServiceSettings::serverUrl(runtime());
    REGISTER_GAMER = "php_scripts/registerGamer.php";
    jsonLink = "json/android_fourpawns.json";
    deviceID = runtime().deviceId().deviceUniqueIdentifier();
    runtime().log().info("Device ID " + deviceID);
    // Replaced after logging, so the log shows the empty id while the server receives kNoDeviceId.
    if (deviceID.empty()) deviceID = kNoDeviceId;
    startRoutine(SendPlayerInfo());
    startRoutine(FetchJSONData());
}

void JSONLoader::onDestroy() {
    // Another loader may have taken over _instance since, and its pointer must stay.
    if (_instance == this) _instance = nullptr;
}

std::string JSONLoader::registrationBody(const UserDetails& details) {
    // dump escapes the id where needed; abc becomes {"uid":"abc"}.
    return nlohmann::json{{"uid", details.uid}}.dump();
}

rt::Routine JSONLoader::SendPlayerInfo() {
    // Offline at start: one frame's grace, then the request goes all the same.
    if (!InternetChecker::internetConnectBool) co_await rt::nextFrame();
    std::vector<rt::HttpHeader> headers{{"Content-Type", "application/json"}};
    auto request = runtime().http().send(rt::HttpMethod::Post, URL_BASE + REGISTER_GAMER, std::move(headers),
                                         registrationBody(UserDetails{deviceID}));
    // The local request keeps the answer available after the wait.
    co_await rt::until(*request);
    if (request->error().empty()) runtime().log().info("Successfull : " + request->text());
    else runtime().log().warning("Error Occurs : " + request->error());
}

rt::Routine JSONLoader::FetchJSONData() {
    if (!InternetChecker::internetConnectBool) co_await rt::nextFrame();
    auto request = runtime().http().send(rt::HttpMethod::Get, URL_BASE + jsonLink, {}, {});
    co_await rt::until(*request);
    if (!request->error().empty()) {
        runtime().log().warning("JSON Error : " + request->error());
        co_return;
    }
    // An answer that is not JSON at all counts as a failed download: the
    // version and the title screen stay as they were.
    std::optional<std::string> offered;
    if (!readConfiguration(request->text(), offered)) {
        runtime().log().warning("JSON Error : the configuration is not JSON");
        co_return;
    }
    // Valid JSON without a text cur_ver clears version, and VersionHelper then gets an empty
    // string: "1.2" is passed on as 1.2, but the number 2 is ignored.
    version = std::move(offered);
    runtime().log().info("data Json" + request->text());
    if (IntroController::_instance) IntroController::_instance->VersionHelper(version.value_or(""));
}
