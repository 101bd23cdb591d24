#include "beast/BeastSocket.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <optional>
#include <type_traits>
#include <vector>

namespace rt::beast {

namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using boost::beast::error_code;
using tcp = boost::asio::ip::tcp;

using PlainStream = websocket::stream<boost::beast::tcp_stream>;
using TlsStream = websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

std::string duration(std::chrono::milliseconds t) {
    const auto ms = t.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string bytes(std::size_t n) { return n % 1024 == 0 ? std::to_string(n / 1024) + " KiB" : std::to_string(n) + " bytes"; }

class Handle;

// One connection in Asio's hands. Its handlers run only inside poll() and
// hold it alive while they wait; the game's handle reaches it only weakly,
// so a handle kept past the provider touches nothing freed.
class Link {
public:
    virtual ~Link() = default;
    virtual void start() = 0;
    // False unless open and not closing.
    virtual bool send(std::string text) = 0;
    // Our side ends it: the close handshake once what was sent has gone.
    virtual void close() = 0;
    // The provider goes: sockets shut without a word, nothing reported but that.
    virtual void stop() = 0;
    virtual bool finished() const = 0;
    virtual bool orphaned() const = 0;
};

class Handle final : public SocketConnection {
public:
    bool send(std::string text) override {
        if (!open()) return false;
        const auto link = link_.lock();
        return link && link->send(std::move(text));
    }
    void close() override {
        if (closed()) return;
        ended({});
        if (const auto link = link_.lock()) link->close();
    }
    std::weak_ptr<Link> link_;
};

template <class Stream>
class LinkOf final : public Link, public std::enable_shared_from_this<LinkOf<Stream>> {
    static constexpr bool kSecure = std::is_same_v<Stream, TlsStream>;

public:
    LinkOf(asio::io_context& io, ssl::context* tls, SocketUrl url, const BeastSocketOptions& options, Log& log,
           const std::shared_ptr<Handle>& handle)
        : ws_(make(io, tls)), resolver_(io), deadline_(io), url_(std::move(url)), options_(options), log_(log),
          handle_(handle) {}

    void start() override {
        auto self = this->shared_from_this();
        deadline_.expires_after(options_.connectTimeout);
        deadline_.async_wait([self](error_code ec) {
            if (!ec && self->phase_ == Phase::Opening)
                self->fail("no answer from " + self->url_.where() + " within " + duration(self->options_.connectTimeout));
        });
        // Asio looks the name up on a thread of the library's own; its answer
        // waits in the io_context for a poll.
        resolver_.async_resolve(url_.host, std::to_string(url_.port),
                                [self](error_code ec, const tcp::resolver::results_type& found) { self->resolved(ec, found); });
    }

    bool send(std::string text) override {
        if (phase_ != Phase::Open || closeWanted_) return false;
        outbox_.push_back(std::move(text));
        if (!writing_) write();
        return true;
    }

    void close() override {
        if (phase_ == Phase::Opening) return finish();  // nothing said yet: the socket just goes
        if (phase_ != Phase::Open) return;
        closeWanted_ = true;
        if (!writing_) closeWith(websocket::close_code::normal);
    }

    void stop() override {
        report("the game closed the connection", false);
        finish();
    }

    bool finished() const override { return phase_ == Phase::Done; }
    bool orphaned() const override { return handle_.expired(); }

private:
    enum class Phase { Opening, Open, Closing, Done };

    static Stream make(asio::io_context& io, ssl::context* tls) {
        if constexpr (kSecure) return Stream(io, *tls);
        else return Stream(io);
    }

    void resolved(error_code ec, const tcp::resolver::results_type& found) {
        if (phase_ != Phase::Opening) return;
        if (ec) return fail("could not find the server " + url_.host + " (" + ec.message() + ")");
        boost::beast::get_lowest_layer(ws_).async_connect(
            found, [self = this->shared_from_this()](error_code e, const tcp::endpoint&) { self->connected(e); });
    }

    void connected(error_code ec) {
        if (phase_ != Phase::Opening) return;
        if (ec) return fail("could not reach " + url_.where() + ": " + ec.message());
        if constexpr (kSecure) {
            auto& tls = ws_.next_layer();
            error_code notAddress;
            asio::ip::make_address(url_.host, notAddress);
            // The name the server's certificate is chosen by; never an address (RFC 6066).
            if (notAddress) SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str());
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(
                [this, name = ssl::host_name_verification(url_.host)](bool trusted, ssl::verify_context& ctx) {
                    return verify(name, trusted, ctx);
                });
            tls.async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](error_code e) {
                if (self->phase_ != Phase::Opening) return;
                if (e && !self->certificate_.empty()) return self->fail(self->certificate_);
                if (e) return self->fail("could not agree a secure connection with " + self->url_.where() + " (" + e.message() + ")");
                self->handshake();
            });
        } else {
            handshake();
        }
    }

    // OpenSSL asks once for each certificate of the chain, the server's last;
    // the first refusal is the one a player is told.
    bool verify(const ssl::host_name_verification& name, bool trusted, ssl::verify_context& ctx) {
        if (!trusted) {
            if (certificate_.empty())
                certificate_ = std::string("the server's certificate is not trusted (") +
                               X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.native_handle())) + ")";
            return false;
        }
        if (!name(trusted, ctx)) {
            certificate_ = "the server's certificate is not trusted (it is not for " + url_.host + ")";
            return false;
        }
        return true;
    }

    void handshake() {
        // Beast's own for a client (a handshake, opening or closing, within
        // 30 s), with pings while the server is silent, so that a vanished
        // server is noticed.
        auto timeouts = websocket::stream_base::timeout::suggested(boost::beast::role_type::client);
        timeouts.idle_timeout = options_.idleTimeout;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& r) { r.set(http::field::user_agent, "ludo"); }));
        ws_.read_message_max(options_.maxMessageBytes);
        ws_.text(true);
        const bool usual = url_.port == (kSecure ? 443 : 80);
        const std::string where = url_.where();
        const std::string host = usual ? where.substr(0, where.rfind(':')) : where;
        ws_.async_handshake(answer_, host, url_.target, [self = this->shared_from_this()](error_code ec) { self->opened(ec); });
    }

    void opened(error_code ec) {
        if (phase_ != Phase::Opening) return;
        if (ec == websocket::error::upgrade_declined) {
            std::string status = std::to_string(answer_.result_int());
            if (!answer_.reason().empty()) status += " " + std::string(answer_.reason());
            return fail("the server at " + url_.where() + " refused the connection (HTTP " + status + ")");
        }
        if (ec) return fail("could not open a connection to " + url_.where() + " (" + ec.message() + ")");
        deadline_.cancel();
        phase_ = Phase::Open;
        if (const auto handle = handle_.lock()) handle->opened();
        read();
    }

    void read() {
        ws_.async_read(inbox_, [self = this->shared_from_this()](error_code ec, std::size_t) { self->took(ec); });
    }

    void took(error_code ec) {
        // While closing, Beast itself reads on to the server's close frame.
        if (phase_ == Phase::Done || phase_ == Phase::Closing) return;
        if (ec) return fail(whyEnded(ec));
        if (!ws_.got_text()) {
            report("the server sent a message that is not text");
            return closeWith(websocket::close_code::unknown_data);
        }
        std::string text = boost::beast::buffers_to_string(inbox_.data());
        inbox_.consume(inbox_.size());
        if (const auto handle = handle_.lock()) handle->arrived(std::move(text));
        read();
    }

    std::string whyEnded(error_code ec) const {
        if (ec == websocket::error::closed) {
            const std::string reason(ws_.reason().reason.c_str());
            return reason.empty() ? "the server closed the connection" : "the server closed the connection: " + reason;
        }
        if (ec == websocket::error::message_too_big)
            return "the server sent a message larger than " + bytes(options_.maxMessageBytes);
        if (ec == boost::beast::error::timeout) return "the server at " + url_.where() + " stopped answering";
        if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == ssl::error::stream_truncated)
            return "the connection to " + url_.where() + " was lost (the server hung up)";
        return "the connection to " + url_.where() + " was lost (" + ec.message() + ")";
    }

    // One write at a time, as Beast requires: the rest wait in order.
    void write() {
        writing_ = true;
        ws_.async_write(asio::buffer(outbox_.front()), [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->writing_ = false;
            if (self->phase_ != Phase::Open) return;
            if (ec) return self->fail(self->whyEnded(ec));
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->write();
            else if (self->closeWanted_) self->closeWith(websocket::close_code::normal);
        });
    }

    void closeWith(websocket::close_code code) {
        phase_ = Phase::Closing;
        ws_.async_close(code, [self = this->shared_from_this()](error_code) { self->finish(); });
    }

    void fail(const std::string& why) {
        report(why);
        finish();
    }

    // Tells the game once; its own close() has already said all it needs.
    // Logged as what happened: the game decides whether it was a failure.
    void report(const std::string& why, bool logged = true) {
        if (reported_) return;
        reported_ = true;
        const auto handle = handle_.lock();
        if (!handle || handle->closed()) return;
        if (logged) log_.info("online: " + url_.where() + ": " + why);
        handle->ended(why);
    }

    // Nothing more is done: whatever still waits in Asio completes as aborted and finds this.
    void finish() {
        if (phase_ == Phase::Done) return;
        phase_ = Phase::Done;
        deadline_.cancel();
        resolver_.cancel();
        boost::beast::get_lowest_layer(ws_).close();
    }

    Stream ws_;
    tcp::resolver resolver_;
    asio::steady_timer deadline_;  // for the whole opening
    SocketUrl url_;
    const BeastSocketOptions& options_;  // the provider's, which outlives every handler run
    Log& log_;
    std::weak_ptr<Handle> handle_;
    Phase phase_ = Phase::Opening;
    websocket::response_type answer_;
    boost::beast::flat_buffer inbox_;
    std::deque<std::string> outbox_;
    bool writing_ = false, closeWanted_ = false, reported_ = false;
    std::string certificate_;  // why the server's certificate was refused
};

}  // namespace

