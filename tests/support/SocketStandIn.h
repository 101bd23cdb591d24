#pragma once
// A message-connection service whose connections a test scripts: it sees the
// URL asked, opens or ends each connection when told, hands the game the
// server's messages and keeps what the game sent.
#include <memory>
#include <string>
#include <vector>

#include "net/Socket.h"

namespace ludo::testing {

class SocketStandIn : public rt::Socket {
public:
    class Connection : public rt::SocketConnection {
    public:
        std::string url;
        std::vector<std::string> sent;
        bool send(std::string text) override {
            if (!open()) return false;
            sent.push_back(std::move(text));
            return true;
        }
        void close() override { ended({}); }
        void accept() { opened(); }
        void push(std::string text) { arrived(std::move(text)); }
        void end(std::string why) { ended(std::move(why)); }
        // What the game sent since the last call.
        std::vector<std::string> takeSent() {
            std::vector<std::string> out(sent.begin() + long(taken_), sent.end());
            taken_ = sent.size();
            return out;
        }

    private:
        size_t taken_ = 0;
    };

    std::shared_ptr<rt::SocketConnection> connect(const std::string& url) override {
        auto c = std::make_shared<Connection>();
        c->url = url;
        connections.push_back(c);
        return c;
    }
    bool busy() const override {
        for (const auto& c : connections)
            if (!c->closed()) return true;
        return false;
    }
    Connection& last() { return *connections.back(); }

    std::vector<std::shared_ptr<Connection>> connections;
};

}  // namespace ludo::testing
