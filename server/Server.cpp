/*
 * Listens on one address and serves each accepted socket through an HttpConnection, over TLS when
 * the settings hold a context. A connection loops read, onRead, write and onWrite until a close, a
 * failure or an upgrade hands its stream to startPlay. Each pending operation holds a shared_ptr
 * to its connection, which therefore lives as long as something is outstanding and may outlast the
 * Server. The handler, rooms and meter are shared among connections for the same reason. Beside
 * this, a timer advances the rooms and then copies their running totals into the metrics.
 */
#include "Server.h"

#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <openssl/ssl.h>

#include <type_traits>

#include "PlayMeter.h"
#include "PlaySession.h"

namespace ludo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// In bytes. The refusal text in onRead spells out 4096, so the two must change together.
constexpr std::uint64_t kBodyLimit = 4 * 1024;
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
constexpr std::string_view kPlayPath = "/play";

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One client's connection: requests read one at a time, each answered before
// the next, until one asks to become the WebSocket of /play. `Stream` is a
// plain TCP stream or a TLS stream over one: nothing else differs.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(Stream stream, std::shared_ptr<RequestHandler> handler, std::shared_ptr<RoomDirectory> rooms,
                   std::shared_ptr<PlayMeter> meter, const ServerSettings& settings)
        : stream_(std::move(stream)), handler_(std::move(handler)), rooms_(std::move(rooms)), meter_(std::move(meter)),
          tls_(settings.tls),
          readTimeout_(settings.readTimeout), writeTimeout_(settings.writeTimeout) {}

    // Needs the object to be owned by a shared_ptr already, since shared_from_this is used at
    // once. The handshake gets a read timeout of its own, so a client that connects and stays
    // silent is dropped; read() sets a new one for the first request.
    void start() {
        if constexpr (kTls) {
            lowest().expires_after(readTimeout_);
            stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (ec) return self->close();
                self->read();
            });
        } else {
            read();
        }
    }

private:
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    void read() {
        // A Beast parser takes a single message, so each request gets a fresh one, and the limits
        // must be set again on it. buffer_ is kept across requests, because a read may already
        // have fetched the start of the next one.
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        parser_->header_limit(kHeaderLimit);
        // Counts from here to the end of the request, so it bounds both the idle wait on a
        // kept-alive connection and a request that trickles in.
        lowest().expires_after(readTimeout_);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    // The order of the tests matters: the two limit errors get their own status before the general
    // 400 would catch them, and the errors that mean nobody is listening close without an answer.
    void onRead(beast::error_code ec) {
        if (ec == http::error::body_limit) return refuse(http::status::payload_too_large, "body larger than 4096 bytes\n");
        if (ec == http::error::header_limit)
            return refuse(http::status::request_header_fields_too_large, "headers too large\n");
        // A timeout, a hang-up or bytes that are not HTTP: this connection
        // ends, with a 400 only where the client may still be listening.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset)
            return close();
        if (ec) return refuse(http::status::bad_request, "bad request\n");
        const std::string_view target = parser_->get().target();
        // The query is cut off before comparing: "/play?x=1" has its '?' at 5 and gives "/play",
        // while without a '?' find returns npos and the whole target is compared, so "/player"
        // does not match. An upgrade request for another path goes to the handler like an ordinary
        // request.
        if (beast::websocket::is_upgrade(parser_->get()) && target.substr(0, target.find('?')) == kPlayPath) {
            // The session takes the stream over; this connection ends here.
            lowest().expires_never();
            // The read deadline set in read() is lifted first, or it would go on applying to the
            // stream in its new owner's hands. No operation is started here afterwards, so the
            // last reference to this object goes with the running handler.
            return startPlay(std::move(stream_), parser_->release(), rooms_, meter_, tls_);
        }
        answer_ = handler_->handle(parser_->get());
        write();
    }

    // The answer to a request that cannot go on: the rest of the stream cannot be trusted.
    void refuse(http::status status, std::string body) {
        answer_ = RequestHandler::text(status, 11, false, std::move(body));
        write();
    }

    void write() {
        lowest().expires_after(writeTimeout_);
        // The answer is a variant of response types, and async_write needs the concrete one. It is
        // written from the member, not a local, because it must stay in place until onWrite runs.
        std::visit(
            [this](auto& res) {
                http::async_write(stream_, res, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                    self->onWrite(ec);
                });
            },
            answer_);
    }

    void onWrite(beast::error_code ec) {
        if (ec) return close();
        // Read before the next line replaces the answer, which frees its contents so that an idle
        // kept-alive connection does not hold on to them.
        const bool keepAlive = std::visit([](auto& res) { return res.keep_alive(); }, answer_);
        answer_ = RequestHandler::TextResponse{};
        if (keepAlive) return read();
        if constexpr (kTls) {
            // The TLS goodbye waits for the peer's, so it gets a deadline too; whatever its
            // result, the socket is closed.
            lowest().expires_after(readTimeout_);
            stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) { self->close(); });
        } else {
            beast::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
            close();
        }
    }

    // The error_code overload keeps a socket that is already closed or broken from throwing inside
    // a handler.
    void close() {
        beast::error_code ignored;
        lowest().socket().close(ignored);
    }

    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    RequestHandler::Response answer_;
    std::shared_ptr<RequestHandler> handler_;
    std::shared_ptr<RoomDirectory> rooms_;
    std::shared_ptr<PlayMeter> meter_;
    std::shared_ptr<ssl::context> tls_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
};

}  // namespace

