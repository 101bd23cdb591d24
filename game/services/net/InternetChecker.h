#pragma once
// The connectivity watch: every five seconds, if a network is up, one ping;
// an answer within five seconds means online. Until a probe has answered the
// game counts as offline, and the buttons that need a connection do nothing.
#include <memory>
#include <string>

#include "net/Reachability.h"
#include "scene/Component.h"

class InternetChecker : public rt::Component {
public:
    static inline bool internetConnectBool = false;
    static constexpr float waitingTime = 5.0f;  // how long a ping may stay unanswered
    static constexpr double kCycle = 5.0;       // seconds between probes

    std::string pingAddress;  // from the settings when left empty

    void awake() override;
    void start() override;
    void update() override;
    double nextEventIn() const override;

    // One probe; schedules the next one first, so the cycle never stops.
    void InternetCheck();
    void InternetAvailable() { setConnected(true); }
    void InternetIsNotAvailable() { setConnected(false); }
    bool probing() const { return ping != nullptr; }

private:
    // Says so in the log when the verdict changes (a run starts offline), so
    // that a player's report, or a test, can tell when the game lost the network.
    void setConnected(bool online);
    std::shared_ptr<rt::Ping> ping;
    double pingStartTime = 0;
};
