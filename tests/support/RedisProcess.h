#pragma once
// A redis-server of the test's own: on 127.0.0.1 at a port the system picks,
// in a temporary folder, keeping nothing on disk; stopped with the object,
// however the test ended.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ludo::testing {

class RedisProcess {
public:
    // Started and answering PING within about 5 s, or the test fails loudly
    // (an exception). With a password, it asks every client for it.
    explicit RedisProcess(std::string password = {});
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    uint16_t port() const { return port_; }
    // SIGTERM, and waits for the end; the port stays this object's for start().
    void stop();
    // SIGKILL, and waits for the end.
    void kill();
    // Again on the same port, empty.
    void start();
    bool running() const { return pid_ > 0; }

    // One command through a short blocking connection, its reply as text:
    // integers in decimal, nil as "(nil)", an array's elements joined by '\n',
    // an error as "ERR:" and Redis's words. Throws when Redis cannot be reached.
    std::string cli(const std::vector<std::string>& args) const;

private:
    bool launch();  // false when it did not come up (its port taken, say)
    void end(int signal);

    std::string password_;
    std::string dir_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace ludo::testing
