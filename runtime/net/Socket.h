#pragma once
// Message connections to a server (a WebSocket): open one, send text
// messages, take the ones that arrived in order during polls. The default
// provider opens nothing: every connection fails at once, so a build without
// a network stack still runs, and an online match says it cannot connect.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace rt {

enum class SocketState { Connecting, Open, Closed };

// One connection; messages are whole text frames, in the order sent.
class SocketConnection {
public:
    virtual ~SocketConnection() = default;
    SocketState state() const { return state_; }
    bool open() const { return state_ == SocketState::Open; }
    bool closed() const { return state_ == SocketState::Closed; }
    // Queues one message to go out; false (and nothing sent) unless open.
    virtual bool send(std::string text) = 0;
    // Closes from our side; no message arrives afterwards.
    virtual void close() = 0;
    // The next message that arrived, oldest first; false when none waits.
    bool receive(std::string& text) {
        if (inbox_.empty()) return false;
        text = std::move(inbox_.front());
        inbox_.pop_front();
        return true;
    }
    // Why the connection failed or ended, for the player; empty while it is
    // open or after our own close().
    const std::string& error() const { return error_; }

    // Provider side.
    void opened() { if (state_ == SocketState::Connecting) state_ = SocketState::Open; }
    void arrived(std::string text) { if (state_ == SocketState::Open) inbox_.push_back(std::move(text)); }
    void ended(std::string why) {
        if (state_ == SocketState::Closed) return;
        state_ = SocketState::Closed;
        error_ = std::move(why);
    }

private:
    SocketState state_ = SocketState::Connecting;
    std::deque<std::string> inbox_;
    std::string error_;
};

// A ws:// or wss:// URL taken apart, for the providers: both check an
// address the same way, and refuse at once what no server could be.
struct SocketUrl {
    bool secure = false;  // wss://
    std::string host;     // a name or an address; an IPv6 one without its brackets
    uint16_t port = 0;    // 80 or 443 when the URL gives none
    std::string target;   // the path and query, from its "/"
    // host:port as a player reads it in a message (an IPv6 address in brackets).
    std::string where() const;
};
// Takes `url` apart into `out`; the reason it is no server's address, for
// the player, or empty when it is one.
std::string parseSocketUrl(const std::string& url, SocketUrl& out);

class Socket {
public:
    virtual ~Socket() = default;
    // Starts a connection to a ws:// or wss:// URL; it opens (or fails) during later polls.
    virtual std::shared_ptr<SocketConnection> connect(const std::string& url);
    // Moves connections along; the runtime calls it at the start of every frame.
    virtual void poll() {}
    // True while a connection is connecting or open: its messages may come at any time.
    virtual bool busy() const { return false; }
};

}  // namespace rt
