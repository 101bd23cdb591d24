#pragma once
// The outside world of a real run: the web client, the message connections
// to the game's server, the network probe, the device id and the house ads,
// lent to the runtime beside what the back end brings. Autoplay and tests
// leave them out and keep the runtime's do-nothing defaults, so that no
// simulation talks to a network.
#include <memory>

#include "ads/HouseAdNetwork.h"
#include "core/Runtime.h"

class Providers {
public:
    // `online`: the web client, the message connections, the probe and the device id of this machine.
    Providers(rt::Log& log, bool online);
    ~Providers();
    // The back end's services with these added.
    rt::Services with(rt::Services backend) const;
    // Points the house ads at the store page and the content of the runtime made with with().
    void attach(rt::Runtime& runtime);

private:
    std::unique_ptr<rt::Http> http_;
    std::unique_ptr<rt::Socket> socket_;
    std::unique_ptr<rt::Reachability> reachability_;
    std::unique_ptr<rt::DeviceId> deviceId_;
    std::unique_ptr<rt::ads::HouseAdNetwork> ads_;
};
