/*
 * The browser's socket callbacks only queue events tagged with the socket's id; poll() takes the
 * queue and applies each event to the matching Link, so the game hears of them on its main loop.
 * connect() makes the pair: links_ owns the Link, the caller owns the Handle, and each refers to
 * the other weakly, so either may go first. A live link ends through Link::shut(), which only
 * marks it gone; poll() erases it afterwards.
 */
#include "WebSocketClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <utility>

#include "Net.h"

namespace rt::web {

namespace {

class Handle;

}  // namespace

struct WebSocketClient::Link {
    int id = 0;
    std::string where;  // host:port, for the player
    double started = 0;  // ms of the page's wall clock
    bool opened = false, gone = false;
    std::weak_ptr<Handle> handle;

    // The browser's socket closed and let go of: its callbacks are dropped,
    // so nothing more is queued for it. A browser takes no close code but
    // 1000 and its own range, so every close from here says 1000.
    void shut() {
        // Several paths can end the same link, so the flag makes sure the browser's socket is
        // closed and deleted once.
        if (gone) return;
        gone = true;
        emscripten_websocket_close(id, 1000, "");
        emscripten_websocket_delete(id);
    }
};

namespace {

class Handle final : public SocketConnection {
public:
    bool send(std::string text) override {
        if (!open()) return false;
        // Null once poll() has erased the link or the client is destroyed; a handle may outlive
        // both, and send() then returns false.
        const auto link = link_.lock();
        // The browser's send takes a C string: a message with a NUL in it would go cut short.
        if (!link || link->gone || text.find('\0') != std::string::npos) return false;
        return emscripten_websocket_send_utf8_text(link->id, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    void close() override {
        if (closed()) return;
        ended({});
        // The entry stays in links_ until poll() erases it, so closing a handle cannot invalidate
        // an iterator poll() is using.
        if (const auto link = link_.lock()) link->shut();
    }
    std::weak_ptr<WebSocketClient::Link> link_;
};

// The pointer is the client itself, as connect() registered it, so the client must not go away
// while a socket can still call back; its destructor shuts the live ones.
WebSocketClient& client(void* user) { return *static_cast<WebSocketClient*>(user); }

EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent* e, void* user) {
    client(user).queue({e->socket, WebSocketClient::Said::Opened, {}});
    return EM_TRUE;
}

EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    WebSocketClient& c = client(user);
    if (!e->isText) {
        c.queue({e->socket, WebSocketClient::Said::NotText, {}});
        return EM_TRUE;
    }
    // A text message comes with a NUL after it, counted in numBytes.
    const std::size_t length = e->numBytes > 0 ? e->numBytes - 1 : 0;
    // With numBytes 6 the length is 5. A message exactly at the limit passes; a larger one is
    // reported without its text being copied.
    if (length > c.maxMessageBytes()) c.queue({e->socket, WebSocketClient::Said::TooLarge, {}});
    else c.queue({e->socket, WebSocketClient::Said::Text, std::string(reinterpret_cast<const char*>(e->data), length)});
    return EM_TRUE;
}

EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    client(user).queue({e->socket, WebSocketClient::Said::Closed, std::string(e->reason), e->code});
    return EM_TRUE;
}

// 65536 reads "64 KiB", while 1500 reads "1500 bytes".
std::string bytes(std::size_t n) { return n % 1024 == 0 ? std::to_string(n / 1024) + " KiB" : std::to_string(n) + " bytes"; }

bool pageIsSecure() {
    char origin[512];
    const int n = ludo_web_origin(origin, sizeof origin);
    // The length is tested first, so the six characters are looked at only when the origin is
    // longer than that; a shorter result counts as not secure.
    return n > 6 && std::string(origin, 6) == "https:";
}

}  // namespace

WebSocketClient::~WebSocketClient() {
    for (auto& [id, link] : links_) {
        // A gone link has already told its handle why, or had no handle left to tell.
        if (link->gone) continue;
        if (const auto handle = link->handle.lock()) handle->ended("the game closed the connection");
        link->shut();
    }
}

