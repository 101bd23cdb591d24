#include "PlaySession.h"

#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <optional>

#include "PlayMeter.h"
#include "RoomDirectory.h"

namespace ludo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr double kRate = 10, kBurst = 20;  // messages a second, and at once
// Refusals for sending too fast, forgiven one a second: past them the client is closed.
constexpr double kPatience = 20;
// What may wait to go out to one client: far more than a match sends while a
// phone's connection stalls for a while, far less than unbounded.
constexpr std::size_t kMaxQueued = 256, kMaxQueuedBytes = 256 * 1024;

// A budget that fills at `rate` a second up to `size`.
class Bucket {
public:
    Bucket(double rate, double size) : rate_(rate), size_(size), level_(size) {}
    bool take(Time now) {
        if (last_ != Time{}) level_ = std::min(size_, level_ + rate_ * std::chrono::duration<double>(now - last_).count());
        last_ = now;
        if (level_ < 1) return false;
        level_ -= 1;
        return true;
    }

private:
    double rate_, size_, level_;
    Time last_{};
};

// The address a join's guesses count against: an IPv6 peer by its /64, as
// one device may hold any address of it.
std::string peerOf(const tcp::socket& socket) {
    boost::system::error_code ec;
    const auto at = socket.remote_endpoint(ec);
    if (ec) return "?";
    auto address = at.address();
    if (address.is_v6() && !address.to_v6().is_v4_mapped()) {
        auto bytes = address.to_v6().to_bytes();
        std::fill(bytes.begin() + 8, bytes.end(), 0);
        return asio::ip::address_v6(bytes).to_string() + "/64";
    }
    if (address.is_v6()) address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// A close frame's reason may hold 123 bytes.
websocket::close_reason reasonOf(websocket::close_code code, std::string_view why) {
    return websocket::close_reason(code, why.substr(0, 120));
}

template <class Next>
class PlaySession final : public Connection, public std::enable_shared_from_this<PlaySession<Next>> {
public:
    PlaySession(Next&& next, std::shared_ptr<RoomDirectory> rooms, std::shared_ptr<PlayMeter> meter,
                std::shared_ptr<const void> keep)
        : ws_(std::move(next)), rooms_(std::move(rooms)), meter_(std::move(meter)), keep_(std::move(keep)),
          address_(peerOf(beast::get_lowest_layer(ws_).socket())) {
        if (meter_) meter_->open.add(1);
    }
    // Only while the io_context goes away; a connection that ended told its room already.
    ~PlaySession() override {
        rooms_->forget(*this);
        if (meter_) meter_->open.add(-1);
    }

    void start(PlayRequest request) {
        request_ = std::move(request);
        // The WebSocket's own timeouts take over from the HTTP connection's.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "ludo-server"); }));
        ws_.read_message_max(online::kMaxMessageBytes);
        // Whole messages straight from the shared text, without a write buffer of their own.
        ws_.auto_fragment(false);
        ws_.async_accept(*request_, [self = this->shared_from_this()](beast::error_code ec) { self->onAccept(ec); });
    }

    void deliver(const std::shared_ptr<const std::string>& text) override {
        if (state_ != State::Open) return;
        if (asked_ != Time{} && meter_) {
            meter_->answer.observe(std::chrono::duration<double>(Clock::now() - asked_).count());
            asked_ = {};
        }
        if (queue_.size() >= kMaxQueued || queuedBytes_ + text->size() > kMaxQueuedBytes) return drop();
        queue_.push_back(text);
        queuedBytes_ += text->size();
        if (!sending_) write();
    }

    void release(std::string_view why) override { close(websocket::close_code::normal, why); }
    // 1012: the client may come straight back, and finds the room where it went on.
    void moved(std::string_view why) override { close(websocket::close_code::service_restart, why); }

private:
    enum class State { Accepting, Open, Closing, Closed };

    void onAccept(beast::error_code ec) {
        request_.reset();
        if (ec) {
            state_ = State::Closed;
            return;
        }
        state_ = State::Open;
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        // A hang-up, a timeout, a frame over the limit (Beast closes with
        // 1009 itself), broken UTF-8 in a text frame (1007), or our own close.
        if (ec) {
            state_ = State::Closed;
            return quit();
        }
        if (state_ != State::Open) return;
        if (!ws_.got_text()) return refused(websocket::close_code::bad_payload, "text frames only");
        const auto data = buffer_.cdata();
        auto parsed = online::parseClientMessage(std::string_view(static_cast<const char*>(data.data()), data.size()));
        buffer_.consume(buffer_.size());
        if (const auto* error = std::get_if<online::ParseError>(&parsed)) {
            switch (error->kind) {
            case online::ParseError::Kind::Oversize: return refused(websocket::close_code::too_big, error->what);
            case online::ParseError::Kind::Malformed: return refused(websocket::close_code::bad_payload, error->what);
            case online::ParseError::Kind::Version:
                rooms_->reject(*this, error->type, online::Why::Version);
                return refused(websocket::close_code::policy_error, "version");
            }
        }
        const auto& message = std::get<online::ClientMessage>(parsed);
        const Time now = Clock::now();
        if (allowance_.take(now)) {
            if (asked_ == Time{}) asked_ = now;
            rooms_->handle(*this, address_, message, now);
        } else {
            if (meter_) meter_->refused.add();
            rooms_->reject(*this, online::typeOf(message), online::Why::TooFast);
            if (!patience_.take(now)) return fail(websocket::close_code::policy_error, "too many messages");
        }
        if (state_ == State::Open) read();
    }

    void write() {
        sending_ = queue_.front();
        queue_.pop_front();
        ws_.text(true);
        ws_.async_write(asio::buffer(*sending_),
                        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(beast::error_code ec) {
        queuedBytes_ -= sending_->size();
        sending_.reset();
        if (ec) return drop();  // the read side hears of it and tells the room
        if (!queue_.empty()) return write();
        if (state_ == State::Closing) sendClose();
    }

    // A message refused here, before any room saw it: the connection closes.
    void refused(websocket::close_code code, std::string_view why) {
        if (meter_) meter_->refused.add();
        fail(code, why);
    }

    // The room hears at once; what was queued goes out before the close frame.
    void fail(websocket::close_code code, std::string_view why) {
        quit();
        close(code, why);
    }

    void close(websocket::close_code code, std::string_view why) {
        if (state_ != State::Open) return;
        state_ = State::Closing;
        reason_ = reasonOf(code, why);
        if (!sending_) sendClose();
    }

    void sendClose() {
        ws_.async_close(reason_, [self = this->shared_from_this()](beast::error_code) { self->state_ = State::Closed; });
    }

    // Called from inside a room's delivery: the socket closes, and the room
    // hears of it once the pending read ends, not while it is busy.
    void drop() {
        state_ = State::Closed;
        queue_.clear();
        queuedBytes_ = sending_ ? sending_->size() : 0;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    void quit() { rooms_->disconnected(*this, Clock::now()); }

    websocket::stream<Next> ws_;
    std::shared_ptr<RoomDirectory> rooms_;
    std::shared_ptr<PlayMeter> meter_;
    std::shared_ptr<const void> keep_;
    Time asked_{};  // the client's message that waits for its first answer
    std::string address_;
    std::optional<PlayRequest> request_;  // until the upgrade is answered
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::shared_ptr<const std::string> sending_;  // kept alive while it is written
    std::size_t queuedBytes_ = 0;
    State state_ = State::Accepting;
    websocket::close_reason reason_;
    Bucket allowance_{kRate, kBurst};
    Bucket patience_{1, kPatience};
};

}  // namespace

void startPlay(beast::tcp_stream stream, PlayRequest request, std::shared_ptr<RoomDirectory> rooms,
               std::shared_ptr<PlayMeter> meter, std::shared_ptr<const void> keep) {
    std::make_shared<PlaySession<beast::tcp_stream>>(std::move(stream), std::move(rooms), std::move(meter), std::move(keep))
        ->start(std::move(request));
}

void startPlay(beast::ssl_stream<beast::tcp_stream> stream, PlayRequest request, std::shared_ptr<RoomDirectory> rooms,
               std::shared_ptr<PlayMeter> meter, std::shared_ptr<const void> keep) {
    std::make_shared<PlaySession<beast::ssl_stream<beast::tcp_stream>>>(std::move(stream), std::move(rooms), std::move(meter),
                                                                         std::move(keep))
        ->start(std::move(request));
}

}  // namespace ludo::server
