#pragma once
// Message connections through the browser's WebSocket (emscripten's
// websocket.h). The browser calls back between frames, on the page's one
// thread; what it said is queued and handed to the connections in poll(), so
// that the game sees them change at the start of a frame, as on the desktop.
// A browser says nothing of why a connection could not open (no server, a
// refused handshake and an untrusted certificate look alike), so neither can
// the game here. A page opened over https reaches only wss:// servers.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/Socket.h"

namespace rt::web {

struct WebSocketOptions {
    int connectTimeoutMs = 10000;  // as the desktop's: a browser by itself waits far longer
    std::size_t maxMessageBytes = 64 * 1024;
};

class WebSocketClient : public Socket {
public:
    explicit WebSocketClient(WebSocketOptions options = {}) : options_(options) {}
    // Every connection still open is closed; the browser's callbacks for it go with it.
    ~WebSocketClient() override;
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // A URL that is no server's address, or that the browser refuses, fails at once.
    std::shared_ptr<SocketConnection> connect(const std::string& url) override;
    // Hands on what the browser said since the last poll, ends the openings
    // past their time limit and closes the connections the game let go of.
    void poll() override;
    bool busy() const override;

    // What a callback of the browser's queues for the next poll.
    enum class Said { Opened, Text, NotText, TooLarge, Closed };
    struct Event {
        int socket;
        Said said;
        std::string text;  // the message; for Closed, the server's reason
        int code = 0;      // for Closed, its close code
    };
    void queue(Event e) { events_.push_back(std::move(e)); }
    std::size_t maxMessageBytes() const { return options_.maxMessageBytes; }

    struct Link;  // one of the browser's sockets

private:
    WebSocketOptions options_;
    std::map<int, std::shared_ptr<Link>> links_;  // by the browser's socket id
    std::vector<Event> events_;
};

}  // namespace rt::web
