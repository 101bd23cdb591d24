/*
 * Takes WebSocket URLs apart for the providers, and supplies the default provider, whose
 * connections are closed before the caller gets them. The parser goes through characters, scheme,
 * host and port in turn, and returns at the first fault with a message that quotes the URL. It
 * writes the scheme's flag early, so `out` is complete only when the returned string is empty.
 */
#include "net/Socket.h"

namespace rt {

namespace {

class NoConnection : public SocketConnection {
public:
    bool send(std::string) override { return false; }
    // ended() ignores a connection that is already closed, so the reason given by connect()
    // survives this call.
    void close() override { ended({}); }
};

bool nameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool addressCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

std::string SocketUrl::where() const {
    // The host is stored without brackets, so a colon marks IPv6: "::1" with port 80 reads
    // "[::1]:80".
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string parseSocketUrl(const std::string& url, SocketUrl& out) {
    const std::string said = "the server address \"" + url + "\" ";
    // A browser takes these as they are written; only printable ASCII is
    // certain to mean the same to every client and server.
    for (char c : url)
        if (c <= ' ' || c > '~') return said + "holds a space or a character no address holds";
    std::string lower;
    for (size_t i = 0; i < url.size() && i < 6; ++i) lower += char(url[i] >= 'A' && url[i] <= 'Z' ? url[i] + 32 : url[i]);
    size_t at;
    if (lower.rfind("wss://", 0) == 0) {
        out.secure = true;
        at = 6;
    } else if (lower.rfind("ws://", 0) == 0) {
        out.secure = false;
        at = 5;
    } else {
        return said + "does not start with ws:// or wss://";
    }
    if (url.find('#') != std::string::npos) return said + "has a #fragment, which a WebSocket address cannot have";
    const size_t end = url.find_first_of("/?", at);
    const std::string authority = url.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (authority.find('@') != std::string::npos) return said + "names a user, which the game never sends";

    std::string host, port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return said + "has a [ without its ]";
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!addressCharacter(c)) return said + "has something other than an IPv6 address in [ ]";
        if (host.find(':') == std::string::npos) return said + "has something other than an IPv6 address in [ ]";
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return said + "has something after its [address] that is not a port";
        if (!rest.empty()) port = rest.substr(1);
        // The "-" fails the digit check below; an empty port would pass for one not given and get
        // the default.
        if (rest == ":") port = "-";  // a colon with no port after it
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.size() > colon + 1 ? authority.substr(colon + 1) : "-";
        for (char c : host)
            if (!nameCharacter(c)) return said + "has a host name with a character no name holds";
        if (!host.empty() && (host.front() == '.' || host.front() == '-' || host.find("..") != std::string::npos))
            return said + "has a host name with a character no name holds";
    }
    if (host.empty()) return said + "names no host";

    out.port = out.secure ? 443 : 80;
    if (!port.empty()) {
        unsigned long n = 0;
        // At most five digits keep n within 99999, so it cannot overflow before the range check;
        // "00080" passes as 80.
        bool digits = port.size() <= 5;
        for (char c : port) {
            if (c < '0' || c > '9') digits = false;
            else n = n * 10 + unsigned(c - '0');
        }
        if (!digits || n < 1 || n > 65535) return said + "has a port that is not a number from 1 to 65535";
        out.port = uint16_t(n);
    }
    out.host = host;
    out.target = end == std::string::npos ? "/" : url.substr(end);
    // A query straight after the host still needs a path: "?x=1" becomes "/?x=1".
    if (out.target[0] == '?') out.target = "/" + out.target;
    return {};
}

std::shared_ptr<SocketConnection> Socket::connect(const std::string&) {
    auto connection = std::make_shared<NoConnection>();
    connection->ended("this run does not go online");
    return connection;
}

}  // namespace rt