std::shared_ptr<SocketConnection> WebSocketClient::connect(const std::string& url) {
    auto handle = std::make_shared<Handle>();
    SocketUrl parsed;
    // A connection that cannot start still returns a handle, already ended with the reason, so the
    // caller meets this failure as it would a later one and never gets null.
    if (std::string problem = parseSocketUrl(url, parsed); !problem.empty()) {
        handle->ended(std::move(problem));
        return handle;
    }
    // The browser would refuse it, and would say so by throwing through the game.
    if (!parsed.secure && pageIsSecure()) {
        handle->ended("a page opened over https reaches only wss:// servers, not " + url);
        return handle;
    }
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const int id = ludo_web_socket_new(&attributes);
    if (id <= 0) {
        handle->ended("this browser will not open a connection to " + parsed.where());
        return handle;
    }
    emscripten_websocket_set_onopen_callback(id, this, onOpen);
    emscripten_websocket_set_onmessage_callback(id, this, onMessage);
    emscripten_websocket_set_onclose_callback(id, this, onClose);
    auto link = std::make_shared<Link>();
    link->id = id;
    link->where = parsed.where();
    link->started = emscripten_get_now();
    link->handle = handle;
    handle->link_ = link;
    // Events are matched by id in poll(), so the link has to be listed before the next poll, not
    // before the callbacks are set.
    links_[id] = std::move(link);
    return handle;
}

void WebSocketClient::poll() {
    const auto end = [](Link& link, const std::string& why) {
        if (const auto handle = link.handle.lock()) handle->ended(why);
        link.shut();
    };
    // The queue is swapped for an empty one before the walk, so an event queued meanwhile waits
    // for the next poll and does not disturb this loop.
    for (Event& e : std::exchange(events_, {})) {
        auto it = links_.find(e.socket);
        // Once a link has ended, the rest of its events in this batch are skipped: a Closed behind
        // a TooLarge does not replace the first reason.
        if (it == links_.end() || it->second->gone) continue;
        Link& link = *it->second;
        const auto handle = link.handle.lock();
        switch (e.said) {
            case Said::Opened:
                // Set even when the handle has gone, as it chooses the wording for a later Closed
                // and stops the connection timeout below.
                link.opened = true;
                if (handle) handle->opened();
                break;
            case Said::Text:
                if (handle) handle->arrived(std::move(e.text));
                break;
            case Said::NotText: end(link, "the server sent a message that is not text"); break;
            case Said::TooLarge: end(link, "the server sent a message larger than " + bytes(options_.maxMessageBytes)); break;
            case Said::Closed: {
                // Whether it ever opened is tested before the code: 1006 before Opened reads
                // "could not open", and after it "was lost". Other codes give the server's own
                // reason, if it sent one.
                std::string why;
                if (!link.opened)
                    why = "could not open a connection to " + link.where +
                          " (the server is away, refused it, or has a certificate this browser does not trust)";
                else if (e.code == 1006)  // closed without a close frame
                    why = "the connection to " + link.where + " was lost";
                else if (e.text.empty())
                    why = "the server closed the connection";
                else
                    why = "the server closed the connection: " + e.text;
                end(link, why);
                break;
            }
        }
    }
    // Timeouts come after the events, so an Opened already queued wins even when this poll runs
    // past the limit.
    const double now = emscripten_get_now();
    for (auto& [id, link] : links_) {
        if (link->gone) continue;
        // With no one holding the handle there is nobody to tell, so the socket is shut without a
        // reason.
        if (link->handle.expired()) link->shut();
        else if (!link->opened && now - link->started > options_.connectTimeoutMs)
            end(*link, "no answer from " + link->where + " within " + std::to_string(options_.connectTimeoutMs / 1000) + " s");
    }
    // Erasing waits until both loops are done, since links are shut while links_ is being walked.
    std::erase_if(links_, [](const auto& entry) { return entry.second->gone; });
}

bool WebSocketClient::busy() const {
    // Links closed since the last poll are still listed, so links_ being non-empty does not by
    // itself mean busy.
    for (const auto& [id, link] : links_)
        if (!link->gone) return true;
    return false;
}

}  // namespace rt::web
