#pragma once
// Message connections over Boost.Beast's WebSocket client on Asio: ws:// in
// the clear, wss:// through OpenSSL, the server's certificate checked against
// the system's trust store (SSL_CERT_FILE and SSL_CERT_DIR choose another)
// and against the server's name. One io_context of the provider's own, moved
// along only by poll(), which never waits: no thread of ours. Asio looks host
// names up on a thread inside the library, whose answers poll() takes.
#include <chrono>
#include <cstddef>
#include <memory>

#include "core/Log.h"
#include "net/Socket.h"

namespace rt::beast {

struct BeastSocketOptions {
    // From the name looked up to the WebSocket open: a phone's first
    // connection on a slow network fits well inside.
    std::chrono::milliseconds connectTimeout{10000};
    // Silence from an open connection's server: half of it and a ping goes
    // out, all of it and the connection counts as lost (a phone that left its
    // network, a server gone without a word).
    std::chrono::milliseconds idleTimeout{30000};
    // The largest message taken from the server; a larger one ends the connection.
    std::size_t maxMessageBytes = 64 * 1024;
};

class BeastSocket : public Socket {
public:
    explicit BeastSocket(Log& log, BeastSocketOptions options = {});
    // Connections still open end at once, without their closing handshake:
    // nothing here waits. Their handles say the game closed them.
    ~BeastSocket() override;
    BeastSocket(const BeastSocket&) = delete;
    BeastSocket& operator=(const BeastSocket&) = delete;

    // A URL that is no server's address fails at once.
    std::shared_ptr<SocketConnection> connect(const std::string& url) override;
    // Runs whatever Asio has ready, without waiting; closes the connections
    // the game let go of.
    void poll() override;
    // Also while a closing handshake is still under way: it needs polls to finish.
    bool busy() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::beast