struct BeastSocket::Impl {
    Impl(Log& l, BeastSocketOptions o) : log(l), options(o) {}
    Log& log;
    BeastSocketOptions options;
    std::optional<ssl::context> tls;  // made at the first wss://, so plain connections never load the trust store
    std::string tlsProblem;
    // Before the links: destroying it destroys the handlers still waiting, and with them the links they hold.
    asio::io_context io;
    std::vector<std::shared_ptr<Link>> links;

    ssl::context* secure() {
        if (tls || !tlsProblem.empty()) return tls ? &*tls : nullptr;
        tls.emplace(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
        error_code ec;
        tls->set_verify_mode(ssl::verify_peer, ec);
        if (!ec) tls->set_default_verify_paths(ec);
        if (ec) {
            tlsProblem = "secure connections cannot start here (" + ec.message() + ")";
            tls.reset();
            return nullptr;
        }
        return &*tls;
    }
};

BeastSocket::BeastSocket(Log& log, BeastSocketOptions options) : impl_(std::make_unique<Impl>(log, options)) {}

BeastSocket::~BeastSocket() {
    for (auto& link : impl_->links) link->stop();
    impl_->links.clear();
}

std::shared_ptr<SocketConnection> BeastSocket::connect(const std::string& url) {
    auto handle = std::make_shared<Handle>();
    SocketUrl parsed;
    if (std::string problem = parseSocketUrl(url, parsed); !problem.empty()) {
        handle->ended(std::move(problem));
        return handle;
    }
    std::shared_ptr<Link> link;
    if (parsed.secure) {
        ssl::context* tls = impl_->secure();
        if (!tls) {
            handle->ended(impl_->tlsProblem);
            return handle;
        }
        link = std::make_shared<LinkOf<TlsStream>>(impl_->io, tls, std::move(parsed), impl_->options, impl_->log, handle);
    } else {
        link = std::make_shared<LinkOf<PlainStream>>(impl_->io, nullptr, std::move(parsed), impl_->options, impl_->log, handle);
    }
    handle->link_ = link;
    link->start();
    impl_->links.push_back(std::move(link));
    return handle;
}

void BeastSocket::poll() {
    auto& links = impl_->links;
    for (auto& link : links)
        if (link->orphaned()) link->close();
    // poll() stops the context whenever it runs out of work; each frame starts it again.
    impl_->io.restart();
    impl_->io.poll();
    std::erase_if(links, [](const std::shared_ptr<Link>& link) { return link->finished(); });
}

bool BeastSocket::busy() const {
    for (const auto& link : impl_->links)
        if (!link->finished()) return true;
    return false;
}

}  // namespace rt::beast
