#include "Server.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>

namespace ludo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uint64_t kBodyLimit = 4 * 1024;
constexpr std::uint32_t kHeaderLimit = 8 * 1024;

// One client's connection: requests read one at a time, each answered before the next.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<RequestHandler> handler, const ServerSettings& settings)
        : stream_(std::move(socket)), handler_(std::move(handler)), readTimeout_(settings.readTimeout),
          writeTimeout_(settings.writeTimeout) {}

    void start() { read(); }

private:
    void read() {
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        parser_->header_limit(kHeaderLimit);
        stream_.expires_after(readTimeout_);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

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
        answer_ = handler_->handle(parser_->get());
        write();
    }

    // The answer to a request that cannot go on: the rest of the stream cannot be trusted.
    void refuse(http::status status, std::string body) {
        answer_ = RequestHandler::text(status, 11, false, std::move(body));
        write();
    }

    void write() {
        stream_.expires_after(writeTimeout_);
        std::visit(
            [this](auto& res) {
                http::async_write(stream_, res, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    self->onWrite(ec);
                });
            },
            answer_);
    }

    void onWrite(beast::error_code ec) {
        if (ec) return close();
        const bool keepAlive = std::visit([](auto& res) { return res.keep_alive(); }, answer_);
        answer_ = RequestHandler::TextResponse{};
        if (keepAlive) return read();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        close();
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    RequestHandler::Response answer_;
    std::shared_ptr<RequestHandler> handler_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
};

}  // namespace

Server::Server(asio::io_context& io, const ServerSettings& settings)
    : io_(io), acceptor_(io), settings_(settings),
      handler_(std::make_shared<RequestHandler>(settings.version, settings.webDir, settings.maxRegistrations)) {
    acceptor_.open(settings.listen.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(settings.listen);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    accept();
}

Server::~Server() { stop(); }

tcp::endpoint Server::endpoint() const { return acceptor_.local_endpoint(); }

void Server::stop() {
    beast::error_code ignored;
    acceptor_.close(ignored);
}

void Server::accept() {
    acceptor_.async_accept(io_, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) return;  // stopped
        // Any other failure (out of descriptors, say) loses one client, not the server.
        if (!ec) std::make_shared<Connection>(std::move(socket), handler_, settings_)->start();
        if (acceptor_.is_open()) accept();
    });
}

}  // namespace ludo::server
