/*
 * Turns the argument list into a CommandLine in one pass from left to right: an option that takes
 * a value consumes the next argument, which is checked and stored at once, and the first bad one
 * ends the reading with a Refuse. Rules that tie two options together wait until after the loop,
 * because options may come in any order. No file or socket is opened here, so a path is stored
 * without a look at whether it exists.
 */
#include "CommandLine.h"

namespace ludo::server {

namespace {

// "ADDR:PORT" with a numeric address and a port 0-65535 (0: any free one).
std::optional<boost::asio::ip::tcp::endpoint> readEndpoint(const std::string& text) {
    // The last colon is the split, so an IPv6 address keeps its own: "[::1]:8080" gives "[::1]"
    // and "8080".
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    // make_address() takes an IPv6 address without the brackets.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Digits only, because stoul would also accept a sign or leading spaces; five at most, so that
    // it cannot throw for overflow. "99999" still passes here and falls to the range check.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const unsigned long number = std::stoul(port);
    if (number > 65535) return std::nullopt;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host, ec);
    if (ec) return std::nullopt;
    return boost::asio::ip::tcp::endpoint(address, static_cast<unsigned short>(number));
}

// A whole number lo..hi, digits only.
std::optional<int> readCount(const std::string& text, int lo, int hi) {
    // Six digits hold the largest limit in use, 86400, and always fit an int, so stoi cannot
    // throw. Leading zeros are accepted: "0015" is 15.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int n = std::stoi(text);
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

// Starts from a fresh CommandLine, so a refusal carries none of the options read before the error.
CommandLine refuse(std::string why) {
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.error = std::move(why);
    return c;
}

}  // namespace

std::string CommandLine::usage() {
    return "Usage: ludo-server [--listen ADDR:PORT] [--web DIR] [--tls-cert FILE --tls-key FILE]\n"
           "                   [--turn-seconds N] [--away-seconds N] [--redis ADDR:PORT [--redis-password-file FILE]]\n"
           "The game's web server: its registration and configuration requests, the browser page's files,\n"
           "and online matches over a WebSocket at /play.\n"
           "  --listen ADDR:PORT  the address to listen on (default 127.0.0.1:8080; port 0: any free port)\n"
           "  --web DIR           serve the browser page from DIR (tools/build-web.sh makes it in build/web)\n"
           "  --tls-cert FILE     with --tls-key: serve HTTPS and wss:// instead, with this PEM certificate chain\n"
           "  --tls-key FILE      the certificate's PEM private key\n"
           "  --turn-seconds N    seconds a player has to roll and to pick a piece (default 15; 1-3600)\n"
           "  --away-seconds N    seconds a dropped player may take to come back (default 60; 1-86400)\n"
           "  --redis ADDR:PORT   share rooms with other ludo-server processes through this Redis (numeric\n"
           "                      address): a room outlives the process that ran it; without it, rooms live here\n"
           "  --redis-password-file FILE\n"
           "                      the Redis password, the file's first line\n"
           "  --help              this text\n"
           "  --version           the server's version\n";
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Reading goes on after --help and --version: a later bad option still refuses, and the
        // last of the two given wins.
        if (a == "--help") c.action = Action::Help;
        else if (a == "--version") c.action = Action::Version;
        else if (a == "--listen" || a == "--web" || a == "--tls-cert" || a == "--tls-key" || a == "--turn-seconds" ||
                 a == "--away-seconds" || a == "--redis" || a == "--redis-password-file") {
            if (i + 1 >= args.size()) return refuse(a + " needs a value");
            // Taken whatever it looks like, so "--web --help" names a folder called "--help". An
            // option given twice keeps its last value.
            const std::string& value = args[++i];
            if (a == "--web" || a == "--tls-cert" || a == "--tls-key" || a == "--redis-password-file") {
                if (value.empty()) return refuse(a + (a == "--web" ? " needs a folder" : " needs a file"));
                (a == "--web" ? c.webDir : a == "--tls-cert" ? c.tlsCertificate : a == "--tls-key" ? c.tlsKey : c.redisPasswordFile) = value;
            } else if (a == "--turn-seconds" || a == "--away-seconds") {
                const bool turn = a == "--turn-seconds";
                const auto n = readCount(value, 1, turn ? 3600 : 86400);
                if (!n) return refuse(a + " takes whole seconds, " + (turn ? "1-3600" : "1-86400") + ", not '" + value + "'");
                (turn ? c.turnSeconds : c.awaySeconds) = *n;
            } else if (auto endpoint = readEndpoint(value); endpoint && (a == "--listen" || endpoint->port() != 0)) {
                (a == "--listen" ? c.listen : c.redis.emplace()) = *endpoint;
            } else {
                // A Redis port of 0 ends up here although it parsed: it means "any free port",
                // which makes sense for listening but not for connecting.
                return refuse(a + (a == "--listen" ? " takes ADDR:PORT (a numeric address, a port 0-65535), not '"
                                                   : " takes ADDR:PORT (a numeric address, a port 1-65535), not '") +
                              value + "'");
            }
        } else {
            return refuse("unknown option '" + a + "' (see --help)");
        }
    }
    // Checked only when serving, so --help and --version still answer when half of the pair is
    // absent.
    if (c.action == Action::Serve && c.tlsCertificate.has_value() != c.tlsKey.has_value())
        return refuse("--tls-cert and --tls-key go together");
    if (c.action == Action::Serve && c.redisPasswordFile && !c.redis) return refuse("--redis-password-file needs --redis");
    return c;
}

}  // namespace ludo::server
