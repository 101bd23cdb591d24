#pragma once
// Reachability from the system's network interfaces, and pings.
//
// A ping is an ICMP echo where the process may send one: an unprivileged
// ICMP socket (net.ipv4.ping_group_range), else a raw socket. Where neither
// is allowed, as for ordinary users on Debian, it is a TCP connection
// attempt to port 53 of the same address, and an accepted or refused
// connection counts as the answer. Which of the three is used is logged once.
#include <memory>
#include <optional>
#include <vector>

#include "core/Log.h"
#include "net/Reachability.h"

namespace rt::system {

enum class PingMethod { IcmpDatagram, IcmpRaw, TcpPort53 };

class SystemReachability : public Reachability {
public:
    // `method`: the way to ping (for tests); by default the first this process may use.
    explicit SystemReachability(Log& log, std::optional<PingMethod> method = {});
    ~SystemReachability() override;
    SystemReachability(const SystemReachability&) = delete;
    SystemReachability& operator=(const SystemReachability&) = delete;

    NetworkReachability internetReachability() override;
    std::shared_ptr<Ping> ping(const std::string& address) override;
    void poll() override;
    bool busy() const override { return !pending_.empty(); }

    PingMethod method() const { return method_; }
    static const char* methodName(PingMethod m);
    // Whether this process may ping that way.
    static bool available(PingMethod m);

private:
    struct Pending {
        std::weak_ptr<Ping> ping;
        int fd = -1;
        uint16_t sequence = 0;
    };
    enum class Outcome { Waiting, Answered, Failed };
    Outcome check(Pending& p);
    int open(const std::string& address, uint16_t sequence);

    Log& log_;
    PingMethod method_ = PingMethod::TcpPort53;
    uint16_t identifier_ = 0, sequence_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace rt::system
