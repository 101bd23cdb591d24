#pragma once
// What the connections of online play count for the metrics. Kept by the
// server and shared with every connection, which may outlive the server
// until the io_context goes.
#include <memory>

#include "Metrics.h"

namespace ludo::server {

struct PlayMeter {
    explicit PlayMeter(std::shared_ptr<Metrics> m)
        : metrics(std::move(m)),
          open(metrics->gauge("ludo_connections", "WebSocket connections of online play open")),
          refused(metrics->counter("ludo_messages_rejected_total",
                                   "Client messages refused: at the connection (malformed, too big, binary, "
                                   "another version, too fast) or by the rooms",
                                   {{"by", "connection"}})),
          answer(metrics->histogram("ludo_event_latency_seconds",
                                    "From a client's message to the first event sent back to it",
                                    {0.0005, 0.001, 0.002, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1})) {}

    std::shared_ptr<Metrics> metrics;
    Metrics::Gauge& open;
    Metrics::Counter& refused;
    Metrics::Histogram& answer;
};

}  // namespace ludo::server
