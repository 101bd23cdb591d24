// ludo-server: the game's web server, on one io_context run on this thread.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CommandLine.h"
#include "Server.h"

// Turns the parsed command line into ServerSettings, builds the Server from them and runs the loop
// until SIGINT or SIGTERM. Options are checked before the server is built, so a bad folder,
// certificate or password file ends the program with a message. The exit code tells the outcomes
// apart: 2 for refused options, 1 for an exception while the server is built or runs, 0 otherwise.
int main(int argc, char** argv) {
    using ludo::server::CommandLine;
    const CommandLine line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case CommandLine::Action::Refuse:
        std::cerr << "ludo-server: " << line.error << "\n";
        return 2;
    case CommandLine::Action::Help:
        std::cout << CommandLine::usage();
        return 0;
    case CommandLine::Action::Version:
        std::cout << "ludo-server " << LUDO_SERVER_VERSION << "\n";
        return 0;
    case CommandLine::Action::Serve:
        break;
    }
    std::error_code ec;
    // With `ec` given, a missing or unreadable path makes this false instead of throwing, which
    // matters here outside the try block.
    if (line.webDir && !std::filesystem::is_directory(*line.webDir, ec)) {
        std::cerr << "ludo-server: --web " << line.webDir->string() << " is not a folder\n";
        return 2;
    }

    boost::asio::io_context io;
    ludo::server::ServerSettings settings;
    settings.listen = line.listen;
    settings.webDir = line.webDir;
    settings.version = LUDO_SERVER_VERSION;
    settings.rooms.room.turn = std::chrono::seconds(line.turnSeconds);
    settings.rooms.room.away = std::chrono::seconds(line.awaySeconds);
    if (line.tlsCertificate) {
        std::string error;
        settings.tls = ludo::server::Server::tls(*line.tlsCertificate, *line.tlsKey, error);
        if (!settings.tls) {
            std::cerr << "ludo-server: " << error << "\n";
            return 2;
        }
    }
    if (line.redis) {
        ludo::server::StoreSettings shared;
        // RedisClient accepts only numeric hosts and would keep retrying on a name; an address
        // printed as text is always a number.
        shared.redis.host = line.redis->address().to_string();
        shared.redis.port = line.redis->port();
        // Five milliseconds' commands in one write: Redis wakes far less often,
        // and its load at 1,500 rooms falls from 12.5% of a core to 7.4%.
        shared.redis.gather = std::chrono::milliseconds(5);
        if (line.redisPasswordFile) {
            std::ifstream in(*line.redisPasswordFile);
            // Only the first line counts, without its newline: "abc\n" gives "abc". An empty one
            // is refused because RedisClient takes an empty password to mean that no AUTH is sent.
            if (!in || !std::getline(in, shared.redis.password) || shared.redis.password.empty()) {
                std::cerr << "ludo-server: --redis-password-file " << line.redisPasswordFile->string()
                          << " cannot be read, or its first line is empty\n";
                return 2;
            }
        }
        settings.shared = shared;
    }
    try {
        // `io` is declared outside the try block, so it outlives both the server and the signal
        // set that use it.
        ludo::server::Server server(io, settings);
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        // The handler holds `server` by reference, so it must run only while this block is alive;
        // `io.run()` below is what calls it.
        signals.async_wait([&](const boost::system::error_code&, int) {
            server.stop();
            // Kept-alive connections would otherwise hold the loop until their timeouts.
            io.stop();
        });
        const auto at = server.endpoint();
        // One flushed line, so that a script or a test can read the real port.
        std::cout << "ludo-server: listening on " << at.address().to_string() << ":" << at.port()
                  << (settings.tls ? " (https, wss)" : " (http, ws)");
        if (line.redis)
            std::cout << ", rooms shared through Redis at " << line.redis->address().to_string() << ":" << line.redis->port();
        std::cout << std::endl;
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "ludo-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
