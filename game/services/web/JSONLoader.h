#pragma once
// Registration with the game's web server and its remote configuration.
// At start it sends the device's id once and fetches the configuration once;
// both answers are only logged, except the configuration's "cur_ver", which
// the title screen compares with the app's own version.
#include <optional>
#include <string>

#include "core/Routine.h"
#include "scene/Component.h"

class JSONLoader : public rt::Component {
public:
    // The registration body.
    struct UserDetails {
        std::string uid;
    };

    static inline JSONLoader* _instance = nullptr;
    static constexpr const char* kNoDeviceId = "123456789";

    std::string deviceID;
    std::string URL_BASE;
    std::string REGISTER_GAMER;
    std::string jsonLink;
    // "cur_ver" of the last configuration read; none until then (or when it had none).
    std::optional<std::string> version;
    // Reads the configuration's text: false when it is not JSON; else `version`
    // is its "cur_ver" text, if it has one.
    static bool readConfiguration(const std::string& text, std::optional<std::string>& version);

    void start() override;
    void onDestroy() override;

    rt::Routine SendPlayerInfo();
    rt::Routine FetchJSONData();

    // The registration body for `details`: compact JSON, one member.
    static std::string registrationBody(const UserDetails& details);
};
