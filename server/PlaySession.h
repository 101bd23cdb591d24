#pragma once
// One client's WebSocket at /play, taken over from the HTTP connection that
// read its upgrade request, over plain TCP or TLS alike. It reads one checked
// message at a time and hands it to the rooms, and writes the rooms' events
// one at a time from a bounded queue: a client that stops reading is dropped
// rather than kept with everything it has not read. Too many messages are
// refused, and a client that keeps on sending them is closed.
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <memory>

namespace ludo::server {

class RoomDirectory;
struct PlayMeter;

using PlayRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Starts the session on `stream`, answering `request` (a WebSocket upgrade).
// `keep` holds what the stream needs alive beside it (its TLS context).
// `meter` (may be null) counts the connection and its messages.
void startPlay(boost::beast::tcp_stream stream, PlayRequest request, std::shared_ptr<RoomDirectory> rooms,
               std::shared_ptr<PlayMeter> meter, std::shared_ptr<const void> keep = {});
void startPlay(boost::beast::ssl_stream<boost::beast::tcp_stream> stream, PlayRequest request,
               std::shared_ptr<RoomDirectory> rooms, std::shared_ptr<PlayMeter> meter, std::shared_ptr<const void> keep = {});

}  // namespace ludo::server
