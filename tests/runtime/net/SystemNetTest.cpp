// The network probe and the device id of this machine, for real.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "system/SystemDeviceId.h"
#include "system/SystemReachability.h"

namespace {

using namespace std::chrono_literals;

// Pings this machine through the real network probe and reads its real device id. The tests drive
// the probe themselves: waitFor polls it about once a millisecond until the ping is done or the
// limit has passed, then tells whether an answer came. The limit is thus a ceiling for a ping that
// is answered, and the full waiting time for one that is not.
bool waitFor(rt::system::SystemReachability& net, const rt::Ping& ping, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!ping.isDone() && std::chrono::steady_clock::now() < end) {
        net.poll();
        std::this_thread::sleep_for(1ms);
    }
    return ping.isDone();
}

TEST(SystemReachabilityTest, ThisMachineAnswersAPingAndTheMethodIsLoggedOnce) {
    rt::Log log;
    rt::LogCapture lines(log);
    rt::system::SystemReachability net(log);
    auto ping = net.ping("127.0.0.1");
    EXPECT_TRUE(net.busy());
    EXPECT_TRUE(waitFor(net, *ping, 3000ms)) << rt::system::SystemReachability::methodName(net.method());
    net.poll();
    EXPECT_FALSE(net.busy());
    // A second ping gives the probe another chance to log its method; the count below must still
    // be one.
    net.ping("127.0.0.1");
    int said = 0;
    for (auto& l : lines.lines()) said += l.text.find("connectivity: pinging with") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST(SystemReachabilityTest, EveryMethodThisProcessMayUseGetsAnAnswerFromThisMachine) {
    using M = rt::system::PingMethod;
    int tried = 0;
    for (M m : {M::IcmpDatagram, M::IcmpRaw, M::TcpPort53}) {
        // A skipped method leaves tried as it was, so the check after the loop fails if none could
        // run.
        if (!rt::system::SystemReachability::available(m)) continue;
        ++tried;
        rt::Log log;
        rt::system::SystemReachability net(log, m);
        auto ping = net.ping("127.0.0.1");
        EXPECT_TRUE(waitFor(net, *ping, 3000ms)) << rt::system::SystemReachability::methodName(m);
    }
    EXPECT_GE(tried, 1);  // the TCP fallback is always there
}

TEST(SystemReachabilityTest, APingThatCannotBeSentIsNeverAnswered) {
    rt::Log log;
    rt::LogCapture lines(log);
    rt::system::SystemReachability net(log);
    auto ping = net.ping("not-an-address");
    EXPECT_FALSE(net.busy());
    EXPECT_FALSE(waitFor(net, *ping, 50ms));
    EXPECT_TRUE(lines.contains("'not-an-address' is not an IPv4 address"));
}

TEST(SystemReachabilityTest, APingLetGoOfIsDropped) {
    rt::Log log;
    rt::system::SystemReachability net(log);
    // The returned handle is a temporary, destroyed at the end of this statement and so before the
    // poll.
    net.ping("127.0.0.1");  // nobody keeps it
    net.poll();
    EXPECT_FALSE(net.busy());
}

TEST(SystemDeviceIdTest, TheIdIsStableAndNotTheMachineId) {
    rt::system::SystemDeviceId device;
    const std::string id = device.deviceUniqueIdentifier();
    if (id.empty()) GTEST_SKIP() << "this machine has no machine id";
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(device.deviceUniqueIdentifier(), id);
    // On Linux this file also holds 32 lower-case hex digits, so the format checks above could not
    // tell a copied machine id from a derived one.
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    machine >> raw;
    EXPECT_NE(id, raw);
}

}  // namespace
