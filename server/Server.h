#pragma once
// The game's web server: accepts connections on one address and answers each
// request through RequestHandler, and takes WebSocket upgrades at /play to
// the rooms of online play, all on the caller's io_context; over TLS when it
// has a certificate, the same way.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Metrics.h"
#include "RequestHandler.h"
#include "RoomDirectory.h"

namespace ludo::server {

struct ServerSettings {
    boost::asio::ip::tcp::endpoint listen{boost::asio::ip::make_address("127.0.0.1"), 8080};
    std::optional<std::filesystem::path> webDir;
    std::string version;
    // How long a request may take to arrive, and a kept-alive connection may
    // stay idle: a slow client must not hold a connection forever.
    std::chrono::milliseconds readTimeout{10000};
    // How long an answer may take to go out (a whole game data file to a slow phone).
    std::chrono::milliseconds writeTimeout{120000};
    std::size_t maxRegistrations = 100000;
    // HTTPS and wss:// with it (Server::tls makes one); plain HTTP and ws:// without.
    std::shared_ptr<boost::asio::ssl::context> tls;
    DirectorySettings rooms;
    // Rooms shared with other processes through Redis; here alone without.
    std::optional<StoreSettings> shared;
    // How often the rooms' deadlines are looked at.
    std::chrono::milliseconds tick{50};
};

class Server {
public:
    // Listens at once (a system_error if the address is taken); serves once `io` runs.
    Server(boost::asio::io_context& io, const ServerSettings& settings);
    // A TLS context with the certificate chain and the private key of these
    // PEM files; none, with `error` saying why, when they cannot be used.
    static std::shared_ptr<boost::asio::ssl::context> tls(const std::filesystem::path& certificate,
                                                          const std::filesystem::path& key, std::string& error);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The address listened on, with the real port when 0 was asked.
    boost::asio::ip::tcp::endpoint endpoint() const;
    // Stops accepting; connections already open end on their own timeouts.
    void stop();
    // The ids registered so far.
    const Registrations& registrations() const { return handler_->registrations(); }

    // The rooms of online play.
    const RoomDirectory& rooms() const { return *rooms_; }

private:
    void accept();
    void tick();
    void countRooms();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    ServerSettings settings_;
    // Shared with the connections, which may outlive the server until the io_context goes.
    std::shared_ptr<RequestHandler> handler_;
    std::shared_ptr<RoomDirectory> rooms_;
    std::shared_ptr<Metrics> metrics_;
    std::shared_ptr<struct PlayMeter> meter_;
    std::function<void(Time)> carry_;  // the rooms' counts into the metrics
    boost::asio::steady_timer ticker_;
};

}  // namespace ludo::server
