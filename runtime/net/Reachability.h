#pragma once
// Whether a network is up, and an echo to an address that can be polled for
// its answer. The default sees no network and its pings are never answered.
#include <memory>
#include <string>

#include "core/Routine.h"

namespace rt {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// One echo request; done once the address has answered.
class Ping : public AsyncOperation {
public:
    explicit Ping(std::string address) : address_(std::move(address)) {}
    bool isDone() const override { return answered_; }
    const std::string& address() const { return address_; }
    // Provider side: the answer came.
    void answer() { answered_ = true; }

private:
    std::string address_;
    bool answered_ = false;
};

class Reachability {
public:
    virtual ~Reachability() = default;
    // How the device reaches a network right now.
    virtual NetworkReachability internetReachability() { return NetworkReachability::NotReachable; }
    // Sends one echo to an IPv4 address in dotted form (a browser's, to host[:port]); the answer arrives during later polls.
    virtual std::shared_ptr<Ping> ping(const std::string& address) { return std::make_shared<Ping>(address); }
    // Looks for answers; the runtime calls it at the start of every frame.
    virtual void poll() {}
    // True while some ping waits for its answer.
    virtual bool busy() const { return false; }
};

}  // namespace rt
