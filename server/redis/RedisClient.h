#pragma once
// A Redis client on the caller's io_context, through hiredis's asynchronous
// API: nothing here blocks the server's one thread. It connects by itself and
// connects again after every loss, every `retry`, for as long as it lives.
// Commands are sent only while connected: a command asked for while Redis is
// away fails at once (the caller knows better than a queue what to do
// meanwhile), and one in flight when the connection drops fails too. A second
// connection carries the subscriptions, which are made again after a loss.
// Every callback runs from the io_context, never inside the call that asked.
#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::server::redis {

struct Reply {
    enum class Type : uint8_t { Nil, Integer, String, Status, Error, Array };
    Type type = Type::Nil;
    long long integer = 0;
    std::string text;  // a String's bytes, a Status's or an Error's words ("disconnected" when the link went)
    std::vector<Reply> elements;

    bool ok() const { return type != Type::Error; }
    bool nil() const { return type == Type::Nil; }
};

// A Lua script, sent by its SHA-1 and loaded again when Redis answers NOSCRIPT
// (a Redis that restarted has forgotten it).
class Script {
public:
    explicit Script(std::string source);
    const std::string& source() const { return source_; }
    const std::string& sha1() const { return sha1_; }

private:
    std::string source_, sha1_;
};

struct Options {
    // A numeric address: a name would be looked up, which blocks, so the
    // client never connects to one (the caller checks).
    std::string host = "127.0.0.1";
    uint16_t port = 6379;
    std::string password;  // sent with AUTH on every connection when not empty
    std::chrono::milliseconds retry{250};
    std::chrono::milliseconds connectTimeout{1000};
    // Commands asked for within this time of the first go out in one write
    // (zero: each handler's at once). Redis's time goes mostly to reading and
    // writing its sockets: many small writes cost it far more than their commands.
    std::chrono::microseconds gather{0};
};

class RedisClient {
public:
    using Done = std::function<void(const Reply&)>;

    RedisClient(boost::asio::io_context& io, Options options);
    // Closes both connections; callbacks still waiting are not called.
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    // Starts connecting; returns at once.
    void start();
    // Whether the command connection is up (and authenticated).
    bool connected() const;
    // Called each time the command connection comes up: the first time and after every loss.
    void onUp(std::function<void()> f);
    // Called each time the command connection is lost.
    void onDown(std::function<void()> f);

    // One command, every argument binary-safe. `done` (may be empty) gets
    // Redis's reply, or an Error "disconnected" when the connection is down
    // or goes before the reply. Replies come in the order the commands went.
    // The (un)subscribe commands, MONITOR, HELLO and RESET get an Error
    // without being sent: they would change what the connection speaks.
    void command(std::vector<std::string> args, Done done = {});
    // EVALSHA of the script with its keys and arguments, EVAL'd once when Redis does not know it
    // (and on each connection's first run of it, so that a Redis that restarted learns it in order).
    void script(const Script& s, std::vector<std::string> keys, std::vector<std::string> args, Done done = {});

    // Messages published on `channel` from now on, in order, for as long as
    // this client lives; subscribed again after each loss (what was published
    // meanwhile is gone: pub/sub keeps nothing).
    void subscribe(std::string channel, std::function<void(std::string_view message)> f);

    // Commands sent and replies pending, for the metrics.
    std::size_t pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::server::redis
