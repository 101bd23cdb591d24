#include "net/Socket.h"

namespace rt {

namespace {

class NoConnection : public SocketConnection {
public:
    bool send(std::string) override { return false; }
    void close() override { ended({}); }
};

}  // namespace

std::shared_ptr<SocketConnection> Socket::connect(const std::string&) {
    auto connection = std::make_shared<NoConnection>();
    connection->ended("this run does not go online");
    return connection;
}

}  // namespace rt
