// Prints one scrape of metrics of every kind, with the texts that are hardest
// to write (escapes, non-ASCII, infinities, very large and small numbers),
// for metrics_parse.py to read with Prometheus' own Python parser.
#include <cmath>
#include <iostream>
#include <limits>

#include "Metrics.h"

int main() {
    using namespace std::chrono_literals;
    using ludo::server::Metrics;
    const Metrics::Time now = Metrics::Time{} + 1000s;
    Metrics m;
    m.counter("ludo_requests_total", "Requests answered, by \"route\".\nOne line in the scrape.", {{"route", "/play"}}).add(41);
    m.counter("ludo_requests_total", "", {{"route", "C:\\rooms \"quoted\"\nnext"}}).add(1);
    m.counter("ludo_requests_total", "", {{"route", "Grün ♟"}}).add(1e21);
    m.gauge("ludo_balance", "A gauge below zero, with a backslash \\ in its help.").set(-0.5);
    m.gauge("ludo_tiny", "A very small gauge.").set(1e-7);
    m.gauge("ludo_unbounded", "Infinities.", {{"sign", "plus"}}).set(std::numeric_limits<double>::infinity());
    m.gauge("ludo_unbounded", "", {{"sign", "minus"}}).set(-std::numeric_limits<double>::infinity());
    m.gauge("ludo_unknown", "Not a number.").set(std::nan(""));
    m.gauge("ludo_rooms", "Rooms held, read at the scrape.", [] { return 7.0; }, {{"instance", "8081"}});
    auto& moves = m.rate("ludo_moves_per_second", "Moves per second over 10 s.", 10s);
    moves.add(now - 3s, 12);
    moves.add(now, 3);
    for (const char* mode : {"private", "quick"}) {
        auto& h = m.histogram("ludo_match_minutes", "Match length.", {0.5, 1, 2.5, 10}, {{"mode", mode}});
        for (double v : {0.25, 1.0, 1.0, 3.0, 60.0}) h.observe(mode[0] == 'q' ? v / 2 : v);
    }
    std::cout << m.render(now);
    return 0;
}
