#pragma once
// Reachability as the browser knows it: navigator.onLine, and the kind of
// network where the browser says (navigator.connection.type). A page cannot
// send an ICMP echo, so a ping is a timed request instead: a HEAD to
// ADDRESS's root with the page's own scheme, in no-cors mode and never from
// the cache. Any answer counts, an opaque one too (it still came from the
// server); a network error is never an answer, and the asker's own time limit
// decides that the address is away.
#include <memory>
#include <vector>

#include "net/Reachability.h"

namespace rt::web {

class WebReachability : public Reachability {
public:
    WebReachability() = default;
    ~WebReachability() override;
    WebReachability(const WebReachability&) = delete;
    WebReachability& operator=(const WebReachability&) = delete;

    // Not reachable while the browser is offline; carrier data where it says the network is cellular, else a LAN.
    NetworkReachability internetReachability() override;
    // Starts a probe of host[:port]; an address that is not one is never answered.
    std::shared_ptr<Ping> ping(const std::string& address) override;
    // Marks the pings whose probe came back, and lets go of those their asker has let go.
    void poll() override;
    // True while some probe is out for a ping still wanted.
    bool busy() const override { return !pending_.empty(); }

private:
    struct Pending {
        std::weak_ptr<Ping> ping;
        int probe = 0;
    };
    std::vector<Pending> pending_;
};

}  // namespace rt::web