// Members are initialised in the order the class declares them, so metrics_ must stay declared
// before meter_, which is built from it. The calls in the body throw on failure, so an address in
// use ends construction.
Server::Server(asio::io_context& io, const ServerSettings& settings)
    : io_(io), acceptor_(io), settings_(settings),
      handler_(std::make_shared<RequestHandler>(settings.version, settings.webDir, settings.maxRegistrations)),
      rooms_(std::make_shared<RoomDirectory>(settings.rooms)), metrics_(std::make_shared<Metrics>()),
      meter_(std::make_shared<PlayMeter>(metrics_)), ticker_(io) {
    acceptor_.open(settings.listen.protocol());
    // Only takes effect when set before bind; it lets a restarted server bind again while old
    // connections linger in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(settings.listen);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    // Comes before countRooms(), which registers the Redis gauges only if the directory already
    // has a store. The directory is also the store's listener.
    if (settings.shared) rooms_->share(std::make_unique<SharedStore>(io, *settings.shared, *rooms_));
    countRooms();
    accept();
    tick();
}

// Sets up the gauges, which look at the directory when asked, and carry_, which tick() calls and
// so must be set before the first tick fires.
void Server::countRooms() {
    Metrics& m = *metrics_;
    // Weak, so that the metrics do not keep the directory alive; a gauge reads 0 once it is gone.
    const std::weak_ptr<RoomDirectory> rooms = rooms_;
    auto read = [rooms](auto f) {
        return [rooms, f]() -> double {
            const auto r = rooms.lock();
            return r ? double(f(*r)) : 0;
        };
    };
    m.gauge("ludo_rooms", "Rooms this process runs", read([](const RoomDirectory& r) { return r.rooms(); }));
    m.gauge("ludo_connections_forwarded", "Connections here whose room another process runs",
            read([](const RoomDirectory& r) { return r.forwarded(); }));
    if (rooms_->store()) {
        m.gauge("ludo_redis_up", "1 while Redis answers", read([](const RoomDirectory& r) { return r.store()->connected(); }));
        m.gauge("ludo_redis_pending", "Redis commands waiting for their reply",
                read([](const RoomDirectory& r) { return r.store()->pending(); }));
    }
    // Counters kept by the rooms, carried over at every tick.
    struct Carried {
        // References into the Metrics object, which the server keeps alive: metrics_ is declared
        // before carry_ and so destroyed after it.
        Metrics::Counter& events;
        Metrics::Rate& rate;
        Metrics::Counter& rejected;
        Metrics::Counter& forwarded;
        Metrics::Counter& takeovers;
        Metrics::Counter& snapshots;
        // The totals as of the previous tick, starting from zero. Metrics counters take increments
        // while the rooms keep totals, so only the difference is added: 120 events last time and
        // 150 now add 30.
        DirectoryCounts last;
        uint64_t takeoversLast = 0, snapshotsLast = 0;
    };
    // Held by pointer because the lambda below must change it between calls, and a copy of the
    // std::function must share the same totals.
    auto carried = std::make_shared<Carried>(Carried{
        m.counter("ludo_events_total", "Room events sent"),
        m.rate("ludo_events_per_second", "Room events sent a second, over the last 10 s"),
        m.counter("ludo_messages_rejected_total", "", {{"by", "room"}}),
        m.counter("ludo_messages_forwarded_total", "Client messages sent on to the process that runs their room"),
        m.counter("ludo_takeovers_total", "Rooms taken over from a process whose lease lapsed"),
        m.counter("ludo_snapshots_written_total", "Room snapshots written to Redis"),
        {}});
    carry_ = [carried, rooms](Time now) {
        const auto r = rooms.lock();
        if (!r) return;
        Carried& c = *carried;
        const DirectoryCounts& n = r->counts();
        c.events.add(double(n.events - c.last.events));
        c.rate.add(now, double(n.events - c.last.events));
        c.rejected.add(double(n.rejected - c.last.rejected));
        c.forwarded.add(double(n.forwarded - c.last.forwarded));
        // Must follow the additions above; updated earlier, the differences would all be zero.
        c.last = n;
        if (const SharedStore* store = r->store()) {
            c.takeovers.add(double(store->takeovers() - c.takeoversLast));
            c.snapshots.add(double(store->writes() - c.snapshotsLast));
            c.takeoversLast = store->takeovers();
            c.snapshotsLast = store->writes();
        }
    };
    // Captures the metrics themselves, not the server, because connections can keep the handler
    // alive after the server is gone.
    handler_->setMetrics([metrics = metrics_] { return metrics->render(Clock::now()); });
}

