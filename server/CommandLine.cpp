#include "CommandLine.h"

namespace ludo::server {

namespace {

// "ADDR:PORT" with a numeric address and a port 0-65535 (0: any free one).
std::optional<boost::asio::ip::tcp::endpoint> readEndpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const unsigned long number = std::stoul(port);
    if (number > 65535) return std::nullopt;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host, ec);
    if (ec) return std::nullopt;
    return boost::asio::ip::tcp::endpoint(address, static_cast<unsigned short>(number));
}

CommandLine refuse(std::string why) {
    CommandLine c;
    c.action = CommandLine::Action::Refuse;
    c.error = std::move(why);
    return c;
}

}  // namespace

std::string CommandLine::usage() {
    return "Usage: ludo-server [--listen ADDR:PORT] [--web DIR]\n"
           "The game's web server: its registration and configuration requests, and the browser page's files.\n"
           "  --listen ADDR:PORT  the address to listen on (default 127.0.0.1:8080; port 0: any free port)\n"
           "  --web DIR           serve the browser page from DIR (tools/build-web.sh makes it in build/web)\n"
           "  --help              this text\n"
           "  --version           the server's version\n";
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") c.action = Action::Help;
        else if (a == "--version") c.action = Action::Version;
        else if (a == "--listen" || a == "--web") {
            if (i + 1 >= args.size()) return refuse(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--web") {
                if (value.empty()) return refuse("--web needs a folder");
                c.webDir = value;
            } else if (auto endpoint = readEndpoint(value)) {
                c.listen = *endpoint;
            } else {
                return refuse("--listen takes ADDR:PORT (a numeric address, a port 0-65535), not '" + value + "'");
            }
        } else {
            return refuse("unknown option '" + a + "' (see --help)");
        }
    }
    return c;
}

}  // namespace ludo::server
