#pragma once
// ludo-server's command line, read apart from running it.
#include <boost/asio/ip/tcp.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ludo::server {

class CommandLine {
public:
    enum class Action { Serve, Help, Version, Refuse };

    // Reads the arguments after the program's name; a refusal says why in `error`.
    static CommandLine parse(const std::vector<std::string>& args);
    // The --help text.
    static std::string usage();

    Action action = Action::Serve;
    boost::asio::ip::tcp::endpoint listen{boost::asio::ip::make_address("127.0.0.1"), 8080};
    std::optional<std::filesystem::path> webDir;
    // Both or neither: HTTPS and wss:// on the listen address.
    std::optional<std::filesystem::path> tlsCertificate, tlsKey;
    int turnSeconds = 15;   // to roll, and to pick a piece
    int awaySeconds = 60;   // a dropped player may come back within it
    // Rooms shared with other processes through the Redis at this address.
    std::optional<boost::asio::ip::tcp::endpoint> redis;
    // Its password, read from a file: never on a command line, which every user can see.
    std::optional<std::filesystem::path> redisPasswordFile;
    std::string error;
};

}  // namespace ludo::server