// Failures come back as a null pointer with error filled in rather than as exceptions; on success
// error is left untouched.
std::shared_ptr<ssl::context> Server::tls(const std::filesystem::path& certificate, const std::filesystem::path& key,
                                          std::string& error) {
    auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
    // With these versions excluded, TLS 1.2 is the oldest a client can negotiate.
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    context->use_certificate_chain_file(certificate.string(), ec);
    if (ec) {
        error = "cannot read a PEM certificate chain from " + certificate.string();
        return nullptr;
    }
    context->use_private_key_file(key.string(), ssl::context::pem, ec);
    if (ec) {
        error = "cannot use " + key.string() + " as the certificate's PEM private key";
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
        error = "the key " + key.string() + " is not the certificate's";
        return nullptr;
    }
    // An idle connection gives its TLS buffers back: thousands of them wait between turns.
    SSL_CTX_set_mode(context->native_handle(), SSL_MODE_RELEASE_BUFFERS);
    return context;
}

Server::~Server() { stop(); }

// Throws once stop() has closed the acceptor, so ask for it before.
tcp::endpoint Server::endpoint() const { return acceptor_.local_endpoint(); }

// Both pending waits complete with an error, on which their handlers return without starting
// again. A second call, such as the destructor's after an explicit stop, changes nothing.
void Server::stop() {
    beast::error_code ignored;
    acceptor_.close(ignored);
    ticker_.cancel();
}

void Server::accept() {
    acceptor_.async_accept(io_, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;  // stopped
        // Any other failure (out of descriptors, say) loses one client, not the server.
        if (!ec && settings_.tls)
            std::make_shared<HttpConnection<TlsStream>>(TlsStream(std::move(socket), *settings_.tls), handler_, rooms_, meter_,
                                                        settings_)
                ->start();
        else if (!ec)
            std::make_shared<HttpConnection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), handler_, rooms_,
                                                                meter_, settings_)
                ->start();
        // The handler may already be queued with a success when stop() closes the acceptor, so the
        // state is checked again before the next accept.
        if (acceptor_.is_open()) accept();
    });
}

void Server::tick() {
    // One timer for every room: each tick visits only the rooms with something due.
    ticker_.expires_after(settings_.tick);
    // The timer is set again only after the work is done, so ticks never overlap and a slow one
    // delays the next instead of piling up.
    ticker_.async_wait([this](beast::error_code ec) {
        if (ec) return;  // stopped
        const Time now = Clock::now();
        // Rooms go first, so that events sent in this tick are counted in it, under the same time.
        rooms_->tick(now);
        carry_(now);
        tick();
    });
}

}  // namespace ludo::server
