/*
 * Tells what kind of network link is up and pings IPv4 addresses without blocking the caller. The
 * constructor settles on one ping method, which open() uses to send and check() to read the
 * answer. ping() queues a socket for each request it could send, and poll() must be called
 * repeatedly to collect answers and close finished sockets. A queued ping is held weakly, so
 * dropping it cancels the wait.
 */
#include "system/SystemReachability.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace rt::system {

namespace {

bool startsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Mobile broadband modems name their links like this on Linux.
bool isCellular(const char* name) {
    return startsWith(name, "wwan") || startsWith(name, "wwp") || startsWith(name, "rmnet") || startsWith(name, "ppp");
}

// Whether the system permits such a socket is found by opening one and closing it again; nothing
// is sent.
bool canOpen(int type) {
    int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The Internet checksum: 16-bit big-endian words are summed, carries are folded back in and the
// result is inverted. An echo request with id 1 and sequence 1 sums to 0x0800 + 1 + 1 = 0x0802,
// giving 0xF7FD.
uint16_t checksum(const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2) sum += uint32_t(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (len & 1) sum += uint32_t(p[len - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(uint16_t(~sum));
}

}  // namespace

const char* SystemReachability::methodName(PingMethod m) {
    switch (m) {
        case PingMethod::IcmpDatagram: return "an ICMP echo over an unprivileged ICMP socket";
        case PingMethod::IcmpRaw: return "an ICMP echo over a raw socket";
        case PingMethod::TcpPort53: return "a TCP connection to port 53 (ICMP is not permitted here)";
    }
    return "";
}

bool SystemReachability::available(PingMethod m) {
    switch (m) {
        case PingMethod::IcmpDatagram: return canOpen(SOCK_DGRAM);
        case PingMethod::IcmpRaw: return canOpen(SOCK_RAW);
        case PingMethod::TcpPort53: return true;
    }
    return false;
}

// Without a given method, the first one permitted is taken, from the unprivileged ICMP socket down
// to TCP, which needs no special right. A given method is used without a test.
SystemReachability::SystemReachability(Log& log, std::optional<PingMethod> method) : log_(log) {
    if (method) method_ = *method;
    else if (canOpen(SOCK_DGRAM)) method_ = PingMethod::IcmpDatagram;
    else if (canOpen(SOCK_RAW)) method_ = PingMethod::IcmpRaw;
    else method_ = PingMethod::TcpPort53;
    // Keeps the low 16 bits of the process id, the width of the echo id field.
    identifier_ = uint16_t(::getpid());
    log_.info(std::string("connectivity: pinging with ") + methodName(method_));
}

// Pings still waiting own open sockets, which nothing else would close.
SystemReachability::~SystemReachability() {
    for (auto& p : pending_)
        if (p.fd >= 0) ::close(p.fd);
}

NetworkReachability SystemReachability::internetReachability() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool local = false, cellular = false;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null test must precede the look at its
        // family.
        if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        (isCellular(i->ifa_name) ? cellular : local) = true;
    }
    ::freeifaddrs(list);
    // A local link wins when both kinds are up. This looks at interfaces only and sends nothing,
    // so it does not prove that the internet answers.
    if (local) return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (cellular) return NetworkReachability::ReachableViaCarrierDataNetwork;
    return NetworkReachability::NotReachable;
}

// Returns a socket with the request under way, which the caller must close, or -1 with nothing
// left open.
int SystemReachability::open(const std::string& address, uint16_t sequence) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        log_.warning("connectivity: '" + address + "' is not an IPv4 address; nothing is pinged");
        return -1;
    }
    if (method_ == PingMethod::TcpPort53) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        to.sin_port = htons(53);
        // A non-blocking connect normally reports EINPROGRESS and finishes later. A refusal is
        // kept too, since it shows that a host is there.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS && errno != ECONNREFUSED) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    int fd = ::socket(AF_INET, (method_ == PingMethod::IcmpDatagram ? SOCK_DGRAM : SOCK_RAW) | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      IPPROTO_ICMP);
    if (fd < 0) return -1;
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.id = htons(identifier_);  // an ICMP socket puts its own id here
    echo.un.echo.sequence = htons(sequence);
    // Computed last, over the filled header with its checksum field still zero; a later change to
    // the header would make it wrong.
    echo.checksum = checksum(&echo, sizeof echo);
    if (::sendto(fd, &echo, sizeof echo, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<Ping> SystemReachability::ping(const std::string& address) {
    auto p = std::make_shared<Ping>(address);
    uint16_t seq = ++sequence_;
    int fd = open(address, seq);
    // Only a request that went out is queued, so entries start with a valid socket.
    if (fd >= 0) pending_.push_back({p, fd, seq});
    return p;  // one that could not be sent is never answered
}

SystemReachability::Outcome SystemReachability::check(Pending& p) {
    // A TCP connect that has finished, well or badly, makes the socket writable; an echo reply
    // makes it readable. The zero timeout keeps the check from blocking.
    pollfd w{p.fd, short(method_ == PingMethod::TcpPort53 ? POLLOUT : POLLIN), 0};
    if (::poll(&w, 1, 0) <= 0) return Outcome::Waiting;
    if (method_ == PingMethod::TcpPort53) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        // Accepted or refused, someone is there; any other error means no answer.
        return err == 0 || err == ECONNREFUSED ? Outcome::Answered : Outcome::Failed;
    }
    uint8_t buf[256];
    // Reads on past packets that are not this ping's reply, until one matches or nothing is left
    // to read.
    for (;;) {
        ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
        if (n <= 0) return Outcome::Waiting;
        const uint8_t* icmp = buf;
        size_t len = size_t(n);
        if (method_ == PingMethod::IcmpRaw) {  // a raw socket sees the IP header and every echo reply
            // The low four bits of the first byte give the IP header's length in 32-bit words:
            // 0x45 means 5 * 4 = 20 bytes to skip.
            size_t ihl = size_t(buf[0] & 0x0F) * 4;
            if (len < ihl + sizeof(icmphdr)) continue;
            icmp += ihl;
            len -= ihl;
        }
        if (len < sizeof(icmphdr)) continue;
        icmphdr h;
        std::memcpy(&h, icmp, sizeof h);
        // The sequence number tells this reply from a late one to another ping.
        if (h.type != ICMP_ECHOREPLY || ntohs(h.un.echo.sequence) != p.sequence) continue;
        // Compared for raw sockets only: with a datagram socket the kernel replaces the id, so it
        // need not equal identifier_.
        if (method_ == PingMethod::IcmpRaw && ntohs(h.un.echo.id) != identifier_) continue;
        return Outcome::Answered;
    }
}

void SystemReachability::poll() {
    for (auto& p : pending_) {
        auto ping = p.ping.lock();
        if (!ping) {  // its asker has let it go
            ::close(p.fd);
            p.fd = -1;
            continue;
        }
        // A failed check closes the socket without telling the ping. No time limit is kept here,
        // so an unanswered echo waits until its asker drops it.
        Outcome o = check(p);
        if (o == Outcome::Answered) ping->answer();
        if (o != Outcome::Waiting) {
            ::close(p.fd);
            p.fd = -1;
        }
    }
    // Finished entries were only marked with -1, because erasing them inside the loop would
    // invalidate its iterators.
    std::erase_if(pending_, [](const Pending& p) { return p.fd < 0; });
}

}  // namespace rt::system
